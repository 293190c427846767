/// \file CategoryParamTracking.h
/// Category parameter tracking (record type 21): for each category and kind, the user
/// parameter elements bound to it, so that an element's parameters are found quickly.
#pragma once

#include "model/AppInfo.h"
#include "params/ElemOrSymbol.h"
#include "tarnel/ElementId.h"
#include "tarnel/QelSet.h"
#include "vospin/ObjectStyleId.h"

/// The parameter elements bound to one (category, kind) pair; the pair is the key.
class CategoryParamTrackingItem {
  DECLARE_VALUE_CLASS(CategoryParamTrackingItem)
public:
  CategoryParamTrackingItem() = default;
  CategoryParamTrackingItem(ElementId category, ElemOrSymbol kind)
      : m_categoryId(category), m_elemOrSymbol(kind) {}

  friend bool operator<(const CategoryParamTrackingItem& a, const CategoryParamTrackingItem& b) {
    if (a.m_categoryId != b.m_categoryId) return a.m_categoryId < b.m_categoryId;
    return a.m_elemOrSymbol < b.m_elemOrSymbol;
  }

  ElementId m_categoryId;
  ElemOrSymbol m_elemOrSymbol = ElemOrSymbol(0);
  /// Not part of the key, so changeable where the set holds the item.
  mutable qel::Set<ElementId> m_paramIds;

private:
  /// Older documents key the item by object style.
  void convertOldObjectStyleId(ObjectStyleId& old);
  /// Only items of elements (1) or types (2) are ever made.
  void postRead(uint32_t storedVersion);
};

class CategoryParamTracking : public AppInfo {
  DECLARE_SERIAL(CategoryParamTracking)
public:
  explicit CategoryParamTracking(ADocument* doc = nullptr);
  ~CategoryParamTracking() override;

  AppInfoType getInfoType() const override { return AIT_CategoryParamTracking; }
  /// Drops the ids this document loses (and items left empty), then adds the other's
  /// parameter elements that come over, renumbered.
  void mergeIntoSelf(const qel::Set<ElementId>& removedHere, const AppInfo* other,
                     const qel::Set<ElementId>& notTaken,
                     const qel::Map<Identifier, Identifier>& idMap) override;

  /// The ids bound to the pair, or null when the record has no item for it.
  const qel::Set<ElementId>* getParamIds(ElementId category, ElemOrSymbol kind) const;
  const qel::Set<CategoryParamTrackingItem>& getItems() const { return m_categorySet; }

private:
  /// A parameter element bound to a category joins its pair unless it is transient.
  Err onElementAddition(ElementId id, ADocument* doc) override;
  /// Deleted parameter elements leave their pair, transient or not; the item stays.
  Err onElementDeletion(const Arr<ElementId>& deleted, ADocument* doc) override;
  /// One that stops being transient becomes tracked; one that becomes transient stays.
  Err onElementSetTransient(ElementId id, ADocument* doc) override;

  void addParamId(ElementId category, ElemOrSymbol kind, ElementId id);
  void removeParamId(ElementId category, ElemOrSymbol kind, ElementId id);

  qel::Set<CategoryParamTrackingItem> m_categorySet;
};
