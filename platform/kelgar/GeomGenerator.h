/// \file GeomGenerator.h
/// The base of everything that generates an element's geometry: its generator id, by which
/// the geometry table credits each generated node to its maker, and the histories that give
/// each face, edge and curve it makes the same tag from one regeneration to the next.
#pragma once

#include "kelgar/Face.h"
#include "tarnel/AObject.h"
#include "tarnel/Arr.h"
#include "tarnel/Err.h"

#include <cstdint>
#include <unordered_map>

class GCurve;
class GEdge;
class GNode;
class GeomTable;

/// A face history and the tag it was given.
class FaceHistEntry {
  DECLARE_VALUE_CLASS(FaceHistEntry)
public:
  FaceHistEntry() = default;
  FaceHistEntry(const FaceHist& hist, int32_t tag)
      : m_generatorId(hist.m_generatorId), m_key(hist.m_geometryId), m_tag(tag) {}
  FaceHist getHist() const { return {m_generatorId, m_key}; }
  int32_t getTag() const { return m_tag; }
  friend bool operator==(const FaceHistEntry&, const FaceHistEntry&) = default;

private:
  int32_t m_generatorId = -1;
  int32_t m_key = -1;
  int32_t m_tag = -1;
};

/// An edge history and the tag it was given.
class EdgeHistEntry {
  DECLARE_VALUE_CLASS(EdgeHistEntry)
public:
  EdgeHistEntry() = default;
  EdgeHistEntry(const EdgeHist& hist, int32_t tag)
      : m_generatorId(hist.m_generatorId), m_key1(hist.m_key1), m_key2(hist.m_key2), m_tag(tag) {}
  EdgeHist getHist() const { return {m_generatorId, m_key1, m_key2}; }
  int32_t getTag() const { return m_tag; }
  friend bool operator==(const EdgeHistEntry&, const EdgeHistEntry&) = default;

private:
  int32_t m_generatorId = -1;
  int32_t m_key1 = -1;
  int32_t m_key2 = -1;
  int32_t m_tag = -1;
};

/// A curve history and its tag (-1 until one is assigned).
class CurveHistEntry {
  DECLARE_VALUE_CLASS(CurveHistEntry)
public:
  CurveHistEntry() = default;
  CurveHistEntry(const CurveHist& hist, int32_t tag)
      : m_generatorId(hist.m_generatorId), m_key(hist.m_key), m_tag(tag) {}
  CurveHist getHist() const { return {m_generatorId, m_key}; }
  int32_t getTag() const { return m_tag; }
  void setTag(int32_t tag) { m_tag = tag; }
  friend bool operator==(const CurveHistEntry&, const CurveHistEntry&) = default;

private:
  int32_t m_generatorId = -1;
  int32_t m_key = -1;
  int32_t m_tag = -1;
};

class GeomGenerator : public AObject {
  DECLARE_SERIAL(GeomGenerator)
public:
  GeomGenerator() = default;

  /// The generator's id within its element; -1 until the owner assigns one.
  int32_t getId() const { return m_id; }
  void setId(int32_t id) { m_id = id; }

  /// The history of the face this generator made under `geometryId`: ErrNotFound when it
  /// knows no face under that tag. A generator that keeps no face histories answers that
  /// it made the face itself, under that id.
  virtual Err getFaceHistForId(int geometryId, FaceHist* out) const;

  // --- histories -----------------------------------------------------------------------
  /// The face histories in key order.
  const Arr<FaceHistEntry>& getFaceHists() const { return m_faceHists; }
  /// The edge histories in key order.
  const Arr<EdgeHistEntry>& getEdgeHists() const { return m_edgeHists; }
  /// The curve histories in the order they were registered.
  const Arr<CurveHistEntry>& getCurveHists() const { return m_curveHists; }

  /// The tag of a known face or edge history; false when the history is new.
  bool findFaceHist(const FaceHist& hist, int* tag) const;
  bool findEdgeHist(const EdgeHist& hist, int* tag) const;
  /// The index of a curve history, or -1; the tag of the curve history at an index.
  int getCurveIdx(const CurveHist& hist) const;
  int getIdForCurveIdx(int index) const;

  /// Credits the node (null: none yet) with the history. A known history keeps its tag and
  /// its geometry-table entry now points at the node; a new one gets a new entry of the
  /// table, credited to this generator. The node is given the tag, which is returned.
  int updateForFace(Face* face, const FaceHist& hist);
  int updateForEdge(GEdge* edge, const EdgeHist& hist);
  int updateForCurve(GNode* curve, const CurveHist& hist);
  /// Forgets the node of a tag this generator credited (the history and the tag stay, so a
  /// later regeneration fills it again); the table entry then holds none.
  void forgetNodeForTag(int tag);

protected:
  /// The table of the element whose geometry the generator makes; none by default.
  virtual const GeomTable* getGeomTable() const { return nullptr; }
  virtual GeomTable* getGeomTableForWrite() { return nullptr; }

private:
  int addTableEntry(GNode* node);
  void setTableEntry(int tag, GNode* node);

  int32_t m_id = -1;
  Arr<FaceHistEntry> m_faceHists;
  Arr<CurveHistEntry> m_curveHists;
  Arr<EdgeHistEntry> m_edgeHists;
  // The index of each curve history in m_curveHists, so that a look-up does not walk the
  // array; not stored, rebuilt when it does not cover the array (after reading a copy).
  mutable std::unordered_map<uint64_t, int> m_curveIndex;
};
