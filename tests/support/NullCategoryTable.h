/// \file NullCategoryTable.h
/// A category table that holds nothing, for tests of what style settings and conversions ask
/// of a table: every look-up answers nothing, every change is ignored, and the ids below 0
/// are the built-in ones. A test overrides the calls it watches.
#pragma once

#include "vospin/CategoryTableInterface.h"

class NullCategoryTable : public CategoryTableInterface {
public:
  void assign(const CategoryTableInterface&) override {}
  ADocument* getADocument() const override { return nullptr; }
  const Category* getCategory(ElementId) const override { return nullptr; }
  Category* getCategoryForWrite(ElementId) const override { return nullptr; }
  const GStyle* getGStyle(ElementId) const override { return nullptr; }
  GStyle* getGStyleForWrite(ElementId) const override { return nullptr; }
  const GStyle* getDefGStyle() const override { return nullptr; }
  bool isBuiltIn(ElementId id) const override { return id.asInt() < 0; }
  ElementId addCategory(Owner<Category>, Owner<GStyle>, ObjectStyleId, ElementId id) override {
    return id;
  }
  ElementId addCategory(Owner<Category>, Owner<GStyle>, ElementId id) override { return id; }
  void addBuiltInCategory(ObjectStyleId, ElementId, Owner<GStyle>) const override {}
  void addBuiltInCategory(ElementId, Owner<GStyle>) const override {}
  void removeCategory(ElementId) const override {}
  void removeBuiltInCategory(ElementId) const override {}
  ElementId findCategoryByName(const AString&) override { return ElementId(); }
  ElementId findSubcategoryByName(ElementId, const AString&) override { return ElementId(); }
  void getCategoryIds(CategoryType, bool, Arr<ElementId>*) const override {}
  void getSubcategoryIds(ElementId, bool, Arr<ElementId>*) const override {}
  void setOldObjectStyles(const ObjectStyles*) override {}
  void upgradeOldObjectStyles() override {}
};
