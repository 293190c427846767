/// \file StyleTable.h
/// The one shape of a document's style tables (colours, line styles, render styles): named
/// entries under ids, kept in the order they were added, with built-in defaults supplied on
/// demand by a function the document installs. Each table names its entry, id and data types
/// in a small traits class and keeps its own stored name for the entries.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/Arr.h"
#include "tarnel/Err.h"
#include "vospin/StyleTableRules.h"

class AUnits;
class IdentifierSource;

/// `Traits` gives the table's types and how an entry carries its id and data:
///   using Entry = ...; using Id = ...; using Data = ...;
///   static Id idOf(const Entry&);
///   static const Data& dataOf(const Entry&);
///   static Entry make(const Data& data, Id id);   // the entry stored for an addition
///   static void stamp(Data& data, Id id);         // a default's data as handed out
template <class Traits> class StyleTable : public AObject {
public:
  using Entry = typename Traits::Entry;
  using Id = typename Traits::Id;
  using Data = typename Traits::Data;
  /// Supplies the data of a built-in id the table lacks: true and `data` filled when it
  /// knows `id`, false otherwise.
  using FindDefFnc = bool (*)(const AUnits* units, Id id, Data* data);

  void setIdentifierSource(IdentifierSource* ids) { m_pIdSource = ids; }

  int size() const { return m_entries.size(); }
  /// Removes every entry.
  void clear() { m_entries.clear(); }
  /// Whether the table itself holds `id` (defaults the find-default function could supply
  /// do not count).
  bool contains(Id id) const { return indexOf(id) >= 0; }

  /// The name of `id`, found as the table's lookup of data finds it; false and `name`
  /// unchanged when unknown.
  bool getName(Id id, AString* name) const {
    Data data;
    if (!getData(id, &data)) return false;
    if (name) *name = data.getName();
    return true;
  }
  /// The ids of all entries, in the table's order.
  Arr<Id> getIds() const {
    Arr<Id> ids;
    ids.reserve(m_entries.size());
    for (const Entry& e : m_entries) ids.append(Traits::idOf(e));
    return ids;
  }

  /// Installs the function that supplies the defaults of built-in ids (null for none), with
  /// the units handed to it. Neither is stored: the document installs them again after
  /// reading.
  void setFindDefDataFnc(FindDefFnc fnc, const AUnits* units = nullptr) {
    m_findDefData = fnc;
    m_pUnits = units;
  }
  FindDefFnc getFindDefDataFnc() const { return m_findDefData; }
  /// Asks the find-default function for `id`; false without one.
  bool findDefData(Id id, Data* data) const {
    if (!m_findDefData) return false;
    Data found;
    if (!m_findDefData(m_pUnits, id, &found)) return false;
    Traits::stamp(found, id);
    if (data) *data = found;
    return true;
  }

protected:
  /// `ids` hands out the ids of entries added without one; it is not stored.
  explicit StyleTable(IdentifierSource* ids) : m_pIdSource(ids) {}

  /// Adds `data` under `wanted`, or under a new id from the identifier source when `wanted`
  /// is -1. Results:
  /// - ErrSuccess: added; `*id` is the id it is held under;
  /// - ErrEmptyName (34): the name is empty; `*id` is -1;
  /// - ErrDuplicate (13): the table holds `wanted` already, and keeps what it held; `*id`
  ///   is `wanted`;
  /// - ErrNameInUse (35): another entry has the name (compared without regard to case);
  ///   `*id` is that entry's id, so that a caller adding the same entry again finds it;
  /// - ErrFailure (1): a new id was asked for, but the table has no identifier source.
  /// `id` may be null.
  Err addEntry(const Data& data, Id wanted, Id* id) {
    int holder = indexOfName(data.getName());
    vospin_detail::Admission a =
        vospin_detail::admitEntry(m_pIdSource, data.getName(), wanted, indexOf(wanted) >= 0,
                                  holder >= 0 ? Traits::idOf(m_entries[holder]) : Id());
    if (a.err == ErrSuccess) m_entries.append(Traits::make(data, a.id));
    if (id) *id = a.id;
    return a.err;
  }

  /// The data of `id`. A built-in id (below -1) that the table lacks is asked of the
  /// find-default function; the answer is handed out but not added. False when neither
  /// knows the id.
  bool getData(Id id, Data* data) const {
    int i = indexOf(id);
    if (i >= 0) {
      if (data) *data = Traits::dataOf(m_entries[i]);
      return true;
    }
    if (!vospin_detail::mayHaveDefault(id)) return false;
    return findDefData(id, data);
  }

  /// The id of the entry named `name` (compared without regard to case), or -1.
  Id idOfName(const AString& name) const {
    int i = indexOfName(name);
    return i >= 0 ? Traits::idOf(m_entries[i]) : Id();
  }

  /// The names of all entries, in the table's order.
  Arr<AString> allNames() const {
    Arr<AString> names;
    names.reserve(m_entries.size());
    for (const Entry& e : m_entries) names.append(Traits::dataOf(e).getName());
    return names;
  }

  /// Takes the other table's entries and find-default function; the identifier source stays
  /// this table's.
  void assignFrom(const StyleTable& other) {
    if (&other == this) return;
    m_entries = other.m_entries;
    m_findDefData = other.m_findDefData;
    m_pUnits = other.m_pUnits;
  }

  /// Stored by each table under its own field name.
  Arr<Entry> m_entries;

private:
  int indexOf(Id id) const {
    if (!id.isValid()) return -1;
    for (int i = 0; i < m_entries.size(); ++i)
      if (Traits::idOf(m_entries[i]) == id) return i;
    return -1;
  }
  int indexOfName(const AString& name) const {
    for (int i = 0; i < m_entries.size(); ++i)
      if (Traits::dataOf(m_entries[i]).getName().compareNoCase(name) == 0) return i;
    return -1;
  }

  IdentifierSource* m_pIdSource = nullptr;
  FindDefFnc m_findDefData = nullptr;
  const AUnits* m_pUnits = nullptr;
};

/// The traits of tables whose entries are their data, carrying their own id.
template <class DataT, class IdT> struct SelfIdentifiedEntries {
  using Entry = DataT;
  using Id = IdT;
  using Data = DataT;
  static Id idOf(const Entry& e) { return e.getId(); }
  static const Data& dataOf(const Entry& e) { return e; }
  static Entry make(const Data& data, Id id) {
    Entry e = data;
    e.setId(id);
    return e;
  }
  static void stamp(Data& data, Id id) { data.setId(id); }
};
