/// \file NewItemNumber.h
/// Item numbering (record type 17): per category and kind, the last name handed out to a
/// new element or type, from which the next one follows.
#pragma once

#include "model/AppInfo.h"
#include "params/ElemOrSymbol.h"
#include "tarnel/AString.h"
#include "tarnel/ElementId.h"
#include "tarnel/QelSet.h"
#include "vospin/ObjectStyleId.h"

/// The numbering of one (category, kind) pair.
class NewItemNumberItem : public AObject {
  DECLARE_SERIAL(NewItemNumberItem)
public:
  NewItemNumberItem() = default;
  NewItemNumberItem(ElementId category, ElemOrSymbol kind, const AString& lastItemName)
      : m_categoryId(category), m_elemOrSymbol(kind), m_lastItemName(lastItemName) {}

  /// By kind first, then by category.
  friend bool operator<(const NewItemNumberItem& a, const NewItemNumberItem& b) {
    if (a.m_elemOrSymbol != b.m_elemOrSymbol) return a.m_elemOrSymbol < b.m_elemOrSymbol;
    return a.m_categoryId < b.m_categoryId;
  }

  ElementId m_categoryId;
  ElemOrSymbol m_elemOrSymbol = ElemOrSymbol(0);
  AString m_lastItemName = AString("1");

private:
  /// Older documents key the item by object style.
  void convertOldObjectStyleId(ObjectStyleId& old);
};

class NewItemNumber : public AppInfo {
  DECLARE_SERIAL(NewItemNumber)
public:
  explicit NewItemNumber(ADocument* doc = nullptr);
  ~NewItemNumber() override;

  AppInfoType getInfoType() const override { return AIT_NewItemNumber; }
  /// Merging leaves the receiving document's numbering as it was.
  void mergeIntoSelf(const qel::Set<ElementId>& removedHere, const AppInfo* other,
                     const qel::Set<ElementId>& notTaken,
                     const qel::Map<Identifier, Identifier>& idMap) override;

  /// The item's last name, the item made with `initialName` when missing.
  AString getLastItemNumber(ElementId category, ElemOrSymbol kind, const AString& initialName);
  const qel::Set<NewItemNumberItem>& getItems() const { return m_items; }

private:
  const NewItemNumberItem* findOrAddItem(ElementId category, ElemOrSymbol kind,
                                         const AString& initialName);

  qel::Set<NewItemNumberItem> m_items;
};
