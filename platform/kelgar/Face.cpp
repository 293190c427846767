/*
 * Keeps a face's list of bounding edges and answers from its surface and edges whether it is flat
 * and whether it encloses an area. The edge list is not stored; linkEdge and unlinkEdge maintain
 * it without duplicates.
 */
#include "kelgar/Face.h"

#include "kelgar/Plane.h"
#include "tarnel/ADDTable.h"
#include "vospin/GEdge.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_SERIAL(Face, GNode)

ADDTable Face::describe() {
  return ADDTable(1)
      .field<&Face::m_pSurface>("m_pSurface")
      .field<&Face::m_generatorId>("m_generatorId");
}

void Face::linkEdge(GEdge* edge) {
  if (edge && !m_edges.contains(edge)) m_edges.append(edge);
}

void Face::unlinkEdge(const GEdge* edge) {
  for (int i = m_edges.size() - 1; i >= 0; --i)
    if (m_edges[i] == edge) m_edges.removeAt(i);
}

bool Face::getPlanarNormal(Vec3* normal) const {
  auto* plane = dynamic_cast<const Plane*>(m_pSurface.get());
  if (!plane) return false;
  *normal = plane->getNormal();
  return true;
}

bool Face::isDegenerate(double tolerance) const {
  if (m_edges.isEmpty()) return false;
  // Newell's area vector of the boundary as the face runs along it.
  Vec3 n{0, 0, 0};
  // The segments are summed edge by edge, so the edges may be linked in any order, as long as
  // together they close the boundary.
  for (const GEdge* edge : m_edges) {
    Arr<GPoint> pts = edge->getPointsOnSide(edge->sideOfFace(this));
    for (int i = 0; i + 1 < pts.size(); ++i) {
      Vec3 a = pts[i], b = pts[i + 1];
      n = vecAdd(n, vecCross(a, b));
    }
  }
  return vecLength(n) * 0.5 <= tolerance;
}

int guessEdgeVisibleTypeFromFaces(const GNode* firstFace, const GNode* secondFace) {
  auto* a = dynamic_cast<const Face*>(firstFace);
  auto* b = dynamic_cast<const Face*>(secondFace);
  Vec3 na, nb;
  if (!a || !b || !a->getPlanarNormal(&na) || !b->getPlanarNormal(&nb)) return kEdgeVisibleCrease;
  // For unit normals the cross product's length is the sine of the angle between them, so 1e-9
  // accepts only practically parallel planes.
  return vecLength(vecCross(na, nb)) <= 1e-9 ? kEdgeVisibleSmooth : kEdgeVisibleCrease;
}
