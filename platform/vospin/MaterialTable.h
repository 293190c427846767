/// \file MaterialTable.h
/// A document's render styles, each under its MaterialId, in the order they were added;
/// category styles and parameters refer to them by id.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/Arr.h"
#include "tarnel/Err.h"
#include "vospin/MaterialData.h"
#include "vospin/StyleIds.h"

class AUnits;
class IdentifierSource;

/// Supplies a default render style the table lacks: true and `data` filled when it knows
/// `id`, false otherwise.
using FindDefMaterialFnc = bool (*)(const AUnits* units, MaterialId id, MaterialData* data);

class MaterialTable : public AObject {
  DECLARE_SERIAL(MaterialTable)
public:
  /// `ids` hands out the ids of styles added without one; it is not stored.
  explicit MaterialTable(IdentifierSource* ids = nullptr) : m_pIdSource(ids) {}

  void setIdentifierSource(IdentifierSource* ids) { m_pIdSource = ids; }

  /// Adds a copy of `data` under `wanted`, or under a new id when `wanted` is -1; the
  /// copy's own id becomes the id it is held under. The results are those of
  /// ColorTable::addColorData: ErrSuccess, ErrEmptyName (34), ErrDuplicate (13, the id is
  /// taken), ErrNameInUse (35, `*id` is the holder of the name) and ErrFailure (1, a new id
  /// without an identifier source). `id` may be null.
  Err addMaterialData(const MaterialData& data, MaterialId wanted, MaterialId* id = nullptr);

  int size() const { return m_materials.size(); }
  void clear() { m_materials.clear(); }
  bool contains(MaterialId id) const { return indexOf(id) >= 0; }

  /// The render style of `id`, its own id set. A built-in id (below -1) that the table
  /// lacks is asked of the find-default function; the answer is handed out but not added.
  bool getMaterialData(MaterialId id, MaterialData* data) const;
  /// The name of `id` by the same rules; false and `name` unchanged when unknown.
  bool getName(MaterialId id, AString* name) const;
  /// The id of the style with `name` (compared without regard to case), or -1.
  MaterialId getIdx(const AString& name) const;
  /// The names of all styles, in the table's order.
  Arr<AString> getAllMaterials() const;
  Arr<MaterialId> getIds() const;

  /// Installs the function that supplies built-in render styles, with the units handed to
  /// it (both may be null). Not stored.
  void setFindDefDataFnc(FindDefMaterialFnc fnc, const AUnits* units = nullptr) {
    m_findDefData = fnc;
    m_pUnits = units;
  }
  FindDefMaterialFnc getFindDefDataFnc() const { return m_findDefData; }
  /// Asks the find-default function for `id`; the style's id is set to `id`.
  bool findDefData(MaterialId id, MaterialData* data) const;

  /// Takes the other table's styles and find-default function; the identifier source
  /// stays this table's.
  void assign(const MaterialTable& other);

private:
  int indexOf(MaterialId id) const;
  int indexOfName(const AString& name) const;

  Arr<MaterialData> m_materials;
  IdentifierSource* m_pIdSource = nullptr;
  FindDefMaterialFnc m_findDefData = nullptr;
  const AUnits* m_pUnits = nullptr;
};
