/// \file LoopFace.h
/// A flat face on a plane bounded by closed chains of curves (an outer loop and holes),
/// with the lines of its hatching; and a face swept by one curve along a vector.
#pragma once

#include "kelgar/CurveLoop.h"
#include "kelgar/Face.h"
#include "kelgar/FillPattern.h"
#include "kelgar/Plane.h"
#include "tarnel/OwnerArr.h"
#include "vospin/GPoint.h"

#include <vector>

class LoopFace : public Face {
  DECLARE_SERIAL(LoopFace)
public:
  LoopFace() = default;
  /// Takes the loops' curves; the plane becomes the face's surface.
  LoopFace(std::vector<CurveLoop> loops, const Plane& plane);

  /// The number its maker gave the face.
  int32_t getIndex() const { return m_index; }
  void setIndex(int32_t index) { m_index = index; }
  const Plane* getPlane() const { return dynamic_cast<const Plane*>(getSurface()); }
  int getLoopCount() const { return static_cast<int>(m_loopSizes.size()); }
  /// The curves of loop i, in order.
  std::vector<const GCurve*> getLoopCurves(int i) const;
  /// All boundary curves, loop after loop.
  const OwnerArr<GCurve>& getCurves() const { return m_curves; }

  /// Fills the face with the pattern's lines in the frame `frame` (its x and y vectors span
  /// the lines' plane, its origin is not used), drawn in `colorId`. A pattern without
  /// families (a solid fill) draws no line. False, with no lines, when the spacing is not
  /// a positive finite number or the face would take more than `kMaxHatchLines` lines.
  bool computeHatching(const FillPattern& pattern, const Trf& frame, int32_t colorId);
  static constexpr int kMaxHatchLines = 20000;
  /// The hatching's segments, as start and end point pairs.
  int getHatchLineCount() const { return static_cast<int>(m_hatch.size() / 6); }
  void getHatchLine(int i, Vec3* start, Vec3* end) const;
  int32_t getHatchColorId() const { return m_hatchColorId; }
  const FillPattern& getPattern() const { return m_pattern; }

  bool getPlanarNormal(Vec3* normal) const override;
  /// Whether the outer loop encloses no area (within `tolerance`).
  bool isDegenerate(double tolerance) const override;
  void addToBox(Outline& box) const override;

private:
  void postRead(uint32_t version);

  OwnerArr<GCurve> m_curves;
  std::vector<int32_t> m_loopSizes;
  FillPattern m_pattern;       // not stored: the hatching's lines are
  std::vector<double> m_hatch; // six per segment
  int32_t m_hatchColorId = -1;
  int32_t m_index = -1;
};

class ExtrudedFace : public Face {
  DECLARE_SERIAL(ExtrudedFace)
public:
  ExtrudedFace() = default;
  ExtrudedFace(Owner<GCurve> curve, const Vec3& extrusion)
      : m_pCurve(std::move(curve)), m_extrusion(extrusion) {}

  const GCurve* getCurve() const { return m_pCurve.get(); }
  Vec3 getExtrusion() const { return m_extrusion; }
  /// The swept curve moved along the whole extrusion.
  Owner<GCurve> makeTopCurve() const;
  void addToBox(Outline& box) const override;

private:
  Owner<GCurve> m_pCurve;
  GPoint m_extrusion;
};
