/// \file GCurve.h
/// Curves among the graphics nodes: a curve is a point function of one parameter between
/// two end parameters; lines and circular arcs are the two kinds drawn here.
#pragma once

#include "tarnel/VecMath.h"
#include "vospin/GNode.h"

class Trf;
#include "vospin/GPoint.h"

class GCurve : public GNode {
  DECLARE_SERIAL(GCurve)
public:
  /// The point at parameter `t`.
  virtual Vec3 evaluate(double t) const = 0;
  /// The parameters of the start and the end of the curve.
  virtual void getEndParams(double* start, double* end) const = 0;
  /// The first derivative with respect to the parameter at `t`.
  virtual Vec3 derivative(double t) const = 0;
  /// Reverses the curve's sense: the start becomes the end.
  virtual void flip() = 0;
  /// Applies `trf` (taken as conformal) to the curve.
  virtual void transform(const Trf& trf) = 0;
  /// Keeps the part of the curve between the parameters `start` and `end`.
  virtual void boundCurve(double start, double end) = 0;

  /// The point and the first derivative at the normalised parameter `s` (0 the start, 1
  /// the end).
  void evaluateNormalised(double s, Vec3* point, Vec3* firstDerivative) const;

  /// The box and the ray test of the polyline through `segments` + 1 points.
  void addToBox(Outline& box) const override;
  bool hitByRay(const Vec3& origin, const Vec3& direction, double tolerance, double* param,
                Vec3* point) const override;
  /// Draws and exports the curve itself.
  void internalDraw(const Drawer& drawer) const override;
  void exportTo(const Exporter& exporter) const override;

  /// How many straight pieces draw the curve as a curve: one for a line, one per piece of
  /// a polyline, one per 1/64 of a turn of an arc's or an ellipse's angle.
  virtual int getDrawSegments() const { return segments(); }

protected:
  virtual int segments() const { return 24; }
};

/// The pieces a conic arc is drawn in: one per 1/64 of a turn of its angle, at least one.
int conicDrawSegments(double startAngle, double endAngle);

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
  /// The unit direction from the start to the end; for a segment too short to have one
  /// (a line seen end-on, a point), the direction given by `setDirection`.
  Vec3 getDirection() const;
  void setDirection(const Vec3& direction) { m_direction = direction; }

  Vec3 evaluate(double t) const override;
  void getEndParams(double* start, double* end) const override;
  Vec3 derivative(double t) const override;
  void flip() override;
  void transform(const Trf& trf) override;
  void boundCurve(double start, double end) override;

protected:
  int segments() const override { return 1; }

private:
  GPoint m_start;
  GPoint m_end;
  Vec3 m_direction{0, 0, 0}; // only for segments without a length of their own
};

/// The arithmetic an arc and an ellipse share: a point centre + r1 cos a x + r2 sin a y of
/// the frame (centre, unit axes x and y) at the angle a, with a circle's r1 = r2.
namespace conic_frame {
Vec3 point(const Vec3& center, const Vec3& xAxis, const Vec3& yAxis, double r1, double r2,
           double angle);
Vec3 derivative(const Vec3& xAxis, const Vec3& yAxis, double r1, double r2, double angle);
/// The same points run the other way round: the y axis mirrored and the angles negated.
void flip(GPoint& yAxis, double& startAngle, double& endAngle);
/// The frame through `trf`: each radius becomes the length of its scaled axis, and an axis
/// that the transform flattens keeps its direction.
void transform(const Trf& trf, GPoint& center, GPoint& xAxis, GPoint& yAxis, double& r1,
               double& r2);
} // namespace conic_frame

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
  double getStartAngle() const { return m_startAngle; }
  double getEndAngle() const { return m_endAngle; }
  /// The frame of the arc: its x axis, y axis, normal and centre.
  void getVecs(Vec3* xAxis, Vec3* yAxis, Vec3* normal, Vec3* center) const;
  void setCenter(const Vec3& center) { m_center = center; }
  /// The point of the arc nearest to `point`: on its circle, at the angle of the point's
  /// projection into the arc's plane, held to the arc's range (a point at the centre
  /// gives the start).
  Vec3 projectPoint(const Vec3& point) const;

  Vec3 evaluate(double t) const override;
  void getEndParams(double* start, double* end) const override;
  Vec3 derivative(double t) const override;
  void flip() override;
  void transform(const Trf& trf) override;
  void boundCurve(double start, double end) override;
  int getDrawSegments() const override { return conicDrawSegments(m_startAngle, m_endAngle); }

private:
  GPoint m_center;
  GPoint m_xAxis = Vec3{1, 0, 0};
  GPoint m_yAxis = Vec3{0, 1, 0};
  double m_radius = 0.0;
  double m_startAngle = 0.0;
  double m_endAngle = 0.0;
};
