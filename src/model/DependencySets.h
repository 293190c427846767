/// \file DependencySets.h
/// An element's dependency groups for deletion: each group names members with weights, and
/// the element must be deleted once the deleted members' weights reach the group's need.
#pragma once

#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/QelMap.h"

#include <cstdint>

struct DependencyGroup {
  int32_t m_requiredWeight = 0;
  qel::Map<ElementId, int32_t> m_memberWeights;

  /// Whether the members among `deleted` weigh at least the required weight.
  template <class IsDeleted> bool isSatisfied(IsDeleted&& deleted) const {
    int32_t sum = 0;
    for (const auto& [member, weight] : m_memberWeights)
      if (deleted(member)) sum += weight;
    return sum >= m_requiredWeight;
  }
};

class DependencySets {
public:
  Arr<DependencyGroup> m_groups;
};
