/// \file LineStyleTable.h
/// A document's line patterns, each under its LineStyleId, in the order they were added;
/// category styles and parameters refer to them by id.
#pragma once

#include "vospin/LineStyle.h"
#include "vospin/StyleIds.h"
#include "vospin/StyleTable.h"

/// Supplies a default pattern the table lacks, made for the document's units: true and
/// `data` filled when it knows `id`, false otherwise.
using FindDefLineStyleFnc = StyleTable<SelfIdentifiedEntries<LineStyle, LineStyleId>>::FindDefFnc;

class LineStyleTable : public StyleTable<SelfIdentifiedEntries<LineStyle, LineStyleId>> {
  DECLARE_SERIAL(LineStyleTable)
public:
  /// `ids` hands out the ids of styles added without one; it is not stored.
  explicit LineStyleTable(IdentifierSource* ids = nullptr) : StyleTable(ids) {}

  /// Adds a copy of `data` under `wanted` (-1 for a new id); the copy's own id becomes the
  /// id it is held under, whatever `data` carried. The results are those of
  /// StyleTable::addEntry: ErrSuccess, ErrEmptyName (34), ErrDuplicate (13), ErrNameInUse
  /// (35, `*id` is the holder of the name) and ErrFailure (1). `id` may be null.
  Err addLineStyle(const LineStyle& data, LineStyleId wanted, LineStyleId* id = nullptr) {
    return addEntry(data, wanted, id);
  }
  /// The entry of `id`, its own id set; a built-in id the table lacks is asked of the
  /// find-default function.
  bool getLineStyle(LineStyleId id, LineStyle* data) const { return getData(id, data); }
  /// The id of the entry with `name` (compared without regard to case), or -1.
  LineStyleId getIndex(const AString& name) const { return idOfName(name); }
  /// The names of all styles, in the table's order.
  Arr<AString> getAllLineStyles() const { return allNames(); }

  /// Takes the other table's styles and find-default function; the identifier source
  /// stays this table's.
  void assign(const LineStyleTable& other) { assignFrom(other); }
};
