/// \file GEdge.h
/// An edge of generated geometry as a graphics node: the polyline of its points, the two
/// faces it bounds (either may be missing) and a flag word; and the placement of a symbol's
/// graphics by an instance.
#pragma once

#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Trf.h"
#include "vospin/GNode.h"
#include "vospin/GPoint.h"

#include <cstdint>

class GEdge : public GNode {
  DECLARE_SERIAL(GEdge)
public:
  /// Bit 0 of the flag word: the edge runs against the sense of its first face.
  static constexpr uint32_t kReversedFlag = 1u << 0;
  /// Bits 5 to 8: how the edge shows (0 not yet decided).
  static constexpr int kVisibilityShift = 5;
  static constexpr uint32_t kVisibilityMask = 0xFu << kVisibilityShift;

  GEdge() = default;
  explicit GEdge(const Arr<GPoint>& points) : m_points(points) {}

  const Arr<GPoint>& getPoints() const { return m_points; }
  void setPoints(const Arr<GPoint>& points) { m_points = points; }
  /// The points as the face on `side` runs along the edge: side 1 (the second face) sees
  /// them in reverse order; side 0 and -1 in their own order.
  Arr<GPoint> getPointsOnSide(int side) const;

  /// Face 0 or 1 (not owned; null when the edge bounds no face there).
  GNode* getFace(int i) const { return i == 0 ? m_pFace0 : m_pFace1; }
  void setFaces(GNode* first, GNode* second) {
    m_pFace0 = first;
    m_pFace1 = second;
  }
  /// 0 when the node is the edge's first face, 1 when it is the second, -1 otherwise.
  int sideOfFace(const GNode* face) const;

  uint32_t getFlags() const { return m_flags; }
  void setFlags(uint32_t flags) { m_flags = flags; }
  bool isReversed() const { return (m_flags & kReversedFlag) != 0; }
  int getVisibilityType() const { return int((m_flags & kVisibilityMask) >> kVisibilityShift); }
  void setVisibilityType(int type) {
    m_flags =
        (m_flags & ~kVisibilityMask) | ((uint32_t(type) << kVisibilityShift) & kVisibilityMask);
  }

  void addToBox(Outline& box) const override;

private:
  Arr<GPoint> m_points;
  GNode* m_pFace0 = nullptr;
  GNode* m_pFace1 = nullptr;
  uint32_t m_flags = 0;
};
