/*
 * Evaluates, flips, transforms and trims a polyline whose parameter counts segments: the whole
 * part picks the segment and the fraction the place along it. Parameters outside the range are
 * clamped to the ends, and lists of no or one point are handled apart because they have no
 * segment.
 */
#include "vospin/GPolyLine.h"

#include "tarnel/ADDTable.h"
#include "tarnel/Trf.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_SERIAL(GPolyLine, GCurve)

ADDTable GPolyLine::describe() {
  return ADDTable(1)
      .field<&GPolyLine::m_points>("m_points")
      .field<&GPolyLine::m_option>("m_option");
}

GPolyLine::GPolyLine(const Arr<Vec3>& points) {
  m_points.reserve(static_cast<size_t>(points.size()));
  for (const Vec3& p : points) m_points.emplace_back(p);
}

Vec3 GPolyLine::evaluate(double t) const {
  if (m_points.empty()) return {0, 0, 0};
  if (m_points.size() == 1) return m_points[0];
  double last = static_cast<double>(m_points.size() - 1);
  t = std::clamp(t, 0.0, last);
  // The last parameter floors to the last point, which starts no segment, so the index stops at n
  // - 2: with 4 points, t = 3 gives i = 2 and a fraction of 1, which is the last point.
  size_t i = std::min(static_cast<size_t>(std::floor(t)), m_points.size() - 2);
  Vec3 a = m_points[i], b = m_points[i + 1];
  return vecAdd(a, vecScale(vecSub(b, a), t - static_cast<double>(i)));
}

void GPolyLine::getEndParams(double* start, double* end) const {
  if (start) *start = 0.0;
  if (end) *end = m_points.size() > 1 ? static_cast<double>(m_points.size() - 1) : 0.0;
}

int GPolyLine::segments() const {
  // Never less than 1, even when there are too few points for a segment.
  return m_points.size() > 1 ? static_cast<int>(m_points.size() - 1) : 1;
}

Vec3 GPolyLine::derivative(double t) const {
  if (m_points.size() < 2) return {0, 0, 0};
  double last = static_cast<double>(m_points.size() - 1);
  t = std::clamp(t, 0.0, last);
  size_t i = std::min(static_cast<size_t>(std::floor(t)), m_points.size() - 2);
  return vecSub(m_points[i + 1], m_points[i]);
}

void GPolyLine::flip() { std::reverse(m_points.begin(), m_points.end()); }

void GPolyLine::transform(const Trf& trf) {
  for (GPoint& p : m_points) p = GPoint(trf.transformPoint(p));
}

void GPolyLine::boundCurve(double start, double end) {
  if (m_points.size() < 2) return;
  double last = static_cast<double>(m_points.size() - 1);
  start = std::clamp(start, 0.0, last);
  // An end before start is raised to start, which leaves two coinciding points.
  end = std::clamp(end, start, last);
  std::vector<GPoint> kept;
  kept.emplace_back(evaluate(start));
  // Takes only the vertices strictly between the cuts, so none is doubled: start 0.5 and end 2
  // keep the cut at 0.5, vertex 1 and then vertex 2 from evaluate.
  for (size_t i = static_cast<size_t>(std::floor(start)) + 1; static_cast<double>(i) < end; ++i)
    kept.push_back(m_points[i]);
  kept.emplace_back(evaluate(end));
  m_points = std::move(kept);
}
