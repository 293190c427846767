/// \file Picker.h
/// Picking graphics: the picker (a ray with a tolerance, or an area), the raw hits it
/// collects (GPick) and the filter a caller uses to refuse elements and picks.
#pragma once

#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Outline.h"
#include "tarnel/QelSet.h"
#include "tarnel/VecMath.h"

#include <cstdint>
#include <optional>

class ADocument;
class Element;
class Pick;

/// Mode flags of a picker.
namespace PickFlags {
inline constexpr uint32_t kEdges = 0x1;         ///< pick edges and curves
inline constexpr uint32_t kWholeElements = 0x4; ///< picks name whole elements
inline constexpr uint32_t kWithPoint = 0x20;    ///< picks carry their picked point
} // namespace PickFlags

/// Kinds of graphics a picker targets, as bit sets: curves (edges and lines), other leaf
/// graphics (grips, points, solids), and references, which take curves as well.
namespace GTarget {
inline constexpr uint32_t kCurves = 0x1;
inline constexpr uint32_t kGraphics = 0x2;
inline constexpr uint32_t kReferences = 0x4;
} // namespace GTarget

/// The graphics library's two hit flags: the ray passes through the node itself rather
/// than within the tolerance beside it; the node is hidden (a hidden reference).
namespace GPickHitFlags {
inline constexpr uint32_t kOnNode = 0x1;
inline constexpr uint32_t kHidden = 0x2;
} // namespace GPickHitFlags

/// One raw hit: the element, the tags that lead to the node hit, where along the ray and
/// at which point, and what kind of graphics it was.
class GPick {
public:
  /// Whether the hit is of one of the target kinds.
  bool isInTargetSet(uint32_t kinds) const { return (m_targetKinds & kinds) != 0; }
  /// The hit lies at a special point of its curve (an end).
  bool isSpecPointPick() const { return m_specPoint; }
  bool isControl() const { return m_onControl; }
  bool hasHitFlag(uint32_t flag) const { return (m_hitFlags & flag) != 0; }

  uint32_t m_targetKinds = 0;
  uint32_t m_hitFlags = 0;
  bool m_specPoint = false;
  /// The leaf node is an edge (a curve).
  bool m_leafIsEdge = false;
  /// The leaf node is marked for browsing (a control that opens what it shows).
  bool m_browse = false;
  /// Distance of the hit from the ray.
  double m_distance = 0.0;
  ElementId m_elementId;
  Arr<int> m_tags;
  double m_param = 0.0;
  Vec3 m_point{};
  int32_t m_objectType = 0;
  bool m_onControl = false;
  /// The command of the control the hit lies on (0 for other graphics).
  int32_t m_controlCommand = 0;
  bool m_priority = false;
  bool m_wholeElement = false;
};

class Picker {
public:
  /// A point pick: the ray through `point` along `direction` (towards the viewer), with
  /// `tolerance` in model units.
  Picker(const Vec3& point, const Vec3& direction, double tolerance);
  /// An area pick: graphics whose box lies in `area` (or meets it when `crossing`).
  Picker(const Outline& area, const Vec3& direction, bool crossing);

  bool isAreaPick() const { return m_area; }
  bool isCrossing() const { return m_crossing; }
  Vec3 getPoint() const { return m_point; }
  Vec3 getDirection() const { return m_direction; }
  double getTolerance() const { return m_tolerance; }
  /// The area of an area pick (empty for a point pick).
  const Outline& getAreaBox() const;

  uint32_t getFlags() const { return m_flags; }
  void setFlags(uint32_t flags) { m_flags = flags; }
  int32_t getTarget() const { return m_target; }
  void setTarget(int32_t target) { m_target = target; }
  int32_t getFilterValue() const { return m_filterValue; }
  void setFilterValue(int32_t value) { m_filterValue = value; }
  /// Set by the caller before each element; the hits of that element may read it.
  bool getPerElementFlag() const { return m_perElement; }
  void setPerElementFlag(bool on) { m_perElement = on; }

  /// The categories left out, copied.
  void setExcludedCategories(const qel::Set<ElementId>& categories) {
    m_excluded = categories;
    m_lentExcluded = nullptr;
  }
  /// The same without a copy, for the caller's scope: the picker answers with `categories`
  /// until the loan ends (null), and the caller ends it before the set can go.
  void lendExcludedCategories(const qel::Set<ElementId>* categories) {
    m_lentExcluded = categories;
  }
  const qel::Set<ElementId>& getExcludedCategories() const {
    return m_lentExcluded ? *m_lentExcluded : m_excluded;
  }

  /// The order of two hits of one ray by their geometry: negative when `a` comes first.
  /// The hit nearer the ray comes first, then the one nearer the viewer; hits that differ
  /// by no more than 1e-9 in both compare equal.
  static int compareGeometrically(const GPick& a, const GPick& b);

  /// The point of the last hit that the picker reported.
  Vec3 getPickedPoint() const { return m_picked; }
  void setPickedPoint(const Vec3& p) { m_picked = p; }

private:
  bool m_area = false;
  bool m_crossing = false;
  Vec3 m_point{};
  Vec3 m_direction{0, 0, 1};
  double m_tolerance = 0.0;
  // Only an area pick makes its box: a point pick, made on every mouse move, allocates nothing.
  std::optional<Outline> m_areaBox;
  uint32_t m_flags = 0;
  int32_t m_target = 0;
  int32_t m_filterValue = 0;
  bool m_perElement = false;
  qel::Set<ElementId> m_excluded;
  const qel::Set<ElementId>* m_lentExcluded = nullptr;
  Vec3 m_picked{};
};

/// What a caller lets through: elements first, then each pick made of a hit.
class PickFilter {
public:
  virtual ~PickFilter() = default;
  virtual bool allowElement(const Element* element) const;
  virtual bool allowPick(const ADocument* doc, const Pick& pick, const Vec3& pickedPoint,
                         int32_t filterValue) const;
};
