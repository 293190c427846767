// Element identities across copies of a document and the upgrade histories: their stored
// forms, mapping an identity into another document, and pairing the elements that two
// upgrades of one document made.

#include "model/UpgradeElementHistorySet.h"

#include "model/ADocument.h"
#include "model/ElemTable.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

IMPLEMENT_VALUE_CLASS(CrossDocumentElementId)
IMPLEMENT_VALUE_CLASS(UpgradeElementHistoryKey)
IMPLEMENT_VALUE_CLASS(UpgradeElementHistory)
IMPLEMENT_VALUE_CLASS(UpgradeElementHistoryRec)
IMPLEMENT_SERIAL(UpgradeElementHistorySet, AObject)

ADDTable CrossDocumentElementId::describe() {
  return ADDTable(1)
      .field<&CrossDocumentElementId::m_elemId>("m_elemId")
      .field<&CrossDocumentElementId::m_epId>("m_epId");
}

ADDTable UpgradeElementHistoryKey::describe() {
  return ADDTable(1)
      .field<&UpgradeElementHistoryKey::m_intKey>("m_intKey")
      .field<&UpgradeElementHistoryKey::m_elemIdKey>("m_elemIdKey");
}

ADDTable UpgradeElementHistory::describe() {
  return ADDTable(1)
      .field<&UpgradeElementHistory::m_docVersion>("m_docVersion")
      .field<&UpgradeElementHistory::m_keys>("m_keys");
}

ADDTable UpgradeElementHistoryRec::describe() {
  return ADDTable(1)
      .field<&UpgradeElementHistoryRec::m_id>("m_id")
      .field<&UpgradeElementHistoryRec::m_history>("m_history");
}

ADDTable UpgradeElementHistorySet::describe() {
  return ADDTable(1).field<&UpgradeElementHistorySet::m_set>("m_set");
}

// Two histories rank as equal only when version, key count and every key field agree; the index in
// pairUpgradeElements finds partners by this order, so a field left out here would pair elements
// that differ in it.
bool operator<(const UpgradeElementHistory& a, const UpgradeElementHistory& b) {
  if (a.m_docVersion != b.m_docVersion) return a.m_docVersion < b.m_docVersion;
  if (a.m_keys.size() != b.m_keys.size()) return a.m_keys.size() < b.m_keys.size();
  for (int i = 0; i < a.m_keys.size(); ++i) {
    const UpgradeElementHistoryKey& x = a.m_keys[i];
    const UpgradeElementHistoryKey& y = b.m_keys[i];
    if (x.m_intKey != y.m_intKey) return x.m_intKey < y.m_intKey;
    if (x.m_elemIdKey.m_elemId != y.m_elemIdKey.m_elemId)
      return x.m_elemIdKey.m_elemId < y.m_elemIdKey.m_elemId;
    if (x.m_elemIdKey.m_epId != y.m_elemIdKey.m_epId)
      return x.m_elemIdKey.m_epId < y.m_elemIdKey.m_epId;
  }
  return false;
}

// ---------------------------------------------------------------------------------------
// Identities across documents

bool translateCrossDocumentId(const EpisodeMap& episodes, const UpgradeIdMap& upgradeIds,
                              const CrossDocumentElementId& in, CrossDocumentElementId* out) {
  // An integer-only key names no element, so it translates to an empty identity and counts as
  // success; otherwise its whole history would fail to map.
  if (in.m_epId == EpisodeId(EpisodeId::kInvalid)) {
    DBG_ASSERT_MSG(!in.m_elemId.isValid(), "an id without an episode has no element id");
    *out = CrossDocumentElementId();
    return true;
  }
  // Copies upgraded separately may number the new elements differently, so here the element id is
  // mapped and the episode stays: with 90 -> 95 in the map, upgrade element 90 becomes upgrade
  // element 95.
  if (in.m_epId == EpisodeId(EpisodeId::kUpgrade)) {
    const ElementId* mine = upgradeIds.find(in.m_elemId);
    if (!mine) return false;
    *out = CrossDocumentElementId(*mine, in.m_epId);
    return true;
  }
  // For ordinary elements it is the reverse: element 40 of episode 3, with 3 -> 7 in the map,
  // becomes element 40 of episode 7.
  const EpisodeId* episode = episodes.find(in.m_epId);
  if (!episode) return false;
  *out = CrossDocumentElementId(in.m_elemId, *episode);
  return true;
}

// On false, `out` may be partly filled and must not be used. Without `mapOwnId` its id is left as
// it was, which is what pairing needs: the own id is the answer still being looked for.
bool UpgradeElementHistoryRec::mapIntoOtherDocument(bool mapOwnId, const EpisodeMap& episodes,
                                                    const UpgradeIdMap& upgradeIds,
                                                    UpgradeElementHistoryRec& out) const {
  if (mapOwnId && !translateCrossDocumentId(episodes, upgradeIds, m_id, &out.m_id)) return false;
  out.m_history.m_docVersion = m_history.m_docVersion;
  out.m_history.m_keys.setSize(m_history.m_keys.size());
  for (int i = 0; i < m_history.m_keys.size(); ++i) {
    out.m_history.m_keys[i].m_intKey = m_history.m_keys[i].m_intKey;
    if (!translateCrossDocumentId(episodes, upgradeIds, m_history.m_keys[i].m_elemIdKey,
                                  &out.m_history.m_keys[i].m_elemIdKey))
      return false;
  }
  return true;
}

namespace {

// Longest chain of element keys, found by recursion. The budget starts at the number of records
// and drops by one per link; n records allow at most n - 1 links without a repeat, so only a
// circle can take it below zero.
int depthOf(const UpgradeElementHistoryRec& rec, const UpgradeElementHistorySet& set, int budget) {
  // Keys of well-formed data lead back to older elements; a stream whose keys go round in a
  // circle is refused rather than followed for ever.
  if (budget < 0)
    throw Archive::Exception("upgrade histories whose keys name each other in a circle");
  int deepest = 0;
  for (const UpgradeElementHistoryKey& key : rec.m_history.m_keys) {
    // Keys that name no element, or the record's own element, add no depth; following the latter
    // would use up the budget and throw.
    if (!key.m_elemIdKey.m_elemId.isValid() || key.m_elemIdKey == rec.m_id) continue;
    const UpgradeElementHistoryRec* named = set.find(key.m_elemIdKey);
    DBG_ASSERT_MSG(named, "an upgrade history key names an element without record");
    deepest = std::max(deepest, depthOf(*named, set, budget - 1) + 1);
  }
  return deepest;
}

} // namespace

int UpgradeElementHistoryRec::depth(const UpgradeElementHistorySet& set) const {
  return depthOf(*this, set, static_cast<int>(set.m_set.size()));
}

// Translating a key that names an upgrade-created element needs that element's pair in
// `upgradeIds`, so records are taken by rising depth. If C is keyed by B and B by A, the depths
// are 2, 1 and 0, and A is paired before B, and B before C.
void UpgradeElementHistorySet::pairUpgradeElements(const UpgradeElementHistorySet& other,
                                                   const EpisodeMap& episodes,
                                                   UpgradeIdMap& upgradeIds) const {
  // Only the records of upgrade-created elements are indexed: the placeholder records of
  // key elements all share the empty history and would pair with anything.
  std::multimap<UpgradeElementHistory, const UpgradeElementHistoryRec*> index;
  for (const UpgradeElementHistoryRec& rec : m_set)
    if (rec.m_id.m_epId == EpisodeId(EpisodeId::kUpgrade) && rec.m_history.m_docVersion != -1)
      index.emplace(rec.m_history, &rec);

  auto pairOne = [&](const UpgradeElementHistoryRec& theirs) {
    UpgradeElementHistoryRec mapped;
    // A key without translation leaves this element unpaired, and elements keyed by it then fail
    // here too, since its id never enters `upgradeIds`.
    if (!theirs.mapIntoOtherDocument(false, episodes, upgradeIds, mapped)) return;
    auto found = index.find(mapped.m_history);
    if (found == index.end()) return;
    DBG_ASSERT_MSG(found->second->m_id.m_epId == EpisodeId(EpisodeId::kUpgrade),
                   "upgrade elements are made in the upgrade episode");
    upgradeIds.insert(theirs.m_id.m_elemId, found->second->m_id.m_elemId);
  };

  std::vector<std::pair<int, const UpgradeElementHistoryRec*>> deeper;
  for (const UpgradeElementHistoryRec& rec : other.m_set) {
    if (rec.m_id.m_epId != EpisodeId(EpisodeId::kUpgrade)) continue;
    int d = rec.depth(other);
    // Depth 0 names no other element, so it need not wait for other pairs.
    if (d == 0)
      pairOne(rec);
    else
      deeper.emplace_back(d, &rec);
  }
  // Stable, so records of equal depth keep the set's order and the result is repeatable.
  std::stable_sort(deeper.begin(), deeper.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [d, rec] : deeper) pairOne(*rec);
}

// ---------------------------------------------------------------------------------------
// The upgrade scopes

UpgradeElementHistoryTracker::UpgradeElementHistoryTracker(ADocument* doc) : m_pDoc(doc) {
  // The upgrade state lives in the element table, where step scopes and assigners reach it too; it
  // is reset here so that nothing left from an earlier upgrade is counted.
  ElemTable& t = table();
  DBG_ASSERT_MSG(!t.m_inUpgrade, "an upgrade inside an upgrade");
  t.m_inUpgrade = true;
  t.m_inStep = false;
  t.m_stepKey = -1;
  t.m_createdIds.clear();
}

UpgradeElementHistoryTracker::~UpgradeElementHistoryTracker() {
  if (!m_finished) finish();
}

ElemTable& UpgradeElementHistoryTracker::table() const {
  return const_cast<ElemTable&>(m_pDoc->getElemTable());
}

void UpgradeElementHistoryTracker::finish() {
  if (m_finished) return;
  // Set first, so that a second call, or the destructor after an explicit call, does nothing.
  m_finished = true;
  ElemTable& t = table();
  t.m_inUpgrade = false;
  int missing = 0;
  // Elements deleted again need no history. With five created, one deleted and three recorded, one
  // is reported.
  for (ElementId id : t.m_createdIds)
    if (t.getElement(id) &&
        !t.m_pExtendedIds->find(CrossDocumentElementId(id, EpisodeId(EpisodeId::kUpgrade))))
      ++missing;
  if (missing > 0) {
    std::string text =
        std::to_string(missing) + " elements created in upgrade require history keys";
    dbgWarn(__LINE__, __FILE__, text.c_str());
  }
  t.m_createdIds.clear();
  m_usedKeys.clear();
}

UpgradeElementHistoryStepScope::UpgradeElementHistoryStepScope(
    UpgradeElementHistoryTracker* tracker, int stepKey)
    : m_pTracker(tracker) {
  // The scope reaches the table through the tracker, so the tracker must outlive it. Steps do not
  // nest, and each key serves once per upgrade.
  ElemTable& t = tracker->table();
  DBG_ASSERT_MSG(t.m_inUpgrade && !t.m_inStep,
                 "an upgrade step outside an upgrade or inside a step");
  DBG_ASSERT_MSG(tracker->m_usedKeys.insert(stepKey), "an upgrade step key used twice");
  t.m_inStep = true;
  t.m_stepKey = stepKey;
}

UpgradeElementHistoryStepScope::~UpgradeElementHistoryStepScope() {
  ElemTable& t = m_pTracker->table();
  if (!t.m_inUpgrade) dbgWarn(__LINE__, __FILE__, "an upgrade step outlived its upgrade");
  t.m_inStep = false;
}

UpgradeElementHistoryAssigner::UpgradeElementHistoryAssigner(ADocument* doc) : m_pDoc(doc) {
  // The new frame starts with integer key 0 and no element. Frames of assigners still open stay
  // below it, and the whole stack is handed over for each element.
  table().m_keyStack.append(DocLocalElemHistoryKeys{0, ElementId()});
  // Elements created before this point are not this assigner's to key.
  m_handled = table().m_createdIds.size();
}

UpgradeElementHistoryAssigner::~UpgradeElementHistoryAssigner() {
  Arr<DocLocalElemHistoryKeys>& stack = table().m_keyStack;
  for (int i = 0; i < m_pushed && !stack.isEmpty(); ++i) stack.removeAt(stack.size() - 1);
}

ElemTable& UpgradeElementHistoryAssigner::table() const {
  return const_cast<ElemTable&>(m_pDoc->getElemTable());
}

// This is the last frame of the shared stack, not necessarily this assigner's own: while an inner
// assigner is open, setters called on the outer one change the inner frame.
DocLocalElemHistoryKeys& UpgradeElementHistoryAssigner::top() const {
  Arr<DocLocalElemHistoryKeys>& stack = table().m_keyStack;
  DBG_ASSERT_MSG(!stack.isEmpty(), "no upgrade key frame is open");
  return stack[stack.size() - 1];
}

void UpgradeElementHistoryAssigner::setIntKey(int key) { top().m_intKey = key; }
void UpgradeElementHistoryAssigner::incrementIntKey() { ++top().m_intKey; }
void UpgradeElementHistoryAssigner::setElementIdKey(ElementId id) { top().m_elemIdKey = id; }

// `keyFor` sets the top frame before the stack is recorded, and its argument counts surviving
// elements only: if 10, 11 and 12 were created and 11 deleted, 10 gets 0 and 12 gets 1.
template <class F> void UpgradeElementHistoryAssigner::assignEach(F&& keyFor) {
  ElemTable& t = table();
  int k = 0;
  for (int i = m_handled; i < t.m_createdIds.size(); ++i) {
    ElementId id = t.m_createdIds[i];
    if (!t.getElement(id)) continue; // created and deleted again within the step
    keyFor(k++);
    t.addElementHistoryKeys(id, t.m_keyStack);
  }
  // Moves past everything seen, so a later assign call on this assigner takes only newer elements.
  m_handled = t.m_createdIds.size();
}

// The key rises after each recording, so the frame ends on the next free number: three elements
// from key 0 get 0, 1 and 2, and the next batch starts at 3. Deleted elements use up no number.
void UpgradeElementHistoryAssigner::assignIncreasingIntegerSequence() {
  ElemTable& t = table();
  for (int i = m_handled; i < t.m_createdIds.size(); ++i) {
    ElementId id = t.m_createdIds[i];
    if (!t.getElement(id)) continue;
    t.addElementHistoryKeys(id, t.m_keyStack);
    incrementIntKey();
  }
  m_handled = t.m_createdIds.size();
}

// `ids` must hold at least one entry per surviving element; further entries are ignored. The
// integer key stays as set, and the last element key remains in the frame afterwards.
void UpgradeElementHistoryAssigner::assignElementIdSequence(const Arr<ElementId>& ids) {
  assignEach([&](int k) {
    DBG_ASSERT_MSG(k < ids.size(), "fewer ids than elements created");
    setElementIdKey(ids[k]);
  });
}

// The ids become plain numbers here, so they add no depth and mapIntoOtherDocument copies them
// untranslated: ids 41 and 57 match only where the other copy used 41 and 57 too.
void UpgradeElementHistoryAssigner::assignElementIdsAsIntegerSequence(const Arr<ElementId>& ids) {
  assignEach([&](int k) {
    DBG_ASSERT_MSG(k < ids.size(), "fewer ids than elements created");
    setIntKey(ids[k].asInt());
  });
}
