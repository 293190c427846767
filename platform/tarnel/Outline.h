/// \file Outline.h
/// An axis-aligned box given by its minimum and maximum corners, possibly empty; and the
/// box tests against lines, rays and planes.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/Trf.h"
#include "tarnel/VecMath.h"

#include <vector>

class Outline {
  DECLARE_VALUE_CLASS(Outline)
public:
  /// Empty.
  Outline() = default;
  Outline(const Vec3& a, const Vec3& b) {
    addPoint(a);
    addPoint(b);
  }

  bool isEmpty() const { return m_empty; }
  void makeEmpty() { m_empty = true; }
  /// The single point at the origin.
  void makeZero();
  void addPoint(const Vec3& p);
  void addOutline(const Outline& other);
  /// The box of the eight transformed corners; an empty box stays empty.
  void transform(const Trf& trf);
  Vec3 getMin() const { return {m_min[0], m_min[1], m_min[2]}; }
  Vec3 getMax() const { return {m_max[0], m_max[1], m_max[2]}; }
  void setMin(int axis, double v) { m_min[axis] = v; }
  void setMax(int axis, double v) { m_max[axis] = v; }
  double minAt(int axis) const { return m_min[axis]; }
  double maxAt(int axis) const { return m_max[axis]; }
  /// Grows the box by `d` on every side.
  void expand(double d);

  friend bool operator==(const Outline&, const Outline&) = default;

private:
  void postRead(uint32_t version);

  bool m_empty = true;
  std::vector<double> m_min = {0, 0, 0};
  std::vector<double> m_max = {0, 0, 0};
};

/// Whether the unbounded line through `origin` along `direction` meets the box.
bool lineIntersectBox(const Vec3& origin, const Vec3& direction, const Outline& box);
/// The same against the box grown by `grow` on every side (as `expand` grows it), without
/// making the grown box.
bool lineIntersectBox(const Vec3& origin, const Vec3& direction, const Outline& box, double grow);
/// Whether the ray from `origin` along `direction` (parameters from `from` on) meets the box.
bool rayIntersectBox(const Vec3& origin, const Vec3& direction, const Outline& box,
                     double from = 0.0);
/// -1 when the box lies wholly on the negative side of the plane (point, normal), 1 wholly
/// on the positive side, 0 when the plane cuts it or it touches the plane.
int bboxPositionWithRespectToPlane(const Outline& box, const Vec3& planePoint, const Vec3& normal);
