/// \file GPolyLine.h
/// A polyline among the graphics nodes: straight segments through a list of points, with
/// the graphics library's polyline option (a closed outline drawn as one figure).
#pragma once

#include "tarnel/Arr.h"
#include "vospin/GCurve.h"
#include "vospin/GPoint.h"

#include <vector>

class GPolyLine : public GCurve {
  DECLARE_SERIAL(GPolyLine)
public:
  GPolyLine() = default;
  explicit GPolyLine(const Arr<Vec3>& points);

  int getNumPoints() const { return static_cast<int>(m_points.size()); }
  Vec3 getPoint(int i) const { return m_points[static_cast<size_t>(i)]; }
  bool getPolylineOption() const { return m_option; }
  void setPolylineOption(bool on) { m_option = on; }

  /// The parameter runs from 0 at the first point to n - 1 at the last, one per segment.
  Vec3 evaluate(double t) const override;
  void getEndParams(double* start, double* end) const override;
  /// The direction of the segment at `t` (the later segment at a vertex).
  Vec3 derivative(double t) const override;
  void flip() override;
  void transform(const Trf& trf) override;
  /// Keeps the points between `start` and `end`, cut where those fall inside a segment.
  void boundCurve(double start, double end) override;

protected:
  int segments() const override;

private:
  std::vector<GPoint> m_points;
  bool m_option = false;
};
