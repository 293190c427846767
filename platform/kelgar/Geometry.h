/// \file Geometry.h
/// An element's generated geometry as one node of its graphics: a group whose sub-nodes are
/// the faces, edges and curves the element's geometry steps made, the loops of edges that
/// bound the faces, and the generator credited with what is made now.
#pragma once

#include "kelgar/Edge.h"
#include "kelgar/Face.h"
#include "tarnel/Arr.h"
#include "tarnel/Owner.h"
#include "tarnel/OwnerArr.h"
#include "vospin/GNode.h"

#include <memory>
#include <vector>

class ADumpContext;
class CurveLoop;
class ExtrudedFace;
class LoopFace;
class Plane;
class GCurve;
class GeomGenerator;

/// The tessellation tolerance of new geometry in a document's length unit: one physical
/// length (a nanometre), held in metres in a metric document and in feet in an imperial one.
class TessEpsCntrl {
public:
  static constexpr double kTessEpsMetres = 1e-9;
  static constexpr double kMetresPerFoot = 0.3048;

  /// `unitsType`: 0 metric, 1 imperial.
  explicit TessEpsCntrl(int32_t unitsType)
      : m_tessEps(unitsType == 1 ? kTessEpsMetres / kMetresPerFoot : kTessEpsMetres) {}
  double getTessEps() const { return m_tessEps; }

private:
  double m_tessEps;
};

class Geometry : public GGroup {
  DECLARE_SERIAL(Geometry)
public:
  explicit Geometry(double tessEps = TessEpsCntrl::kTessEpsMetres) : m_tessEps(tessEps) {}
  explicit Geometry(const TessEpsCntrl& control) : m_tessEps(control.getTessEps()) {}
  ~Geometry() override;

  /// The tolerance within which the geometry's tessellation and its loop tests work.
  double getTessEps() const { return m_tessEps; }

  /// The generator credited with what is added while it is set (none outside a step).
  GeomGenerator* getCurrentGenerator() const { return m_pCurGenerator; }
  void setCurrentGenerator(GeomGenerator* generator) { m_pCurGenerator = generator; }

  /// Adds a node made by the current generator (which must be set) under its history: the
  /// generator's tag for the history goes on the node. An edge is linked to its faces.
  Face* addFace(Owner<Face> face, const FaceHist& hist);
  GEdge* addEdge(Owner<GEdge> edge, const EdgeHist& hist);
  GCurve* addCurve(Owner<GCurve> curve, const CurveHist& hist);
  /// A flat face on `plane` bounded by `loops` (the first the outer one), added under
  /// `hist`; `index` is the maker's own number of the face.
  LoopFace* addFace(std::vector<CurveLoop> loops, const Plane& plane, const FaceHist& hist,
                    int32_t index);
  /// The face swept by `curve` along `extrusion`, added under `hist`.
  ExtrudedFace* addExtrudedFace(Owner<GCurve> curve, const Vec3& extrusion, const FaceHist& hist);

  /// Takes a loop of the geometry's edges; answers it.
  EdgeLoop* addLoop(Owner<EdgeLoop> loop);
  int getLoopCount() const { return static_cast<int>(m_loops.size()); }
  bool holdsLoop(const EdgeLoop* loop) const;
  /// Deletes the loop and the loops associated with it, clears `loop` and appends every
  /// deleted loop to `removed` (when given), so that callers holding other pointers to them
  /// can drop them. A loop the geometry does not hold only clears the pointer.
  void removeLoopAndAssocLoops(EdgeLoop*& loop, Arr<EdgeLoop*>* removed = nullptr);

  /// Deletes the faces that the current generator made and that enclose no area, with the
  /// loops on them; the edges forget them. Answers how many went.
  int removeDegenFacesMadeByCurGenerator();

  /// Whether no two sub-nodes carry the same tag (untagged nodes aside).
  bool isValid() const;

  /// One line naming the geometry and how many nodes it holds.
  virtual void dump(ADumpContext& ctx) const;

private:
  void relinkEdges();
  void postRead(uint32_t version);

  double m_tessEps = TessEpsCntrl::kTessEpsMetres;
  GeomGenerator* m_pCurGenerator = nullptr;
  std::vector<std::unique_ptr<EdgeLoop>> m_loops;
};
