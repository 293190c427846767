// A flat face drawn for rendering: its polygon goes to the drawer's rendering document.

#include "kelgar/PlanarFace.h"

#include "vospin/Drawer.h"

#include <vector>

void PlanarFace::internalDraw(const Drawer& drawer) const {
  std::vector<Vec3> points;
  points.reserve(static_cast<size_t>(m_polygon.size()));
  for (const GPoint& p : m_polygon) points.push_back(p);
  drawer.drawRenderPolygon(points.data(), static_cast<int>(points.size()));
}
