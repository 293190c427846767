/// \file NewItemNumber.h
/// Item numbering (record type 17): per category and kind, the last name handed out to a
/// new element or type, from which the next one follows.
#pragma once

#include "model/AppInfo.h"
#include "model/ControlledDocAccess.h"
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
  // Not part of the order: it changes while the item stays in its set.
  mutable AString m_lastItemName = AString("1");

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

  /// Advances the item's last name one step and returns it (the item made with
  /// `initialName` when missing). A last name that has no next step is returned unchanged,
  /// with a developer warning; `advanced` (when given) tells the caller which it was.
  AString getNewItemNumber(ElementId category, ElemOrSymbol kind, const AString& initialName,
                           bool* advanced = nullptr);
  /// The item's last name, the item made with `initialName` when missing.
  AString getLastItemNumber(ElementId category, ElemOrSymbol kind, const AString& initialName);
  /// Later names continue from `name`, when it has a next step; otherwise nothing changes.
  void setLastItemNumber(ElementId category, ElemOrSymbol kind, const AString& name);
  const qel::Set<NewItemNumberItem>& getItems() const { return m_items; }

private:
  friend void seedLastItemNumbers(ADocument* doc, NewItemNumber* record);

  const NewItemNumberItem* findOrAddItem(ElementId category, ElemOrSymbol kind,
                                         const AString& initialName);

  qel::Set<NewItemNumberItem> m_items;
};

/// Advances a name one step in place: a numeric suffix counts up in its width (Level 9,
/// Level 10; 007, 008), a run of one repeated letter steps through the alphabet and grows
/// after Z (B, C; Z, AA; ZZ, AAA). False, the name unchanged, when it has no such step.
bool incrementItemName(AString& name);

/// The document's record (made when missing) hands out the next name; the initial name is
/// a string-table id.
AString getNewItemNumber(ADocument* doc, ElementId category, ElemOrSymbol kind, int initialNameId,
                         bool* advanced = nullptr);
AString getLastItemNumber(ADocument* doc, ElementId category, ElemOrSymbol kind, int initialNameId);
void setLastItemNumber(ADocument* doc, ElementId category, ElemOrSymbol kind, const AString& name);
/// Through a token: a document without the record answers the name the item would start
/// with, and records nothing.
AString getLastItemNumber(const ControlledDocAccess& access, ElementId category, ElemOrSymbol kind,
                          const AString& initialName);
void setLastItemNumber(const ControlledDocAccess& access, ElementId category, ElemOrSymbol kind,
                       const AString& name);

/// The elements (kind 1) or types (kind 2) of the category.
int countElementsOfCategory(ADocument* doc, ElementId category, ElemOrSymbol kind);
/// For documents stored before the record existed: grids, levels, sections, elevations and
/// title blocks continue from the number of such elements.
void seedLastItemNumbers(ADocument* doc, NewItemNumber* record);
