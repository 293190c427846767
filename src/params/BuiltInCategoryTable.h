/// \file BuiltInCategoryTable.h
/// The categories the program itself knows: one process-wide table of records keyed by
/// their fixed negative ids, filled once at start-up and only read afterwards.
#pragma once

#include "tarnel/AString.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Owner.h"
#include "tarnel/QelMap.h"
#include "vospin/Category.h"

/// Entries are ordered by id, the most negative first; every walk below goes in that order.
class BuiltInCategoryTable {
public:
  BuiltInCategoryTable() = default;
  BuiltInCategoryTable(const BuiltInCategoryTable&) = delete;
  BuiltInCategoryTable& operator=(const BuiltInCategoryTable&) = delete;

  /// Stores `category` under `id`. An id already present is a broken invariant
  /// ("duplicate category id"): the table keeps what it held and the offered record goes.
  void add(ElementId id, Owner<Category> category);

  /// The record under `id`, or null.
  const Category* getCategory(ElementId id) const;
  /// Appends the top-level categories of `type`; `skipFlagged` leaves out those not shown
  /// to users.
  void getCategoryIds(CategoryType type, bool skipFlagged, Arr<ElementId>* ids) const;
  /// Appends the subcategories of `parent` (none for a parent of -1).
  void getSubcategoryIds(ElementId parent, bool skipFlagged, Arr<ElementId>* ids) const;
  /// The first top-level category whose name equals `name` without regard to case, or -1.
  ElementId findCategoryByName(const AString& name) const;
  /// The same among the subcategories of `parent` (none for a parent of -1).
  ElementId findSubcategoryByName(ElementId parent, const AString& name) const;

  int size() const { return m_entries.size(); }

private:
  qel::Map<ElementId, Owner<Category>> m_entries;
};

/// The one table of the process, made empty on first call and filled by
/// initBuiltInCategoryTable at start-up.
BuiltInCategoryTable* getBuiltInCategoryTable();
