/// \file MaterialTable.h
/// A document's render styles, each under its MaterialId, in the order they were added;
/// category styles and parameters refer to them by id.
#pragma once

#include "vospin/MaterialData.h"
#include "vospin/StyleIds.h"
#include "vospin/StyleTable.h"

/// Supplies a default render style the table lacks: true and `data` filled when it knows
/// `id`, false otherwise.
using FindDefMaterialFnc = StyleTable<SelfIdentifiedEntries<MaterialData, MaterialId>>::FindDefFnc;

class MaterialTable : public StyleTable<SelfIdentifiedEntries<MaterialData, MaterialId>> {
  DECLARE_SERIAL(MaterialTable)
public:
  /// `ids` hands out the ids of styles added without one; it is not stored.
  explicit MaterialTable(IdentifierSource* ids = nullptr) : StyleTable(ids) {}

  /// Adds a copy of `data` under `wanted` (-1 for a new id); the copy's own id becomes the
  /// id it is held under, whatever `data` carried. The results are those of
  /// StyleTable::addEntry: ErrSuccess, ErrEmptyName (34), ErrDuplicate (13), ErrNameInUse
  /// (35, `*id` is the holder of the name) and ErrFailure (1). `id` may be null.
  Err addMaterialData(const MaterialData& data, MaterialId wanted, MaterialId* id = nullptr) {
    return addEntry(data, wanted, id);
  }
  /// The entry of `id`, its own id set; a built-in id the table lacks is asked of the
  /// find-default function.
  bool getMaterialData(MaterialId id, MaterialData* data) const { return getData(id, data); }
  /// The id of the entry with `name` (compared without regard to case), or -1.
  MaterialId getIdx(const AString& name) const { return idOfName(name); }
  /// The names of all styles, in the table's order.
  Arr<AString> getAllMaterials() const { return allNames(); }

  /// Takes the other table's styles and find-default function; the identifier source
  /// stays this table's.
  void assign(const MaterialTable& other) { assignFrom(other); }
};
