/*
 * Collects what generators make and keeps the references between nodes, loops and the geometry
 * table consistent. Every add needs a current generator: the node first joins the group, then the
 * generator tags it and enters it in its table, and an edge is finally linked to the faces it
 * names. Removal runs the other way, dropping references from edges, loops and the table before
 * the face itself goes. Faces do not store their edges, so these links are rebuilt after reading.
 */
#include "kelgar/Geometry.h"

#include "kelgar/GeomGenerator.h"
#include "kelgar/LoopFace.h"
#include "tarnel/ADDTable.h"
#include "tarnel/ADumpContext.h"
#include "tarnel/Debug.h"
#include "vospin/GCurve.h"
#include "vospin/GEdge.h"

#include <algorithm>
#include <set>

IMPLEMENT_SERIAL(Geometry, GGroup)

ADDTable Geometry::describe() {
  return ADDTable(1).field<&Geometry::m_tessEps>("m_tessEps").postRead<&Geometry::postRead>();
}

Geometry::~Geometry() = default;

void Geometry::dump(ADumpContext& ctx) const {
  ctx << "Geometry with " << getNodeCount() << " nodes\n";
}

Face* Geometry::addFace(Owner<Face> face, const FaceHist& hist) {
  DBG_ASSERT_MSG(m_pCurGenerator && face, "a face is added while a generator runs");
  Face* node = face.get();
  // The raw pointer is taken beforehand because the move leaves `face` empty.
  addNode(Owner<GNode>(std::move(face)));
  m_pCurGenerator->updateForFace(node, hist);
  return node;
}

LoopFace* Geometry::addFace(std::vector<CurveLoop> loops, const Plane& plane, const FaceHist& hist,
                            int32_t index) {
  auto face = Owner<LoopFace>(new LoopFace(std::move(loops), plane));
  face->setIndex(index);
  // The downcast holds because addFace answers the very node it was given.
  return static_cast<LoopFace*>(addFace(Owner<Face>(face.release()), hist));
}

ExtrudedFace* Geometry::addExtrudedFace(Owner<GCurve> curve, const Vec3& extrusion,
                                        const FaceHist& hist) {
  return static_cast<ExtrudedFace*>(
      addFace(Owner<Face>(new ExtrudedFace(std::move(curve), extrusion)), hist));
}

GEdge* Geometry::addEdge(Owner<GEdge> edge, const EdgeHist& hist) {
  DBG_ASSERT_MSG(m_pCurGenerator && edge, "an edge is added while a generator runs");
  GEdge* node = edge.get();
  addNode(Owner<GNode>(std::move(edge)));
  m_pCurGenerator->updateForEdge(node, hist);
  for (int side = 0; side < 2; ++side)
    if (auto* face = dynamic_cast<Face*>(node->getFace(side))) face->linkEdge(node);
  return node;
}

GCurve* Geometry::addCurve(Owner<GCurve> curve, const CurveHist& hist) {
  DBG_ASSERT_MSG(m_pCurGenerator && curve, "a curve is added while a generator runs");
  GCurve* node = curve.get();
  addNode(Owner<GNode>(std::move(curve)));
  m_pCurGenerator->updateForCurve(node, hist);
  return node;
}

EdgeLoop* Geometry::addLoop(Owner<EdgeLoop> loop) {
  DBG_ASSERT_MSG(loop, "a loop is added");
  m_loops.emplace_back(loop.release());
  return m_loops.back().get();
}

bool Geometry::holdsLoop(const EdgeLoop* loop) const {
  return std::any_of(m_loops.begin(), m_loops.end(),
                     [&](const auto& l) { return l.get() == loop; });
}

void Geometry::removeLoopAndAssocLoops(EdgeLoop*& loop, Arr<EdgeLoop*>* removed) {
  EdgeLoop* target = loop;
  // Cleared before the check below, so the caller's pointer is null even when the geometry does
  // not hold the loop.
  loop = nullptr;
  if (!target || !holdsLoop(target)) return;
  // The whole set is gathered before anything is deleted, since the list of associates lives in
  // the target itself.
  std::set<const EdgeLoop*> doomed{target};
  for (EdgeLoop* assoc : target->getAssocLoops()) doomed.insert(assoc);
  // The loops that stay forget the ones that go, then the doomed are deleted.
  for (const auto& l : m_loops)
    if (!doomed.contains(l.get()))
      for (const EdgeLoop* d : doomed) l->forgetAssoc(d);
  for (auto it = m_loops.begin(); it != m_loops.end();) {
    if (doomed.contains(it->get())) {
      // These pointers dangle after the erase below, so callers may compare them with their own
      // but not follow them.
      if (removed) removed->append(it->get());
      it = m_loops.erase(it);
    } else {
      ++it;
    }
  }
}

int Geometry::removeDegenFacesMadeByCurGenerator() {
  if (!m_pCurGenerator) return 0;
  int removedCount = 0;
  // Running backwards means that removing node i does not shift the nodes still to be visited.
  for (int i = getNodeCount() - 1; i >= 0; --i) {
    auto* face = dynamic_cast<Face*>(getNode(i));
    if (!face || face->getGeneratorId() != m_pCurGenerator->getId() ||
        !face->isDegenerate(m_tessEps))
      continue;
    for (int j = 0; j < getNodeCount(); ++j) {
      if (auto* edge = dynamic_cast<GEdge*>(getNode(j))) {
        if (edge->getFace(0) == face) edge->setFaces(nullptr, edge->getFace(1));
        if (edge->getFace(1) == face) edge->setFaces(edge->getFace(0), nullptr);
      }
    }
    for (size_t k = 0; k < m_loops.size();) {
      if (m_loops[k]->getFace() == face) {
        EdgeLoop* loop = m_loops[k].get();
        removeLoopAndAssocLoops(loop);
        // The removal may also have erased associated loops before position k, so the search
        // starts again from the front.
        k = 0;
      } else {
        ++k;
      }
    }
    // The table entry must not point at the deleted face.
    if (face->getTag() != -1) m_pCurGenerator->forgetNodeForTag(face->getTag());
    // This comes last because the steps above still compare against the face and read its tag.
    removeNode(i);
    ++removedCount;
  }
  return removedCount;
}

bool Geometry::isValid() const {
  std::set<int> tags;
  for (int i = 0; i < getNodeCount(); ++i) {
    const GNode* node = getNode(i);
    // -1 marks an untagged node, and any number of those may occur.
    if (!node || node->getTag() == -1) continue;
    if (!tags.insert(node->getTag()).second) return false;
  }
  return true;
}

void Geometry::relinkEdges() {
  // All lists are emptied before any edge is linked, so no face keeps an edge that no longer names
  // it.
  for (int i = 0; i < getNodeCount(); ++i)
    if (auto* face = dynamic_cast<Face*>(getNode(i))) face->clearEdges();
  for (int i = 0; i < getNodeCount(); ++i)
    if (auto* edge = dynamic_cast<GEdge*>(getNode(i)))
      for (int side = 0; side < 2; ++side)
        if (auto* face = dynamic_cast<Face*>(edge->getFace(side))) face->linkEdge(edge);
}

void Geometry::postRead(uint32_t) {
  // A face's edges are not stored: they are the edges that name it.
  relinkEdges();
}
