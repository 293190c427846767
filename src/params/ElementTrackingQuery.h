/// \file ElementTrackingQuery.h
/// What the unique-value rules ask of the document's element tracking record (record type
/// 14): the tracked ids of a category's elements or types.
#pragma once

#include "params/ElemOrSymbol.h"
#include "tarnel/ElementId.h"
#include "tarnel/QelSet.h"

#include <optional>

class ParamDef;
class ParamStorage;

/// The element tracking record answers through this; a record of type 14 that does not is
/// taken as tracking nothing.
class ElementTrackingQuery {
public:
  /// The tracked ids of `category` (its types for EOS_Symbol, its elements otherwise), or
  /// null when the category is not tracked.
  virtual const qel::Set<ElementId>* getElemsOfType(ElementId category,
                                                    ElemOrSymbol kind) const = 0;
  /// Whether a tracked element (or type) of `category` holds `value` for the parameter, as
  /// a walk of `getElemsOfType` reading each one's value would answer; none when the record
  /// keeps no index of the values in use, and the caller walks the set itself.
  virtual std::optional<bool> isValueInUse(ElementId, ElemOrSymbol, const ParamDef&,
                                           const ParamStorage&) const {
    return std::nullopt;
  }

protected:
  ~ElementTrackingQuery() = default;
};
