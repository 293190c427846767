/// \file UpgradeElementHistorySet.h
/// The identities of elements across copies of a document, and the upgrade histories of
/// the elements that document upgrades created, kept by the element table.
#pragma once

#include "model/EpisodeId.h"
#include "tarnel/AObject.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/QelMap.h"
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

class UpgradeElementHistorySet;

/// From the other document's episodes to this one's.
using EpisodeMap = qel::Map<EpisodeId, EpisodeId>;
/// From the other document's upgrade-created element ids to this one's.
using UpgradeIdMap = qel::Map<ElementId, ElementId>;

/// One identity of the other document in this one; false when the maps cannot translate it.
bool translateCrossDocumentId(const EpisodeMap& episodes, const UpgradeIdMap& upgradeIds,
                              const CrossDocumentElementId& in, CrossDocumentElementId* out);

/// The upgrade history of one upgrade-created element.
class UpgradeElementHistoryRec {
  DECLARE_VALUE_CLASS(UpgradeElementHistoryRec)
public:
  UpgradeElementHistoryRec() = default;
  explicit UpgradeElementHistoryRec(const CrossDocumentElementId& id) : m_id(id) {}

  friend bool operator<(const UpgradeElementHistoryRec& a, const UpgradeElementHistoryRec& b) {
    return a.m_id < b.m_id;
  }

  /// The record in the other document's terms: its own id too when `mapOwnId`; false at
  /// the first key (or the id) that does not translate.
  bool mapIntoOtherDocument(bool mapOwnId, const EpisodeMap& episodes,
                            const UpgradeIdMap& upgradeIds, UpgradeElementHistoryRec& out) const;
  /// How many key elements stand between this record and one whose keys name no element.
  int depth(const UpgradeElementHistorySet& set) const;

  CrossDocumentElementId m_id;
  UpgradeElementHistory m_history;
};

/// The upgrade histories of a document's upgrade-created elements, one per element.
class UpgradeElementHistorySet : public AObject {
  DECLARE_SERIAL(UpgradeElementHistorySet)
public:
  UpgradeElementHistorySet() = default;

  void swap(UpgradeElementHistorySet& other) { std::swap(m_set, other.m_set); }
  /// Pairs the other copy's upgrade-created elements with this one's by equal histories,
  /// shallowest first, adding each pair to `upgradeIds` (other id -> this id).
  void pairUpgradeElements(const UpgradeElementHistorySet& other, const EpisodeMap& episodes,
                           UpgradeIdMap& upgradeIds) const;
  /// Every record, by element identity.
  const qel::Set<UpgradeElementHistoryRec>& records() const { return m_set; }
  const UpgradeElementHistoryRec* find(const CrossDocumentElementId& id) const {
    return m_set.find(UpgradeElementHistoryRec(id));
  }

  qel::Set<UpgradeElementHistoryRec> m_set;
};

/// One frame of the element table's upgrade key stack.
struct DocLocalElemHistoryKeys {
  int32_t m_intKey = 0;
  ElementId m_elemIdKey;
};

class ADocument;
class ElemTable;

/// The scope of one document upgrade: elements created in it get upgrade histories.
class UpgradeElementHistoryTracker {
public:
  explicit UpgradeElementHistoryTracker(ADocument* doc);
  /// Finishes when finish() was not called (every path out of an upgrade ends it).
  ~UpgradeElementHistoryTracker();
  UpgradeElementHistoryTracker(const UpgradeElementHistoryTracker&) = delete;
  UpgradeElementHistoryTracker& operator=(const UpgradeElementHistoryTracker&) = delete;
  /// Ends the upgrade; created elements left without history are reported.
  void finish();

private:
  friend class UpgradeElementHistoryStepScope;
  ElemTable& table() const;

  ADocument* m_pDoc;
  qel::Set<int32_t> m_usedKeys;
  bool m_finished = false;
};

/// The scope of one upgrade step, keyed by the version below which the step runs.
class UpgradeElementHistoryStepScope {
public:
  UpgradeElementHistoryStepScope(UpgradeElementHistoryTracker* tracker, int stepKey);
  ~UpgradeElementHistoryStepScope();
  UpgradeElementHistoryStepScope(const UpgradeElementHistoryStepScope&) = delete;
  UpgradeElementHistoryStepScope& operator=(const UpgradeElementHistoryStepScope&) = delete;

private:
  UpgradeElementHistoryTracker* m_pTracker;
};

/// One key frame: the elements a step creates while it is open get the key stack as their
/// history when one of the assign operations runs.
class UpgradeElementHistoryAssigner {
public:
  explicit UpgradeElementHistoryAssigner(ADocument* doc);
  ~UpgradeElementHistoryAssigner();
  UpgradeElementHistoryAssigner(const UpgradeElementHistoryAssigner&) = delete;
  UpgradeElementHistoryAssigner& operator=(const UpgradeElementHistoryAssigner&) = delete;

  void setIntKey(int key);
  void incrementIntKey();
  void setElementIdKey(ElementId id);
  /// The elements created since the last look get 0, 1, 2 ... from the top frame's key.
  void assignIncreasingIntegerSequence();
  /// The created elements, in creation order, are keyed by `ids` in order.
  void assignElementIdSequence(const Arr<ElementId>& ids);
  /// The same with each id's number as the integer key.
  void assignElementIdsAsIntegerSequence(const Arr<ElementId>& ids);

private:
  ElemTable& table() const;
  DocLocalElemHistoryKeys& top() const;
  template <class F> void assignEach(F&& keyFor);

  ADocument* m_pDoc;
  int m_handled;
  int m_pushed = 1;
};
