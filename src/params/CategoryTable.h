/// \file CategoryTable.h
/// The document's category table: the program's implementation of the graphics library's
/// category table over the document, where user categories and all styles are elements.
#pragma once

#include "tarnel/Owner.h"
#include "vospin/CategoryTableInterface.h"
#include "vospin/ObjectStyles.h"

class ADocument;
class CategoryTracking;

/// The table stores nothing but its document: built-in categories come from the
/// process-wide table, user categories (CategoryElem) and every category's style
/// (GStyleElem) are elements of the document, listed by its category tracking record.
/// Adding, changing and removing categories are element operations, undone with the
/// transaction they ran in. Look-ups never change the document: without a tracking record
/// they know the built-in categories only.
class CategoryTable : public CategoryTableInterface {
  DECLARE_SERIAL(CategoryTable)
public:
  /// For reading: no document.
  CategoryTable() = default;
  explicit CategoryTable(ADocument* doc) : m_pADoc(doc) {}
  ~CategoryTable() override;

  /// Takes the other table's document, and nothing else: the categories live in the
  /// document. The other must be a CategoryTable.
  void assign(const CategoryTableInterface& other) override;
  ADocument* getADocument() const override { return m_pADoc; }
  const Category* getCategory(ElementId id) const override;
  Category* getCategoryForWrite(ElementId id) const override;
  const GStyle* getGStyle(ElementId id) const override;
  GStyle* getGStyleForWrite(ElementId id) const override;
  /// One process-wide style: pen 1, the default colour, no line style, no material.
  const GStyle* getDefGStyle() const override;
  /// Exactly the negative ids.
  bool isBuiltIn(ElementId id) const override { return id.asInt() < 0; }
  ElementId addCategory(Owner<Category> category, Owner<GStyle> style, ObjectStyleId oldStyle,
                        ElementId id) override;
  ElementId addCategory(Owner<Category> category, Owner<GStyle> style, ElementId id) override;
  void addBuiltInCategory(ObjectStyleId oldStyle, ElementId id, Owner<GStyle> style) const override;
  void addBuiltInCategory(ElementId id, Owner<GStyle> style) const override;
  void removeCategory(ElementId id) const override;
  void removeBuiltInCategory(ElementId id) const override;
  ElementId findCategoryByName(const AString& name) override;
  ElementId findSubcategoryByName(ElementId parent, const AString& name) override;
  void getCategoryIds(CategoryType type, bool skipFlagged, Arr<ElementId>* ids) const override;
  void getSubcategoryIds(ElementId parent, bool skipFlagged, Arr<ElementId>* ids) const override;
  /// Keeps a copy of an older document's object styles until they are upgraded.
  void setOldObjectStyles(const ObjectStyles* old) override;
  void upgradeOldObjectStyles() override;

  const ObjectStyles* getOldObjectStyles() const { return m_pOldObjectStyles.get(); }

private:
  /// The id of the category's style element, or -1.
  ElementId getGStyleId(ElementId category) const;
  /// The document's tracking record, or null (reads never make one).
  const CategoryTracking* tracking() const;
  /// The record for additions: made, with what the document holds, when missing.
  CategoryTracking* trackingForAddition() const;
  /// Sorts `found` by name and appends it to `ids`.
  void appendByName(Arr<ElementId>& found, Arr<ElementId>* ids) const;

  ADocument* m_pADoc = nullptr;
  Owner<ObjectStyles> m_pOldObjectStyles;
};
