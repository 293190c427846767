/*
 * Keeps one polyline for both faces of an edge and derives each face's view of it on request, so
 * the stored point order never changes.
 */
#include "vospin/GEdge.h"

#include "tarnel/ADDTable.h"
#include "tarnel/Outline.h"

IMPLEMENT_SERIAL(GEdge, GNode)

ADDTable GEdge::describe() {
  return ADDTable(1)
      .field<&GEdge::m_points>("m_points")
      .field<&GEdge::m_pFace0>("m_pFace0")
      .field<&GEdge::m_pFace1>("m_pFace1")
      .field<&GEdge::m_flags>("m_flags");
}

Arr<GPoint> GEdge::getPointsOnSide(int side) const {
  if (side != 1) return m_points;
  Arr<GPoint> reversed;
  for (int i = m_points.size() - 1; i >= 0; --i) reversed.append(m_points[i]);
  return reversed;
}

// A null face gives -1 even when a side is empty, so a missing face never matches.
int GEdge::sideOfFace(const GNode* face) const {
  if (face && m_pFace0 == face) return 0;
  if (face && m_pFace1 == face) return 1;
  return -1;
}

void GEdge::addToBox(Outline& box) const {
  for (const GPoint& p : m_points) box.addPoint(p);
}
