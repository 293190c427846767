/// \file CategoryTableInterface.h
/// The abstract category table of a document's style settings: which categories exist, their
/// records and graphic styles. The program implements it over its own elements.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/AString.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Owner.h"
#include "vospin/Category.h"
#include "vospin/GStyle.h"
#include "vospin/ObjectStyleId.h"

class ADocument;
class ObjectStyles;

/// The operations are listed in the order of the table's virtual slots. Ids of categories
/// are passed by value; operations that take a Category or GStyle take it over.
class CategoryTableInterface : public AObject {
  DECLARE_SERIAL(CategoryTableInterface)
public:
  /// Takes over what the other table answers from (it must be of the same kind).
  virtual void assign(const CategoryTableInterface& other) = 0;
  virtual ADocument* getADocument() const = 0;
  /// The record of a category, or null.
  virtual const Category* getCategory(ElementId id) const = 0;
  /// The record of a user category for change, or null.
  virtual Category* getCategoryForWrite(ElementId id) const = 0;
  /// The graphic style of a category, or null.
  virtual const GStyle* getGStyle(ElementId id) const = 0;
  virtual GStyle* getGStyleForWrite(ElementId id) const = 0;
  /// The style of things whose category has none.
  virtual const GStyle* getDefGStyle() const = 0;
  /// True exactly for the ids of built-in categories (below 0).
  virtual bool isBuiltIn(ElementId id) const = 0;
  /// Adds a user category with its style under `id` (-1 for a new id) and answers its id;
  /// the upgrade form keys the new elements' histories by the old object style.
  virtual ElementId addCategory(Owner<Category> category, Owner<GStyle> style,
                                ObjectStyleId oldStyle, ElementId id) = 0;
  virtual ElementId addCategory(Owner<Category> category, Owner<GStyle> style, ElementId id) = 0;
  /// Gives built-in category `id` the style; the upgrade form as above.
  virtual void addBuiltInCategory(ObjectStyleId oldStyle, ElementId id,
                                  Owner<GStyle> style) const = 0;
  virtual void addBuiltInCategory(ElementId id, Owner<GStyle> style) const = 0;
  /// Deletes a user category with its subcategories and styles.
  virtual void removeCategory(ElementId id) const = 0;
  /// Deletes the style of a built-in category; its record stays.
  virtual void removeBuiltInCategory(ElementId id) const = 0;
  /// The top-level category of that name (without regard to case), or -1.
  virtual ElementId findCategoryByName(const AString& name) = 0;
  virtual ElementId findSubcategoryByName(ElementId parent, const AString& name) = 0;
  /// Appends the top-level categories of a kind; `skipFlagged` leaves out those not shown
  /// to users (CF_NotShownToUsers).
  virtual void getCategoryIds(CategoryType type, bool skipFlagged, Arr<ElementId>* ids) const = 0;
  virtual void getSubcategoryIds(ElementId parent, bool skipFlagged, Arr<ElementId>* ids) const = 0;
  /// Keeps a copy of an older document's object styles until they are upgraded; `old`
  /// stays with the caller.
  virtual void setOldObjectStyles(const ObjectStyles* old) = 0;
  /// Turns the kept object styles into categories and styles.
  virtual void upgradeOldObjectStyles() = 0;
};
