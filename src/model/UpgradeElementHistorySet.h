/// \file UpgradeElementHistorySet.h
/// The identities of elements across copies of a document, and the upgrade histories of
/// the elements that document upgrades created, kept by the element table.
#pragma once

#include "model/EpisodeId.h"
#include "tarnel/AObject.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/QelSet.h"

#include <cstdint>

/// An element's id at creation with the episode of its creation (-2: made by an upgrade).
class CrossDocumentElementId {
  DECLARE_VALUE_CLASS(CrossDocumentElementId)
public:
  CrossDocumentElementId() = default;
  CrossDocumentElementId(ElementId elemId, EpisodeId epId) : m_elemId(elemId), m_epId(epId) {}

  friend bool operator==(const CrossDocumentElementId& a, const CrossDocumentElementId& b) {
    return a.m_elemId == b.m_elemId && a.m_epId == b.m_epId;
  }
  /// By episode first, then by element id.
  friend bool operator<(const CrossDocumentElementId& a, const CrossDocumentElementId& b) {
    if (a.m_epId != b.m_epId) return a.m_epId < b.m_epId;
    return a.m_elemId < b.m_elemId;
  }

  ElementId m_elemId;
  EpisodeId m_epId;
};

/// One key frame of an upgrade history.
class UpgradeElementHistoryKey {
  DECLARE_VALUE_CLASS(UpgradeElementHistoryKey)
public:
  UpgradeElementHistoryKey() = default;

  friend bool operator==(const UpgradeElementHistoryKey& a, const UpgradeElementHistoryKey& b) {
    return a.m_intKey == b.m_intKey && a.m_elemIdKey == b.m_elemIdKey;
  }

  int32_t m_intKey = 0;
  CrossDocumentElementId m_elemIdKey;
};

/// How an upgrade step made an element: the step's version threshold and its key frames.
class UpgradeElementHistory {
  DECLARE_VALUE_CLASS(UpgradeElementHistory)
public:
  UpgradeElementHistory() = default;

  friend bool operator==(const UpgradeElementHistory& a, const UpgradeElementHistory& b) {
    return a.m_docVersion == b.m_docVersion && a.m_keys == b.m_keys;
  }
  /// By version, then by the number of keys, then key by key.
  friend bool operator<(const UpgradeElementHistory& a, const UpgradeElementHistory& b);

  int32_t m_docVersion = -1;
  Arr<UpgradeElementHistoryKey> m_keys;
};

/// The upgrade history of one upgrade-created element.
class UpgradeElementHistoryRec {
  DECLARE_VALUE_CLASS(UpgradeElementHistoryRec)
public:
  UpgradeElementHistoryRec() = default;
  explicit UpgradeElementHistoryRec(const CrossDocumentElementId& id) : m_id(id) {}

  friend bool operator<(const UpgradeElementHistoryRec& a, const UpgradeElementHistoryRec& b) {
    return a.m_id < b.m_id;
  }

  CrossDocumentElementId m_id;
  UpgradeElementHistory m_history;
};

/// The upgrade histories of a document's upgrade-created elements, one per element.
class UpgradeElementHistorySet : public AObject {
  DECLARE_SERIAL(UpgradeElementHistorySet)
public:
  UpgradeElementHistorySet() = default;

  void swap(UpgradeElementHistorySet& other) { std::swap(m_set, other.m_set); }

  qel::Set<UpgradeElementHistoryRec> m_set;
};

/// One frame of the element table's upgrade key stack.
struct DocLocalElemHistoryKeys {
  int32_t m_intKey = 0;
  ElementId m_elemIdKey;
};
