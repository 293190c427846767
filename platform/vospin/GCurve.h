/// \file GCurve.h
/// Curves among the graphics nodes: a curve is a point function of one parameter between
/// two end parameters; lines and circular arcs are the two kinds drawn here.
#pragma once

#include "tarnel/VecMath.h"
#include "vospin/GNode.h"
#include "vospin/GPoint.h"

class GCurve : public GNode {
  DECLARE_SERIAL(GCurve)
public:
  /// The point at parameter `t`.
  virtual Vec3 evaluate(double t) const = 0;
  /// The parameters of the start and the end of the curve.
  virtual void getEndParams(double* start, double* end) const = 0;

  /// The box and the ray test of the polyline through `segments` + 1 points.
  void addToBox(Outline& box) const override;
  bool hitByRay(const Vec3& origin, const Vec3& direction, double tolerance, double* param,
                Vec3* point) const override;
  /// Draws and exports the curve itself.
  void internalDraw(const Drawer& drawer) const override;
  void exportTo(const Exporter& exporter) const override;

protected:
  virtual int segments() const { return 24; }
};

/// A straight segment; the parameter runs from 0 at the start to 1 at the end.
class GLine : public GCurve {
  DECLARE_SERIAL(GLine)
public:
  GLine() = default;
  GLine(const Vec3& start, const Vec3& end) : m_start(start), m_end(end) {}

  Vec3 getStart() const { return m_start; }
  Vec3 getEnd() const { return m_end; }
  void setEnds(const Vec3& start, const Vec3& end) {
    m_start = start;
    m_end = end;
  }
  double length() const { return vecDist(m_start, m_end); }

  Vec3 evaluate(double t) const override;
  void getEndParams(double* start, double* end) const override;

protected:
  int segments() const override { return 1; }

private:
  GPoint m_start;
  GPoint m_end;
};

/// A circular arc: centre + radius (cos a x + sin a y) for the angle a from the start to
/// the end angle (radians); x and y are the unit axes of the arc's plane.
class GArc : public GCurve {
  DECLARE_SERIAL(GArc)
public:
  GArc() = default;
  GArc(const Vec3& center, const Vec3& xAxis, const Vec3& yAxis, double radius, double startAngle,
       double endAngle)
      : m_center(center), m_xAxis(xAxis), m_yAxis(yAxis), m_radius(radius),
        m_startAngle(startAngle), m_endAngle(endAngle) {}

  Vec3 getCenter() const { return m_center; }
  Vec3 getXAxis() const { return m_xAxis; }
  Vec3 getYAxis() const { return m_yAxis; }
  /// The normal of the arc's plane (x cross y).
  Vec3 getNormal() const { return vecCross(m_xAxis, m_yAxis); }
  double getRadius() const { return m_radius; }

  Vec3 evaluate(double t) const override;
  void getEndParams(double* start, double* end) const override;

private:
  GPoint m_center;
  GPoint m_xAxis = Vec3{1, 0, 0};
  GPoint m_yAxis = Vec3{0, 1, 0};
  double m_radius = 0.0;
  double m_startAngle = 0.0;
  double m_endAngle = 0.0;
};
