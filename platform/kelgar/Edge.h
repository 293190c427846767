/// \file Edge.h
/// Edges of generated solids and the loops of edges that bound their faces.
#pragma once

#include "kelgar/Face.h"
#include "tarnel/Arr.h"
#include "tarnel/Owner.h"
#include "vospin/GCurve.h"
#include "vospin/GEdge.h"

/// An edge of a solid: the graphics edge with the curve it runs along, when it has one
/// other than the straight line through its end points.
class Edge : public GEdge {
  DECLARE_SERIAL(Edge)
public:
  Edge() = default;
  explicit Edge(const Arr<GPoint>& points) : GEdge(points) {}
  Edge(const Arr<GPoint>& points, Owner<GCurve> curve)
      : GEdge(points), m_pCurve(std::move(curve)) {}

  const GCurve* getCurve() const { return m_pCurve.get(); }

  /// A new curve for the edge: its own curve, or the line from its first to its last
  /// point; null for an edge of fewer than two points. As seen by `face`: reversed when
  /// `face` is the edge's second face.
  Owner<GCurve> convertToCrv(const Face* face) const;

private:
  Owner<GCurve> m_pCurve;
};

/// A closed chain of edges on one face. The loops of a face that belong together (its
/// outer boundary and the holes in it) are each other's associated loops.
class EdgeLoop {
public:
  EdgeLoop(Face* face, const Arr<GEdge*>& edges) : m_pFace(face), m_edges(edges) {}

  Face* getFace() const { return m_pFace; }
  const Arr<GEdge*>& getEdges() const { return m_edges; }
  const Arr<EdgeLoop*>& getAssocLoops() const { return m_assocLoops; }
  /// Associates the two loops with each other.
  void associate(EdgeLoop* other);
  void forgetAssoc(const EdgeLoop* other);

  /// The loop's corners as its face runs along it (each edge from its second point on).
  Arr<GPoint> getPolygon() const;
  /// Newell's area vector: along the loop's normal, twice the enclosed area long.
  Vec3 areaVector() const;

  /// Whether the loop closes (each edge starts within `tolerance` of where the one before
  /// it ended), encloses an area unless degenerate loops are allowed, and, when asked, does
  /// not cross itself.
  bool isLoopOk(double tolerance, bool rejectDegenerate, bool checkSelfIntersection) const;
  /// Whether every associated loop runs against this one (holes turn the other way).
  bool loopsWithinOrientOk() const;

private:
  Face* m_pFace;
  Arr<GEdge*> m_edges;
  Arr<EdgeLoop*> m_assocLoops;
};
