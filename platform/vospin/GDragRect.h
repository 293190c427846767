/// \file GDragRect.h
/// The rubber-band rectangle a tool draws while the user drags, between two page points.
#pragma once

#include "tarnel/VecMath.h"
#include "vospin/GRep.h"

class GDragRect : public GRep {
public:
  GDragRect(const Vec3& corner1, const Vec3& corner2) : m_corner1(corner1), m_corner2(corner2) {}
  const Vec3& getCorner1() const { return m_corner1; }
  const Vec3& getCorner2() const { return m_corner2; }

private:
  Vec3 m_corner1;
  Vec3 m_corner2;
};
