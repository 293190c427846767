/// \file ColorTable.h
/// A document's named colours, each under its ColorId, in the order they were added;
/// categories, types and parameters refer to them by id.
#pragma once

#include "vospin/ColorData.h"
#include "vospin/StyleIds.h"
#include "vospin/StyleTable.h"

/// One entry of the table as it is stored.
class ColorEntry {
  DECLARE_VALUE_CLASS(ColorEntry)
public:
  ColorEntry() = default;
  ColorEntry(ColorId id, const ColorData& data) : m_id(id), m_data(data) {}

  ColorId m_id;
  ColorData m_data;
};

/// A colour's data does not carry its id: the entry pairs them.
struct ColorEntries {
  using Entry = ColorEntry;
  using Id = ColorId;
  using Data = ColorData;
  static Id idOf(const Entry& e) { return e.m_id; }
  static const Data& dataOf(const Entry& e) { return e.m_data; }
  static Entry make(const Data& data, Id id) { return Entry(id, data); }
  static void stamp(Data&, Id) {}
};

/// Supplies the data of a default colour the table lacks: true and `data` filled when it
/// knows `id`, false otherwise.
using FindDefColorFnc = StyleTable<ColorEntries>::FindDefFnc;

class ColorTable : public StyleTable<ColorEntries> {
  DECLARE_SERIAL(ColorTable)
public:
  /// `ids` hands out the ids of colours added without one; it is not stored.
  explicit ColorTable(IdentifierSource* ids = nullptr) : StyleTable(ids) {}

  /// Adds `data` under `wanted` (-1 for a new id), with the results of StyleTable::addEntry:
  /// ErrSuccess, ErrEmptyName (34), ErrDuplicate (13), ErrNameInUse (35, `*id` is the
  /// holder of the name) and ErrFailure (1). `id` may be null.
  Err addColorData(const ColorData& data, ColorId wanted, ColorId* id = nullptr) {
    return addEntry(data, wanted, id);
  }
  /// Adds the colour `name` of value `color` under `id` (-1 for a new id); the results of
  /// addColorData.
  Err addColor(const AString& name, uint32_t color, ColorId id) {
    return addColorData(ColorData(name, color), id);
  }
  /// The value of the colour named `name` (without regard to case); 0 (black) when none.
  uint32_t getColorVal(const AString& name) const {
    ColorData data;
    return getColorData(getColorIdx(name), &data) ? data.getColor() : 0u;
  }

  /// The data of `id`; a built-in id the table lacks is asked of the find-default function.
  bool getColorData(ColorId id, ColorData* data) const { return getData(id, data); }
  /// The data the table holds for `id`, to change in place (no setter runs); null when the
  /// table does not hold it.
  ColorData* colorDataInPlace(ColorId id) {
    for (int i = 0; i < m_entries.size(); ++i)
      if (m_entries[i].m_id == id) return &m_entries[i].m_data;
    return nullptr;
  }
  bool getColorName(ColorId id, AString* name) const { return getName(id, name); }
  /// The id of the colour with `name` (compared without regard to case), or -1.
  ColorId getColorIdx(const AString& name) const { return idOfName(name); }
  /// The names of all colours, in the table's order.
  Arr<AString> getAllColors() const { return allNames(); }
  /// The colour things are drawn in when their style names none: the black of new
  /// projects (-49), whether or not this table holds it.
  ColorId getDefColorIdx() const { return ColorId(-49); }

  /// Takes the other table's colours and find-default function; the identifier source
  /// stays this table's.
  void assign(const ColorTable& other) { assignFrom(other); }
};
