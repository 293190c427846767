/*
 * Builds and orients a chain of owned curves. Appending turns each later curve to meet the chain's
 * end, and orientation samples the chain into points, takes their area vector and reverses the
 * chain when that vector opposes the wanted normal.
 */
#include "kelgar/CurveLoop.h"

#include <utility>

namespace {

Vec3 startOf(const GCurve& curve) {
  double s = 0, e = 0;
  curve.getEndParams(&s, &e);
  return curve.evaluate(s);
}

Vec3 endOf(const GCurve& curve) {
  double s = 0, e = 0;
  curve.getEndParams(&s, &e);
  return curve.evaluate(e);
}

} // namespace

void CurveLoop::append(Owner<GCurve> curve) {
  if (!curve) return;
  if (!isEmpty()) {
    const Vec3 at = getEndPoint();
    // On equal distances the curve keeps its direction. The first curve is never turned, so it
    // sets the sense of the chain.
    if (vecDist(endOf(*curve), at) < vecDist(startOf(*curve), at)) curve->flip();
  }
  m_curves.append(std::move(curve));
}

Vec3 CurveLoop::getStartPoint() const { return isEmpty() ? Vec3{} : startOf(*m_curves[0]); }

Vec3 CurveLoop::getEndPoint() const {
  return isEmpty() ? Vec3{} : endOf(*m_curves[m_curves.size() - 1]);
}

std::vector<Vec3> CurveLoop::tessellate(int perCurve) const {
  std::vector<Vec3> points;
  if (perCurve < 1) perCurve = 1;
  for (const GCurve* curve : m_curves) {
    double s = 0, e = 0;
    curve->getEndParams(&s, &e);
    // A straight piece needs its start alone.
    const int steps = dynamic_cast<const GLine*>(curve) ? 1 : perCurve;
    // The end parameter is left out, as the next curve supplies that point. From 0 to 2 in 4
    // steps, the samples are 0, 0.5, 1 and 1.5.
    for (int k = 0; k < steps; ++k) points.push_back(curve->evaluate(s + (e - s) * k / steps));
  }
  return points;
}

Vec3 CurveLoop::areaVector() const { return newellAreaVector(tessellate()); }

void CurveLoop::reverse() {
  OwnerArr<GCurve> reversed;
  for (int i = m_curves.size() - 1; i >= 0; --i) {
    Owner<GCurve> curve = m_curves.takeAt(i);
    curve->flip();
    reversed.append(std::move(curve));
  }
  m_curves = std::move(reversed);
}

bool CurveLoop::orientCounterClockwise(const Vec3& normal) {
  // A zero product, as from an empty loop, counts as already oriented.
  if (vecDot(areaVector(), normal) >= 0) return false;
  reverse();
  return true;
}

OwnerArr<GCurve> CurveLoop::takeCurves() { return std::exchange(m_curves, OwnerArr<GCurve>()); }
