/// \file CategoryTracking.h
/// Category tracking (record type 28): the ids of the document's user category elements and
/// of its style elements, which the category table consults.
#pragma once

#include "model/AppInfo.h"
#include "tarnel/AString.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/QelSet.h"
#include "vospin/Category.h"

#include <memory>
#include <utility>
#include <vector>

class CategoryElem;
class GStyleElem;

class CategoryTracking : public AppInfo {
  DECLARE_SERIAL(CategoryTracking)
public:
  /// A record for `doc` holds, from the start, every category and style element the
  /// document already has: a record made after them would otherwise never see them.
  explicit CategoryTracking(ADocument* doc = nullptr);
  ~CategoryTracking() override;

  AppInfoType getInfoType() const override { return AIT_CategoryTracking; }
  /// Drops the ids this document loses, then adds the other's that come over, renumbered.
  void mergeIntoSelf(const qel::Set<ElementId>& removedHere, const AppInfo* other,
                     const qel::Set<ElementId>& notTaken,
                     const qel::Map<Identifier, Identifier>& idMap) override;

  const qel::Set<ElementId>& getCategoryIds() const { return m_categoryIds; }
  const qel::Set<ElementId>& getStyleIds() const { return m_styleIds; }

  /// The first style element (in ascending id order) of `category`, or -1; from an index
  /// by category, so that listing every category's style stays linear.
  ElementId getStyleId(ElementId category) const;
  /// Appends the user top-level categories of `type`; `skipFlagged` leaves out those not
  /// shown to users.
  void getCategoryIds(CategoryType type, bool skipFlagged, Arr<ElementId>* ids) const;
  /// The same ordered by name (without regard to case, then with it, then by id), each
  /// with its name; the names stay valid until the next change of a category.
  void getCategoriesByName(CategoryType type, bool skipFlagged,
                           std::vector<std::pair<const AString*, ElementId>>* out) const;
  /// Appends the user subcategories of `parent` (none for -1).
  void getSubcategoryIds(ElementId parent, bool skipFlagged, Arr<ElementId>* ids) const;
  /// The user top-level category of that name (without regard to case) with the smallest
  /// id, or -1.
  ElementId findCategoryByName(const AString& name) const;
  ElementId findSubcategoryByName(ElementId parent, const AString& name) const;

  /// After reading: binds the record to `doc` and refuses (Archive::Exception) sets that
  /// name anything but the document's category and style elements, which every look-up
  /// relies on.
  void checkStoredIds(ADocument& doc);

protected:
  /// Deleted ids leave both sets.
  Err onElementDeletion(const Arr<ElementId>& deleted, ADocument* doc) override;
  /// A new category or style element joins its set; other elements change nothing.
  Err onElementAddition(ElementId id, ADocument* doc) override;
  Err onElementSetTransient(ElementId id, ADocument* doc) override;
  /// A category handed out for change, or put back by undo, is read again by the next
  /// look-up by name.
  void onElementChanging(ElementId id) override;
  void dropRunTimeIndexes() override;

private:
  /// The user categories by name, made by the first look-up and kept from then on.
  struct NameIndex;
  const NameIndex& nameIndex() const;
  /// The style elements of each category, made by the first look-up of a style.
  struct StyleIndex;
  StyleIndex& styleIndex() const;

  /// A tracked id must name an element of its kind (a broken invariant otherwise).
  const Category& categoryOf(ElementId id) const;
  const GStyleElem& styleElemOf(ElementId id) const;

  qel::Set<ElementId> m_categoryIds;
  qel::Set<ElementId> m_styleIds;
  ADocument* m_pADoc = nullptr;
  // Run time only, never stored: a copy of the record starts without it.
  mutable std::unique_ptr<NameIndex> m_pNameIndex;
  mutable std::unique_ptr<StyleIndex> m_pStyleIndex;
  // Categories whose record may have changed since the index read them.
  mutable std::vector<ElementId> m_changedCategories;
};
