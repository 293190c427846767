/// \file GFilter.h
/// A group whose nodes show only in some views: those of the accepted view types, and, when
/// it asks for one, those whose direction matches its own.
#pragma once

#include "tarnel/Arr.h"
#include "tarnel/VecMath.h"
#include "vospin/GNode.h"
#include "vospin/GPoint.h"

#include <cstdint>
#include <vector>

/// What a condition of a filter looks at (GCType): 1 the view's type, 4 the view's
/// direction.
enum GCType : int32_t { GCT_ViewType = 1, GCT_ViewDirection = 4 };
/// How a condition compares (GCComp). 0, "differs": a view type other than the value; a
/// view direction perpendicular to the given one (the view sees a plane of that normal
/// edge-on). 8, "lines up": the view type equal to the value; a view direction parallel to
/// the given one, either sense (the view sees that plane face on).
enum GCComp : int32_t { GCC_Differs = 0, GCC_LinesUp = 8 };

class GFilter : public GGroup {
  DECLARE_SERIAL(GFilter)
public:
  /// Accepts every view until view types or a direction are set.
  GFilter() = default;

  /// Only views of these types are good; an empty list accepts every type.
  void setViewTypes(Arr<int32_t> types) { m_viewTypes = std::move(types); }
  const Arr<int32_t>& getViewTypes() const { return m_viewTypes; }
  /// Only views whose direction points the same way as `direction` are good (to within
  /// 1e-9 of the unit vectors). A direction too short to have one clears the condition.
  void setDirection(const Vec3& direction);
  void clearDirection() { m_hasDirection = false; }
  bool hasDirection() const { return m_hasDirection; }

  /// Whether the nodes show in a view of `viewType` whose direction (the vertical direction
  /// of its frame, or its looking direction) is `direction`. A view whose direction is not
  /// known (null) is judged by its type alone.
  virtual bool isGoodView(int32_t viewType, const Vec3* direction) const;
  /// Conditions asked by isGoodView after the view types and direction: each must hold.
  /// A direction condition with `negated` holds exactly when its comparison does not.
  /// Conditions serve look-ups of views and are not stored with the filter.
  void addDirCondition(GCType type, GCComp comp, const Vec3& direction, bool negated);
  void addCondition(GCType type, GCComp comp, int32_t value);
  int getConditionCount() const { return static_cast<int>(m_conditions.size()); }

  /// Exports the nodes when the exporter's view type and projection direction are good.
  void exportTo(const Exporter& exporter) const override;

private:
  struct Condition {
    GCType type;
    GCComp comp;
    Vec3 direction;
    int32_t value;
    bool negated;
  };
  static bool holds(const Condition& c, int32_t viewType, const Vec3* direction);

  std::vector<Condition> m_conditions;
  Arr<int32_t> m_viewTypes;
  GPoint m_direction;
  bool m_hasDirection = false;
};
