/// \file CurveLoop.h
/// A closed chain of curves bounding a flat face, as it is built: curves appended one after
/// the other, each turned to run on from where the chain ends.
#pragma once

#include "tarnel/OwnerArr.h"
#include "tarnel/VecMath.h"
#include "vospin/GCurve.h"

#include <vector>

class CurveLoop {
public:
  CurveLoop() = default;
  CurveLoop(CurveLoop&&) = default;
  CurveLoop& operator=(CurveLoop&&) = default;

  bool isEmpty() const { return m_curves.size() == 0; }
  int getCurveCount() const { return m_curves.size(); }
  const GCurve* getCurve(int i) const { return m_curves[i]; }
  /// Appends `curve`; a curve whose end lies nearer the chain's end than its start does is
  /// flipped first, so that the chain runs on.
  void append(Owner<GCurve> curve);
  /// The start of the first curve and the end of the last (the origin when empty).
  Vec3 getStartPoint() const;
  Vec3 getEndPoint() const;

  /// Points along the loop, `perCurve` for each curve (its start and points inside; the
  /// next curve's start closes it).
  std::vector<Vec3> tessellate(int perCurve = 16) const;
  /// Newell's area vector of the tessellated loop: along its normal, twice its area long.
  Vec3 areaVector() const;
  /// Reverses the loop's sense: the curves in the other order, each flipped.
  void reverse();
  /// Turns the loop counter-clockwise about `normal`; answers whether it was reversed.
  bool orientCounterClockwise(const Vec3& normal);

  /// Hands the curves over; the loop is empty after.
  OwnerArr<GCurve> takeCurves();

private:
  OwnerArr<GCurve> m_curves;
};
