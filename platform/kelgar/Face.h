/// \file Face.h
/// One face of an element's generated solid, as a node of its geometry: the surface it lies
/// on and the edges that bound it; and the history keys by which generators know again the
/// faces, edges and curves they make.
#pragma once

#include "kelgar/Surface.h"
#include "tarnel/Arr.h"
#include "tarnel/Owner.h"
#include "vospin/GNode.h"

#include <compare>
#include <cstdint>

class GEdge;

class Face : public GNode {
  DECLARE_SERIAL(Face)
public:
  Face() = default;
  explicit Face(Owner<Surface> surface) : m_pSurface(std::move(surface)) {}

  /// The surface, or null for a face that has none.
  const Surface* getSurface() const { return m_pSurface.get(); }
  void setSurface(Owner<Surface> surface) { m_pSurface = std::move(surface); }

  /// The edges bounding the face (not owned: they are nodes of the same geometry, which
  /// links them when an edge naming the face joins it).
  const Arr<GEdge*>& getEdges() const { return m_edges; }
  void linkEdge(GEdge* edge);
  void unlinkEdge(const GEdge* edge);
  void clearEdges() { m_edges.clear(); }

  /// The id of the generator that made the face (-1 when none did).
  int32_t getGeneratorId() const { return m_generatorId; }
  void setGeneratorId(int32_t id) { m_generatorId = id; }

  /// The unit normal of a flat face, when it has one.
  virtual bool getPlanarNormal(Vec3* normal) const;
  /// Whether the face encloses no area (within `tolerance`). A face without edges is
  /// taken as whole.
  virtual bool isDegenerate(double tolerance) const;

private:
  Owner<Surface> m_pSurface;
  Arr<GEdge*> m_edges;
  int32_t m_generatorId = -1;
};

/// The history key of a face: which generator made it and under which key of its own.
struct FaceHist {
  int32_t m_generatorId = -1;
  int32_t m_geometryId = -1;
  friend bool operator==(const FaceHist&, const FaceHist&) = default;
  friend auto operator<=>(const FaceHist&, const FaceHist&) = default;
};

/// The history key of an edge: its generator and two keys of the generator's own (as a
/// rule those of the faces it lies between).
struct EdgeHist {
  int32_t m_generatorId = -1;
  int32_t m_key1 = -1;
  int32_t m_key2 = -1;
  friend bool operator==(const EdgeHist&, const EdgeHist&) = default;
  friend auto operator<=>(const EdgeHist&, const EdgeHist&) = default;
};

/// The history key of a curve: its generator and a key of the generator's own.
struct CurveHist {
  int32_t m_generatorId = -1;
  int32_t m_key = -1;
  friend bool operator==(const CurveHist&, const CurveHist&) = default;
};

/// The guess of how an edge between two faces shows when nobody said: 1 (a visible crease)
/// unless both faces are flat and lie the same way, 2 (a smooth join, not drawn). A missing
/// face makes the edge an outline: 1.
int guessEdgeVisibleTypeFromFaces(const GNode* firstFace, const GNode* secondFace);
constexpr int kEdgeVisibleCrease = 1;
constexpr int kEdgeVisibleSmooth = 2;
