/// \file ColorTable.h
/// A document's named colours, each under its ColorId, in the order they were added;
/// categories, types and parameters refer to them by id.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/Arr.h"
#include "tarnel/Err.h"
#include "vospin/ColorData.h"
#include "vospin/StyleIds.h"

class AUnits;
class IdentifierSource;

/// Supplies the data of a default colour the table lacks: true and `data` filled when it
/// knows `id`, false otherwise.
using FindDefColorFnc = bool (*)(const AUnits* units, ColorId id, ColorData* data);

/// One entry of the table as it is stored.
class ColorEntry {
  DECLARE_VALUE_CLASS(ColorEntry)
public:
  ColorEntry() = default;
  ColorEntry(ColorId id, const ColorData& data) : m_id(id), m_data(data) {}

  ColorId m_id;
  ColorData m_data;
};

class ColorTable : public AObject {
  DECLARE_SERIAL(ColorTable)
public:
  /// `ids` hands out the ids of colours added without one; it is not stored.
  explicit ColorTable(IdentifierSource* ids = nullptr) : m_pIdSource(ids) {}

  void setIdentifierSource(IdentifierSource* ids) { m_pIdSource = ids; }

  /// Adds `data` under `wanted`, or under a new id from the identifier source when
  /// `wanted` is -1. Results:
  /// - ErrSuccess: added; `*id` is the id it is held under;
  /// - ErrEmptyName (34): the name is empty; `*id` is -1;
  /// - ErrDuplicate (13): the table holds `wanted` already, and keeps what it held; `*id`
  ///   is `wanted`;
  /// - ErrNameInUse (35): another colour has the name (compared without regard to case);
  ///   `*id` is that colour's id, so that a caller adding the same colour again finds it;
  /// - ErrFailure (1): a new id was asked for, but the table has no identifier source.
  /// `id` may be null.
  Err addColorData(const ColorData& data, ColorId wanted, ColorId* id = nullptr);

  int size() const { return m_entries.size(); }
  /// Removes every colour.
  void clear() { m_entries.clear(); }
  /// Whether the table itself holds `id` (defaults the find-default function could supply
  /// do not count).
  bool contains(ColorId id) const { return indexOf(id) >= 0; }

  /// The data of `id`. A built-in id (below -1) that the table lacks is asked of the
  /// find-default function; the answer is handed out but not added. False when neither
  /// knows the id.
  bool getColorData(ColorId id, ColorData* data) const;
  /// The name of `id` by the same rules; false and `name` unchanged when unknown.
  bool getColorName(ColorId id, AString* name) const;
  /// The id of the colour with `name` (compared without regard to case), or -1.
  ColorId getColorIdx(const AString& name) const;
  /// The names of all colours, in the table's order.
  Arr<AString> getAllColors() const;
  /// The ids of all colours, in the table's order.
  Arr<ColorId> getIds() const;
  /// The colour things are drawn in when their style names none: the black of new
  /// projects (-49), whether or not this table holds it.
  ColorId getDefColorIdx() const { return ColorId(-49); }

  /// Installs the function that supplies the defaults of built-in ids (null for none),
  /// with the units handed to it. Neither is stored: the document installs them again
  /// after reading.
  void setFindDefDataFnc(FindDefColorFnc fnc, const AUnits* units = nullptr) {
    m_findDefData = fnc;
    m_pUnits = units;
  }
  FindDefColorFnc getFindDefDataFnc() const { return m_findDefData; }
  /// Asks the find-default function for `id`; false without one.
  bool findDefData(ColorId id, ColorData* data) const;

  /// Takes the other table's colours and find-default function; the identifier source
  /// stays this table's.
  void assign(const ColorTable& other);

private:
  int indexOf(ColorId id) const;
  int indexOfName(const AString& name) const;

  Arr<ColorEntry> m_entries;
  IdentifierSource* m_pIdSource = nullptr;
  FindDefColorFnc m_findDefData = nullptr;
  const AUnits* m_pUnits = nullptr;
};
