/// \file GFilter.h
/// A group whose nodes show only in some views: those of the accepted view types, and, when
/// it asks for one, those whose direction matches its own.
#pragma once

#include "tarnel/Arr.h"
#include "tarnel/VecMath.h"
#include "vospin/GNode.h"
#include "vospin/GPoint.h"

#include <cstdint>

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
  /// Exports the nodes when the exporter's view type and projection direction are good.
  void exportTo(const Exporter& exporter) const override;

private:
  Arr<int32_t> m_viewTypes;
  GPoint m_direction;
  bool m_hasDirection = false;
};
