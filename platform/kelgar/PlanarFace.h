/// \file PlanarFace.h
/// A flat face bounded by one polygon, with the tolerance its tessellation keeps; and the
/// intersections of planes and lines that the views need.
#pragma once

#include "kelgar/Face.h"
#include "kelgar/Plane.h"
#include "tarnel/Arr.h"
#include "vospin/GPoint.h"

class PlanarFace : public Face {
  DECLARE_SERIAL(PlanarFace)
public:
  PlanarFace() = default;
  /// The polygon must have at least three points, not all on one line.
  explicit PlanarFace(const Arr<GPoint>& polygon, double tolerance = 1e-9);

  const Arr<GPoint>& getPolygon() const { return m_polygon; }
  Vec3 getNormal() const { return m_normal; }
  double getTolerance() const { return m_tolerance; }
  /// The face's flag that the hidden-point test asks for (faces that hide what is behind).
  bool isOpaque() const { return m_opaque; }
  void setOpaque(bool opaque) { m_opaque = opaque; }

  /// The parameter of the unbounded line's meeting with the face's plane; false when the
  /// line runs parallel to it.
  bool intersectLine(const Vec3& origin, const Vec3& direction, double* param) const;
  /// Whether the point (taken onto the plane) lies within the polygon or within
  /// `tolerance` of its boundary, and within `tolerance` of the plane.
  bool contains(const Vec3& point, double tolerance) const;

  bool getPlanarNormal(Vec3* normal) const override {
    *normal = m_normal;
    return true;
  }
  /// Whether the polygon encloses no area (within `tolerance`).
  bool isDegenerate(double tolerance) const override;

  void addToBox(Outline& box) const override;
  bool hitByRay(const Vec3& origin, const Vec3& direction, double tolerance, double* param,
                Vec3* point) const override;
  /// A drawer of the rendering kind takes the polygon; others draw nothing of a face.
  void internalDraw(const Drawer& drawer) const override;

private:
  Arr<GPoint> m_polygon;
  GPoint m_normal = Vec3{0, 0, 1};
  double m_tolerance = 1e-9;
  bool m_opaque = true;
};

/// The line where two planes meet: a point on it and its unit direction; false for
/// parallel planes.
bool intersectPlanes(const Plane& a, const Plane& b, Vec3* point, Vec3* direction);
/// The parameter on the first line (p1 + t d1) of its meeting with the second; false for
/// parallel lines or lines that pass each other further apart than `tolerance`.
bool intersectLines(const Vec3& p1, const Vec3& d1, const Vec3& p2, const Vec3& d2, double* t1,
                    double tolerance = 1e-9);
