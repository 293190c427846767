/// \file CategoryElem.h
/// The two kinds of element behind the document's category table: a user category (or
/// subcategory) with its record, and the graphic style of one category, built-in or user.
#pragma once

#include "model/Element.h"
#include "tarnel/Owner.h"
#include "vospin/Category.h"
#include "vospin/GStyle.h"

/// A user category; its id is the category id. Deleting it deletes its user subcategories
/// and the styles of all of them.
class CategoryElem : public Element {
  DECLARE_SERIAL(CategoryElem)
public:
  /// For reading: no record.
  CategoryElem() = default;
  /// Takes `category` over.
  CategoryElem(const ControlledDocAccess& access, Owner<Category> category);
  ~CategoryElem() override;

  const Category* getCategory() const { return m_pCategory.get(); }
  /// Records the element for undo, then hands the record out for change.
  Category* getCategoryForWrite();

  /// A category has no geometry.
  void move(const double* const vector, Arr<Atom>* atoms) override;
  /// A subcategory goes with its user parent.
  void addDeletionParents(qel::Set<ElementId>* parents, DependencySets* dependencySets,
                          qel::Set<ElementId>* referenced) override;
  void dump(ADumpContext& ctx, bool full) const override;

private:
  /// A stored category must have its record, of a known kind.
  void postRead(uint32_t storedVersion);

  Owner<Category> m_pCategory;
};

/// The graphic style of the category `getCategoryForStyle()`. A user category's style goes
/// with the category; a built-in category's only when its style is removed.
class GStyleElem : public Element {
  DECLARE_SERIAL(GStyleElem)
public:
  /// For reading: no style, category -1.
  GStyleElem() = default;
  /// Takes `style` over.
  GStyleElem(const ControlledDocAccess& access, ElementId category, Owner<GStyle> style);
  ~GStyleElem() override;

  const GStyle* getGStyle() const { return m_pGStyle.get(); }
  /// Records the element for undo, then hands the style out for change.
  GStyle* getGStyleForWrite();
  ElementId getCategoryForStyle() const { return m_categoryId; }

  void move(const double* const vector, Arr<Atom>* atoms) override;
  void addDeletionParents(qel::Set<ElementId>* parents, DependencySets* dependencySets,
                          qel::Set<ElementId>* referenced) override;
  void dump(ADumpContext& ctx, bool full) const override;

private:
  /// A stored style must have its values and name a category.
  void postRead(uint32_t storedVersion);

  Owner<GStyle> m_pGStyle;
  ElementId m_categoryId;
};
