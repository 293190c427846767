/*
 * Gives generated faces, edges and curves tags that survive regeneration. Each update looks the
 * history up: a known one reuses its tag and repoints the table entry, a new one appends a table
 * entry whose id becomes the tag. Face and edge histories stay sorted for binary search, while
 * curve histories stay in order of registration and are found through a hash index built on
 * demand. The updates need a geometry table, which a derived class supplies by overriding
 * getGeomTableForWrite.
 */
#include "kelgar/GeomGenerator.h"

#include "kelgar/GeomTable.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "vospin/GEdge.h"

#include <algorithm>

IMPLEMENT_VALUE_CLASS(FaceHistEntry)

ADDTable FaceHistEntry::describe() {
  return ADDTable(1)
      .field<&FaceHistEntry::m_generatorId>("m_generatorId")
      .field<&FaceHistEntry::m_key>("m_key")
      .field<&FaceHistEntry::m_tag>("m_tag");
}

IMPLEMENT_VALUE_CLASS(EdgeHistEntry)

ADDTable EdgeHistEntry::describe() {
  return ADDTable(1)
      .field<&EdgeHistEntry::m_generatorId>("m_generatorId")
      .field<&EdgeHistEntry::m_key1>("m_key1")
      .field<&EdgeHistEntry::m_key2>("m_key2")
      .field<&EdgeHistEntry::m_tag>("m_tag");
}

IMPLEMENT_VALUE_CLASS(CurveHistEntry)

ADDTable CurveHistEntry::describe() {
  return ADDTable(1)
      .field<&CurveHistEntry::m_generatorId>("m_generatorId")
      .field<&CurveHistEntry::m_key>("m_key")
      .field<&CurveHistEntry::m_tag>("m_tag");
}

IMPLEMENT_SERIAL(GeomGenerator, AObject)

ADDTable GeomGenerator::describe() {
  return ADDTable(1)
      .field<&GeomGenerator::m_id>("m_id")
      .field<&GeomGenerator::m_faceHists>("m_faceHists")
      .field<&GeomGenerator::m_curveHists>("m_curveHists")
      .field<&GeomGenerator::m_edgeHists>("m_edgeHists");
}

Err GeomGenerator::getFaceHistForId(int geometryId, FaceHist* out) const {
  // With no histories kept, any id is accepted and answered as this generator's own, so success
  // here does not prove that such a face exists.
  if (m_faceHists.isEmpty()) {
    if (out) *out = FaceHist{m_id, geometryId};
    return ErrSuccess;
  }
  for (const FaceHistEntry& entry : m_faceHists) {
    if (entry.getTag() == geometryId) {
      if (out) *out = entry.getHist();
      return ErrSuccess;
    }
  }
  return ErrNotFound;
}

namespace {
// The first entry whose history is not less than `hist` (the arrays are kept in key order).
template <class Entry, class Hist> int lowerBound(const Arr<Entry>& entries, const Hist& hist) {
  // The answer lies in [lo, hi] throughout. When every entry is less, the result is size(), so
  // callers must check it before reading the entry; it is also the place to insert a new history.
  int lo = 0, hi = entries.size();
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (entries[mid].getHist() < hist)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}
} // namespace

bool GeomGenerator::findFaceHist(const FaceHist& hist, int* tag) const {
  int i = lowerBound(m_faceHists, hist);
  if (i == m_faceHists.size() || !(m_faceHists[i].getHist() == hist)) return false;
  if (tag) *tag = m_faceHists[i].getTag();
  return true;
}

bool GeomGenerator::findEdgeHist(const EdgeHist& hist, int* tag) const {
  int i = lowerBound(m_edgeHists, hist);
  if (i == m_edgeHists.size() || !(m_edgeHists[i].getHist() == hist)) return false;
  if (tag) *tag = m_edgeHists[i].getTag();
  return true;
}

namespace {
uint64_t curveKey(const CurveHist& hist) {
  // Packs both numbers into one key without loss: generator 2 and key 5 give 0x0000000200000005.
  // The cast to uint32_t matters for negative keys, since -1 widened directly to 64 bits would
  // overwrite the generator's half.
  return (uint64_t(uint32_t(hist.m_generatorId)) << 32) | uint32_t(hist.m_key);
}
} // namespace

int GeomGenerator::getCurveIdx(const CurveHist& hist) const {
  // A difference in size is the sign that the index is out of date, as after reading, when it is
  // still empty.
  if (m_curveIndex.size() != static_cast<size_t>(m_curveHists.size())) {
    m_curveIndex.clear();
    // The first of equal histories is the one a walk of the array would find.
    for (int i = 0; i < m_curveHists.size(); ++i)
      m_curveIndex.emplace(curveKey(m_curveHists[i].getHist()), i);
    // Still smaller after the rebuild means that some histories are equal, as emplace drops the
    // later ones. The index can then never match the array in size, so the array is walked
    // instead.
    if (m_curveIndex.size() != static_cast<size_t>(m_curveHists.size())) {
      for (int i = 0; i < m_curveHists.size(); ++i)
        if (m_curveHists[i].getHist() == hist) return i;
      return -1;
    }
  }
  auto found = m_curveIndex.find(curveKey(hist));
  if (found == m_curveIndex.end()) return -1;
  // Equal sizes do not prove equal contents, so the hit is checked against the array before it is
  // trusted.
  if (found->second < m_curveHists.size() && m_curveHists[found->second].getHist() == hist)
    return found->second;
  // The array changed under the index: walk it and start the index again.
  m_curveIndex.clear();
  // With the index now empty, the next look-up sees the sizes differ and rebuilds it.
  for (int i = 0; i < m_curveHists.size(); ++i)
    if (m_curveHists[i].getHist() == hist) return i;
  return -1;
}

int GeomGenerator::getIdForCurveIdx(int index) const {
  return index >= 0 && index < m_curveHists.size() ? m_curveHists[index].getTag() : -1;
}

int GeomGenerator::addTableEntry(GNode* node) {
  GeomTable* table = getGeomTableForWrite();
  DBG_ASSERT_MSG(table, "the generator has a geometry table");
  // The table answers the new entry's id, which the callers use as the tag.
  return table->addGeom(node, m_id);
}

void GeomGenerator::setTableEntry(int tag, GNode* node) {
  GeomTable* table = getGeomTableForWrite();
  DBG_ASSERT_MSG(table, "the generator has a geometry table");
  table->setGeomPointerForId(tag, node);
}

int GeomGenerator::updateForFace(Face* face, const FaceHist& hist) {
  int tag = -1;
  int i = lowerBound(m_faceHists, hist);
  if (i < m_faceHists.size() && m_faceHists[i].getHist() == hist) {
    tag = m_faceHists[i].getTag();
    // A null face leaves the entry as it is; forgetNodeForTag is the way to empty it.
    if (face) setTableEntry(tag, face);
  } else {
    tag = addTableEntry(face);
    // Inserting at i, the lower bound, keeps the key order that the binary search relies on.
    m_faceHists.insertAt(i, FaceHistEntry(hist, tag));
  }
  if (face) {
    face->setTag(tag);
    // Geometry::removeDegenFacesMadeByCurGenerator picks out this generator's faces by this id.
    face->setGeneratorId(m_id);
  }
  return tag;
}

int GeomGenerator::updateForEdge(GEdge* edge, const EdgeHist& hist) {
  int tag = -1;
  int i = lowerBound(m_edgeHists, hist);
  if (i < m_edgeHists.size() && m_edgeHists[i].getHist() == hist) {
    tag = m_edgeHists[i].getTag();
    if (edge) setTableEntry(tag, edge);
  } else {
    tag = addTableEntry(edge);
    m_edgeHists.insertAt(i, EdgeHistEntry(hist, tag));
  }
  if (edge) edge->setTag(tag);
  return tag;
}

int GeomGenerator::updateForCurve(GNode* curve, const CurveHist& hist) {
  int index = getCurveIdx(hist);
  int tag = getIdForCurveIdx(index);
  // An unknown history has index -1 and so tag -1. A registered one may also have tag -1; it then
  // gets a table entry but keeps its place in the array.
  if (index >= 0 && tag >= 0) {
    if (curve) setTableEntry(tag, curve);
  } else {
    tag = addTableEntry(curve);
    if (index >= 0) {
      m_curveHists[index].setTag(tag);
    } else {
      m_curveHists.append(CurveHistEntry(hist, tag));
      // Extending the index along with the array keeps their sizes equal, so the next look-up
      // needs no rebuild.
      m_curveIndex.emplace(curveKey(hist), m_curveHists.size() - 1);
    }
  }
  if (curve) curve->setTag(tag);
  return tag;
}

void GeomGenerator::forgetNodeForTag(int tag) {
  if (GeomTable* table = getGeomTableForWrite()) table->clearGeomPointerForId(tag);
}
