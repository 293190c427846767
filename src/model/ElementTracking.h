/// \file ElementTracking.h
/// Records that keep derived facts about a document ready: the ids of the elements and
/// types of chosen categories (record type 14), and the base of records that keep one set
/// of the elements that pass a test of their own.
#pragma once

#include "model/AppInfo.h"
#include "params/ElemOrSymbol.h"
#include "params/ElementTrackingQuery.h"
#include "tarnel/ElementId.h"
#include "tarnel/QelSet.h"
#include "vospin/ObjectStyleId.h"

#include <map>
#include <memory>
#include <tuple>
#include <vector>

class Element;

/// The tracked ids of one category.
class ElementTrackingItem {
  DECLARE_VALUE_CLASS(ElementTrackingItem)
public:
  ElementTrackingItem() = default;
  ElementTrackingItem(ElementId category, bool initUniqueValues)
      : m_categoryId(category), m_initUniqueValues(initUniqueValues) {}

  /// By category alone.
  friend bool operator<(const ElementTrackingItem& a, const ElementTrackingItem& b) {
    return a.m_categoryId < b.m_categoryId;
  }

  // Not part of the order: the ids change while the item stays in its set.
  mutable qel::Set<ElementId> m_elemIdSet;
  ElementId m_categoryId;
  /// True: an added element gets fresh unique values; false: its values must be unique.
  bool m_initUniqueValues = false;

private:
  void convertOldObjectStyleId(ObjectStyleId& old);
};

class ElementTracking : public AppInfo, public ElementTrackingQuery {
  DECLARE_SERIAL(ElementTracking)
public:
  explicit ElementTracking(ADocument* doc = nullptr);
  ~ElementTracking() override;

  AppInfoType getInfoType() const override { return AIT_ElementTracking; }
  /// Keeps the receiving document's categories; its removed ids leave, the other
  /// document's taken ids arrive renumbered.
  void mergeIntoSelf(const qel::Set<ElementId>& removedHere, const AppInfo* other,
                     const qel::Set<ElementId>& notTaken,
                     const qel::Map<Identifier, Identifier>& idMap) override;

  /// Starts tracking the category's types (kind 2) or elements; a tracked category keeps
  /// its item unchanged. Elements already in the document are not collected.
  void trackElementType(ElementId category, ElemOrSymbol kind, bool initUniqueValues);
  /// Offers an element as an addition would: an upgrade collects the elements already in a
  /// document this way.
  void offerElement(ElementId id, ADocument* doc) { onElementAddition(id, doc); }
  /// Empties every tracked set, the elements' first and then the types'; the tracked
  /// categories stay.
  void clearTrackedIds();
  /// Null when the category is not tracked for that kind.
  const qel::Set<ElementId>* getElemsOfType(ElementId category, ElemOrSymbol kind) const override;
  /// From an index of the values in use per category, kind and parameter (integers and
  /// texts; other values get none), made by the first question about it and kept by
  /// additions, deletions, every change of an element and undo.
  std::optional<bool> isValueInUse(ElementId category, ElemOrSymbol kind, const ParamDef& def,
                                   const ParamStorage& value) const override;

protected:
  Err onElementAddition(ElementId id, ADocument* doc) override;
  Err onElementDeletion(const Arr<ElementId>& deleted, ADocument* doc) override;
  /// An element taken out of the model leaves its set; one that comes back joins it again.
  Err onElementSetTransient(ElementId id, ADocument* doc) override;
  /// The element's values are read again by the next question.
  void onElementChanging(ElementId id) override;
  void dropRunTimeIndexes() override;
  void applyIdChange(const AppInfoIdChange& change, bool insert) override;

private:
  struct ValueIndex;
  using ValueKey = std::tuple<int32_t, int32_t, int32_t>; // category, kind, parameter
  /// Reads the values of the elements changed since the last question again.
  void catchUpValueIndexes() const;
  void noteValuesChanged(ElementId id) const;

  /// The item of the element's category in the set of its kind, or null (slave types too
  /// when `skipSlaves`).
  const ElementTrackingItem* itemOf(Element* element, bool skipSlaves) const;
  void addToItem(const ElementTrackingItem& item, Element* element);
  /// The id enters or leaves the item's set, recorded for undo as that change alone.
  void changeTrackedId(const ElementTrackingItem& item, ElementId id, bool insert);

  ADocument* m_pADoc = nullptr;
  qel::Set<ElementTrackingItem> m_symbols;
  qel::Set<ElementTrackingItem> m_elems;
  // Run time only, never stored: a copy of the record starts without them.
  mutable std::map<ValueKey, std::unique_ptr<ValueIndex>> m_valueIndexes;
  mutable std::vector<ElementId> m_valuesChanged;
};

/// Base of records that keep the set of the document's elements that pass their test.
class ElemSetTracking : public AppInfo {
  DECLARE_SERIAL(ElemSetTracking)
public:
  explicit ElemSetTracking(ADocument* doc);
  ~ElemSetTracking() override;

  void mergeIntoSelf(const qel::Set<ElementId>& removedHere, const AppInfo* other,
                     const qel::Set<ElementId>& notTaken,
                     const qel::Map<Identifier, Identifier>& idMap) override;
  const qel::Set<ElementId>& getElemIdSet() const { return m_elemIdSet; }
  /// Fills the set from every element of the document.
  void initialize(ADocument* doc);

protected:
  ElemSetTracking() : AppInfo(nullptr) {}
  Err onElementAddition(ElementId id, ADocument* doc) override;
  Err onElementDeletion(const Arr<ElementId>& deleted, ADocument* doc) override;
  Err onElementSetTransient(ElementId id, ADocument* doc) override;
  /// Whether the element belongs in the set.
  virtual bool isTrackedElement(ElementId id, ADocument* doc) = 0;
  void applyIdChange(const AppInfoIdChange& change, bool insert) override;

private:
  /// The id enters or leaves the set, recorded for undo as that change alone.
  void changeTrackedId(ElementId id, bool insert);

  qel::Set<ElementId> m_elemIdSet;
};
