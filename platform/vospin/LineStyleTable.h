/// \file LineStyleTable.h
/// A document's line patterns, each under its LineStyleId, in the order they were added;
/// category styles and parameters refer to them by id.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/Arr.h"
#include "tarnel/Err.h"
#include "vospin/LineStyle.h"
#include "vospin/StyleIds.h"

class AUnits;
class IdentifierSource;

/// Supplies a default pattern the table lacks, made for the document's units: true and
/// `style` filled when it knows `id`, false otherwise.
using FindDefLineStyleFnc = bool (*)(const AUnits* units, LineStyleId id, LineStyle* style);

class LineStyleTable : public AObject {
  DECLARE_SERIAL(LineStyleTable)
public:
  /// `ids` hands out the ids of styles added without one; it is not stored.
  explicit LineStyleTable(IdentifierSource* ids = nullptr) : m_pIdSource(ids) {}

  void setIdentifierSource(IdentifierSource* ids) { m_pIdSource = ids; }

  /// Adds a copy of `style` under `wanted`, or under a new id when `wanted` is -1; the
  /// copy's own id becomes the id it is held under, whatever `style` carried. The results
  /// are those of ColorTable::addColorData: ErrSuccess, ErrEmptyName (34), ErrDuplicate
  /// (13, the id is taken), ErrNameInUse (35, `*id` is the holder of the name) and
  /// ErrFailure (1, a new id without an identifier source). `id` may be null.
  Err addLineStyle(const LineStyle& style, LineStyleId wanted, LineStyleId* id = nullptr);

  int size() const { return m_styles.size(); }
  void clear() { m_styles.clear(); }
  bool contains(LineStyleId id) const { return indexOf(id) >= 0; }

  /// The style of `id`, its own id set. A built-in id (below -1) that the table lacks is
  /// asked of the find-default function; the answer is handed out but not added.
  bool getLineStyle(LineStyleId id, LineStyle* style) const;
  /// The name of `id` by the same rules; false and `name` unchanged when unknown.
  bool getName(LineStyleId id, AString* name) const;
  /// The id of the style with `name` (compared without regard to case), or -1.
  LineStyleId getIndex(const AString& name) const;
  /// The names of all styles, in the table's order.
  Arr<AString> getAllLineStyles() const;
  Arr<LineStyleId> getIds() const;

  /// Installs the function that supplies built-in patterns and the units it makes them
  /// for (both may be null). Not stored.
  void setFindDefDataFnc(FindDefLineStyleFnc fnc, const AUnits* units) {
    m_findDefData = fnc;
    m_pUnits = units;
  }
  FindDefLineStyleFnc getFindDefDataFnc() const { return m_findDefData; }
  /// Asks the find-default function for `id`; the style's id is set to `id`.
  bool findDefData(LineStyleId id, LineStyle* style) const;

  /// Takes the other table's styles and find-default function; the identifier source
  /// stays this table's.
  void assign(const LineStyleTable& other);

private:
  int indexOf(LineStyleId id) const;
  int indexOfName(const AString& name) const;

  Arr<LineStyle> m_styles;
  IdentifierSource* m_pIdSource = nullptr;
  FindDefLineStyleFnc m_findDefData = nullptr;
  const AUnits* m_pUnits = nullptr;
};
