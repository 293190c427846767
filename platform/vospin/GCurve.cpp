/*
 * Evaluates, picks, transforms and draws parametric curves. The shared box and ray test know a
 * curve only by its end parameters and by points sampled at segments() + 1 even steps, so a new
 * kind of curve gets both by supplying those. Lines run on a fixed 0 to 1 range, while arcs use
 * their angles as parameters and leave the arithmetic to conic_frame. Drawing and exporting pass
 * on the curve itself, not the samples.
 */
#include "vospin/GCurve.h"

#include "tarnel/ADDTable.h"
#include "tarnel/Outline.h"
#include "tarnel/Trf.h"
#include "vospin/Drawer.h"
#include "vospin/Exporter.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_SERIAL(GCurve, GNode)

ADDTable GCurve::describe() { return ADDTable(1); }

void GCurve::addToBox(Outline& box) const {
  double t0 = 0, t1 = 0;
  getEndParams(&t0, &t1);
  int n = segments();
  // With the default 24 pieces a full circle is sampled every 15 degrees, so its box can fall
  // short of the true curve by up to 1 - cos 7.5 degrees, about 0.9% of the radius.
  for (int i = 0; i <= n; ++i) box.addPoint(evaluate(t0 + (t1 - t0) * i / n));
}

namespace {
// The closest approach of the ray (o, unit d) and the segment a-b: the ray parameter, the
// segment point and the distance between them.
double rayToSegment(const Vec3& o, const Vec3& d, const Vec3& a, const Vec3& b, double* rayParam,
                    Vec3* onSeg) {
  Vec3 u = vecSub(b, a);
  Vec3 w = vecSub(a, o);
  double uu = vecDot(u, u), ud = vecDot(u, d), uw = vecDot(u, w), dw = vecDot(d, w);
  double denom = uu - ud * ud;
  double s = 0.0; // along the segment, 0..1
  // A segment of no length has no position to solve for, and one parallel to the ray is equally
  // far all along; both take the start point, which also avoids dividing by nearly zero.
  if (uu < 1e-300)
    s = 0.0;
  else if (std::fabs(denom) < 1e-12 * uu)
    s = 0.0;
  else
    s = (ud * dw - uw) / denom;
  s = std::clamp(s, 0.0, 1.0);
  Vec3 p = vecAdd(a, vecScale(u, s));
  // The ray parameter is worked out from the clamped point, since clamping can move it off the
  // unbounded solution. It may be negative: points behind the origin are not excluded.
  double t = vecDot(vecSub(p, o), d);
  *rayParam = t;
  *onSeg = p;
  return vecDist(p, vecAdd(o, vecScale(d, t)));
}
} // namespace

bool GCurve::hitByRay(const Vec3& origin, const Vec3& direction, double tolerance, double* param,
                      Vec3* point) const {
  double t0 = 0, t1 = 0;
  getEndParams(&t0, &t1);
  int n = segments();
  bool hit = false;
  double best = 0;
  Vec3 prev = evaluate(t0);
  for (int i = 1; i <= n; ++i) {
    Vec3 next = evaluate(t0 + (t1 - t0) * i / n);
    double t = 0;
    Vec3 p;
    // Among the pieces within tolerance the one farthest along the direction wins, and the first
    // of equals stays. A miss leaves the caller's outputs untouched.
    if (rayToSegment(origin, direction, prev, next, &t, &p) <= tolerance && (!hit || t > best)) {
      hit = true;
      best = t;
      if (param) *param = t;
      if (point) *point = p;
    }
    prev = next;
  }
  return hit;
}

IMPLEMENT_SERIAL(GLine, GCurve)

ADDTable GLine::describe() {
  return ADDTable(1).field<&GLine::m_start>("m_start").field<&GLine::m_end>("m_end");
}

Vec3 GLine::evaluate(double t) const {
  return vecAdd(m_start, vecScale(vecSub(m_end, m_start), t));
}

void GLine::getEndParams(double* start, double* end) const {
  if (start) *start = 0.0;
  if (end) *end = 1.0;
}

Vec3 GLine::derivative(double) const { return vecSub(m_end, m_start); }

Vec3 GLine::getDirection() const {
  Vec3 unit;
  if (vecDist(m_start, m_end) > 1e-9 && vecUnit(vecSub(m_end, m_start), unit)) return unit;
  return m_direction;
}

void GLine::flip() {
  std::swap(m_start, m_end);
  m_direction = vecScale(m_direction, -1.0);
}

void GLine::transform(const Trf& trf) {
  m_start = trf.transformPoint(m_start);
  m_end = trf.transformPoint(m_end);
  Vec3 unit;
  m_direction = vecUnit(trf.transformVector(m_direction), unit) ? unit : Vec3{0, 0, 0};
}

void GLine::boundCurve(double start, double end) {
  Vec3 a = evaluate(start), b = evaluate(end);
  m_start = a;
  m_end = b;
}

namespace conic_frame {

Vec3 point(const Vec3& center, const Vec3& xAxis, const Vec3& yAxis, double r1, double r2,
           double angle) {
  return vecAdd(
      center, vecAdd(vecScale(xAxis, r1 * std::cos(angle)), vecScale(yAxis, r2 * std::sin(angle))));
}

Vec3 derivative(const Vec3& xAxis, const Vec3& yAxis, double r1, double r2, double angle) {
  return vecAdd(vecScale(xAxis, -r1 * std::sin(angle)), vecScale(yAxis, r2 * std::cos(angle)));
}

// Mirroring y cancels the sign change of the sine: a range of 0.5 to 2 becomes -2 to -0.5, and the
// new start at -2 is the old end's point.
void flip(GPoint& yAxis, double& startAngle, double& endAngle) {
  yAxis = vecScale(yAxis, -1.0);
  const double start = -endAngle, end = -startAngle;
  startAngle = start;
  endAngle = end;
}

void transform(const Trf& trf, GPoint& center, GPoint& xAxis, GPoint& yAxis, double& r1,
               double& r2) {
  // The axes go through at their full radius, so the length of each result is the new radius and
  // its direction the new unit axis.
  const Vec3 x = trf.transformVector(vecScale(xAxis, r1));
  const Vec3 y = trf.transformVector(vecScale(yAxis, r2));
  center = trf.transformPoint(center);
  r1 = vecLength(x);
  r2 = vecLength(y);
  Vec3 ux, uy;
  if (vecUnit(x, ux)) xAxis = ux;
  if (vecUnit(y, uy)) yAxis = uy;
}

} // namespace conic_frame

IMPLEMENT_SERIAL(GArc, GCurve)

ADDTable GArc::describe() {
  return ADDTable(1)
      .field<&GArc::m_center>("m_center")
      .field<&GArc::m_xAxis>("m_xAxis")
      .field<&GArc::m_yAxis>("m_yAxis")
      .field<&GArc::m_radius>("m_radius")
      .field<&GArc::m_startAngle>("m_startAngle")
      .field<&GArc::m_endAngle>("m_endAngle");
}

Vec3 GArc::evaluate(double t) const {
  return conic_frame::point(m_center, m_xAxis, m_yAxis, m_radius, m_radius, t);
}

void GArc::getEndParams(double* start, double* end) const {
  if (start) *start = m_startAngle;
  if (end) *end = m_endAngle;
}

Vec3 GArc::derivative(double t) const {
  return conic_frame::derivative(m_xAxis, m_yAxis, m_radius, m_radius, t);
}

void GArc::getVecs(Vec3* xAxis, Vec3* yAxis, Vec3* normal, Vec3* center) const {
  if (xAxis) *xAxis = m_xAxis;
  if (yAxis) *yAxis = m_yAxis;
  if (normal) *normal = getNormal();
  if (center) *center = m_center;
}

Vec3 GArc::projectPoint(const Vec3& point) const {
  Vec3 w = vecSub(point, m_center);
  double x = vecDot(w, m_xAxis), y = vecDot(w, m_yAxis);
  double angle = (std::fabs(x) < 1e-300 && std::fabs(y) < 1e-300) ? m_startAngle : std::atan2(y, x);
  double lo = std::min(m_startAngle, m_endAngle), hi = std::max(m_startAngle, m_endAngle);
  // The angle is taken to the turn of the circle that meets the range, then held to it.
  constexpr double kTurn = 6.283185307179586;
  while (angle < lo) angle += kTurn;
  while (angle > hi && angle - kTurn >= lo - 1e-12) angle -= kTurn;
  if (angle > hi) {
    // Outside the range: the nearer end.
    double toHi = angle - hi, toLo = lo + kTurn - angle;
    // For a range of 0 to 90 degrees, a point at -30 has become 330 by now: 240 past the end but
    // only 30 short of the start, so the start wins.
    angle = toHi <= toLo ? hi : lo;
  }
  return evaluate(angle);
}

void GArc::flip() { conic_frame::flip(m_yAxis, m_startAngle, m_endAngle); }

void GArc::transform(const Trf& trf) {
  // A circle keeps one radius: the one its x axis gives.
  double yRadius = m_radius;
  conic_frame::transform(trf, m_center, m_xAxis, m_yAxis, m_radius, yRadius);
}

void GArc::boundCurve(double start, double end) {
  m_startAngle = start;
  m_endAngle = end;
}

void GCurve::evaluateNormalised(double s, Vec3* point, Vec3* firstDerivative) const {
  double t0 = 0, t1 = 0;
  getEndParams(&t0, &t1);
  double t = t0 + (t1 - t0) * s;
  if (point) *point = evaluate(t);
  if (firstDerivative) *firstDerivative = derivative(t);
}

void GCurve::internalDraw(const Drawer& drawer) const { drawer.drawCurve(*this); }

int conicDrawSegments(double startAngle, double endAngle) {
  constexpr double kPiece = 2.0 * 3.14159265358979323846 / 64.0;
  // A quarter turn gives 16 pieces; the small subtraction keeps rounding noise just above 16 from
  // making it 17.
  const double pieces = std::ceil(std::abs(endAngle - startAngle) / kPiece - 1e-9);
  return pieces < 1.0 ? 1 : pieces > 4096.0 ? 4096 : static_cast<int>(pieces);
}

void GCurve::exportTo(const Exporter& exporter) const { exporter.exportCurve(*this); }
