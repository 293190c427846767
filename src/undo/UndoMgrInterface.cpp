// The document's face of its undo manager: the switches, the write barriers, the element
// references of the open transaction, the save location and the journaled multi-step
// undo and redo. The history itself is the manager's (UndoMgr).

#include "undo/UndoMgrInterface.h"

#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "model/ElemTable.h"
#include "model/Element.h"
#include "regen/RegenStepRepository.h"
#include "tarnel/Debug.h"
#include "undo/UndoItem.h"
#include "undo/UndoLayers.h"
#include "undo/UndoMgr.h"

#include <cmath>

// Puts the disable counter in front of the history: transaction, undo and redo calls reach the
// manager's virtual methods only while the counter is zero. Changes arrive through the preTouch
// barriers, which must run before the object is modified, because they capture the state it still
// has. For an element, the barrier also stores its references and, on a user's first change in an
// episode, stamps the record and calls itself for related elements. The save location is a history
// record whose pointer is compared with the current one.
ADocument* UndoMgrInterface::s_pCurrentDocumentInTransaction = nullptr;

UndoMgrInterface::UndoMgrInterface(ADocument* doc) : m_pADoc(doc) {}

UndoMgrInterface::~UndoMgrInterface() = default;

void UndoMgrInterface::documentDestroyed(const ADocument* doc) {
  // Compares first, so that destroying one document leaves another document's open transaction
  // noted.
  if (doc && s_pCurrentDocumentInTransaction == doc) s_pCurrentDocumentInTransaction = nullptr;
}

// --- switches and queries ----------------------------------------------------------------------

void UndoMgrInterface::disableUndo(bool tempUpdate) {
  // Calls nest. A new manager stands at 1 and enabling brings it to 0; two disables then make 2,
  // and one enable leaves 1, still disabled.
  ++m_disableCount;
  if (tempUpdate) ++m_tempUpdateCount;
}

void UndoMgrInterface::enableUndo(bool tempUpdate) {
  DBG_ASSERT_MSG(m_disableCount >= 1, "enableUndo without a matching disableUndo");
  --m_disableCount;
  // Pass the flag given to the matching disableUndo. The assertion covers only the disable
  // counter, so a mismatch would leave isInModScopeUpdate wrong even after undo is enabled again.
  if (tempUpdate) --m_tempUpdateCount;
}

bool UndoMgrInterface::isTransactionClean() const {
  if (!isUndoEnabled()) return true;
  const UndoItem* current = getCurrent();
  // A transaction marker as the current record means that nothing was recorded after the last
  // finished transaction; null means that nothing lies before the position.
  return !current || current->isTransactionMarker();
}

bool UndoMgrInterface::isUndoValid() const {
  if (!isUndoEnabled()) return false;
  // An open transaction that has recorded something can be undone even when no finished
  // transaction exists yet.
  return getNumUndoItems() > 0 || !isTransactionClean();
}

bool UndoMgrInterface::isRedoValid() const { return isUndoEnabled() && getNumRedoItems() >= 1; }

void UndoMgrInterface::callingRegen() {
  if (!isUndoEnabled() && !m_allowRegenOutsideUndo)
    dbgWarn(__LINE__, __FILE__, "Calling regen outside of undo transaction!");
  // Cleared on every call, even when undo is enabled and the permission was not needed, so a
  // permission never outlasts the next regeneration.
  m_allowRegenOutsideUndo = false;
}

// --- transactions ----------------------------------------------------------------------------

void UndoMgrInterface::beginUndoTransaction(int nameId, ElementId id, bool append) {
  if (isUndoEnabled()) beginTransaction(nameId, append, id);
}

void UndoMgrInterface::beginUndoTransaction(int nameId, const qel::Set<ElementId>& ids,
                                            bool append) {
  if (isUndoEnabled()) beginTransaction(nameId, append, ids);
}

void UndoMgrInterface::beginUndoTransaction(int nameId, const Arr<ElementId>& ids, bool append) {
  if (isUndoEnabled()) beginTransaction(nameId, append, ids);
}

void UndoMgrInterface::endUndoTransaction(int nameId, bool append) {
  if (isUndoEnabled()) endTransaction(nameId, append);
}

void UndoMgrInterface::abortUndoTransaction() {
  if (isUndoEnabled()) abortTransaction();
}

void UndoMgrInterface::beginUndoTransactionBlock() {
  // Begin and end apply the same test, so a block skipped at its start is also skipped at its end,
  // provided neither condition changes in between.
  if (!isUndoEnabled() || (m_pADoc && m_pADoc->isInFailureMode())) return;
  beginTransactionBlock();
}

void UndoMgrInterface::endOrAbortUndoTransactionBlock(EoaType request, bool keepEditing) {
  // The branch below takes whatever is not an end as an abort; this assertion is what rules out
  // kNone and the joining values.
  DBG_ASSERT_MSG(request.isEnd() || request.isAbort(), "a transaction block is ended or aborted");
  if (!isUndoEnabled() || (m_pADoc && m_pADoc->isInFailureMode())) return;
  if (request.isEnd())
    endTransactionBlock();
  else
    abortTransactionBlock(keepEditing);
}

void UndoMgrInterface::beginUndoInternalTransaction() {
  if (isUndoEnabled()) beginInternalTransaction();
}

void UndoMgrInterface::endOrAbortUndoInternalTransaction(EoaType request) {
  DBG_ASSERT_MSG(request.isEnd() || request.isAbort(),
                 "an internal transaction is ended or aborted");
  if (!isUndoEnabled()) return;
  if (request.isEnd())
    endInternalTransaction();
  else
    abortInternalTransaction();
}

void UndoMgrInterface::undoTransactions(int count) {
  if (!isUndoEnabled()) return;
  if (const UndoWindowRecords* windows = undoWindowRecords()) windows->pushActiveWindowView();
  undoTransactionsDriver(count);
}

void UndoMgrInterface::redoTransactions(int count) {
  if (!isUndoEnabled()) return;
  if (const UndoWindowRecords* windows = undoWindowRecords()) windows->pushActiveWindowView();
  redoTransactionsDriver(count);
}

void UndoMgrInterface::performMultiUndo(bool undo, int count) {
  // Goes through the public methods, so the enabled test and the saving of the window's view also
  // apply to steps started by the journal.
  auto run = [this, undo](int steps) {
    if (undo)
      undoTransactions(steps);
    else
      redoTransactions(steps);
  };
  // The journal records the command and its count; without one the count is the caller's.
  if (const UndoJournal* journal = undoJournal()) {
    journal->journaledMultiUndo(m_pADoc, undo, count, run);
    return;
  }
  // Reached only without a journal; the editor ends before the history moves under it.
  if (const UndoShell* shell = undoShell()) shell->endEditing(m_pADoc);
  run(count);
}

// --- write barriers ----------------------------------------------------------------------------

void UndoMgrInterface::preTouchElement(ElementId id) {
  // Runs even while undo is disabled, since the document is told of the change whether or not it
  // is recorded.
  if (m_pADoc) m_pADoc->noteElementChanging(id);
  // A user's change may touch only the elements registered for it; regeneration, which
  // executes steps behind NoSteps, changes whatever depends on them.
  if (isUndoEnabled() && id.isValid() && m_pADoc && m_pADoc->isUserChanging()) {
    const Element* element = m_pADoc->getElement(id);
    const RegenStepRepository* steps = m_pADoc->getRegenStepRepository();
    // This check only warns; the change is recorded and goes ahead. Transient elements are exempt.
    if (element && !element->isTransient() && !(steps && steps->isNoSteps()) &&
        !isElementRegisteredForUserChange(id))
      dbgWarn(__LINE__, __FILE__, "This element should not be changed by user.");
  }
  // Must precede the change, when the element still reports its old references. A second touch in
  // the same transaction keeps the first set.
  if (isUndoEnabled()) updateElementRefsIfNotSet(id);
  createUndoElement(id, UEA_Modify, false);

  // The first user change of an element in an editing episode stamps its record, and with
  // it the elements that such a change also changes.
  if (!id.isValid() || !m_pADoc || !m_pADoc->isUserChanging() || !isUndoEnabled()) return;
  const ElemRec* found = m_pADoc->getElemRec(id);
  // The stamp also ends the recursion below: an element already stamped in this episode returns
  // here.
  if (!found || found->history().m_lastModificationDate == m_pADoc->currentEpisodeId()) return;
  ElemRec& rec = m_pADoc->getElemRecForWrite(id);
  // Stamped before the others are visited. If A and B name each other, touching A stamps A, then
  // B, and B's loop finds A stamped and skips it.
  markElemRecModified(&rec, ControlledDocAccess(m_pADoc));
  Element* element = rec.getElement();
  DBG_ASSERT_MSG(element, "a user change of an element that the document does not hold");
  Arr<ElementId> others;
  element->getOtherElementsToMarkUserTouched(&others);
  for (ElementId other : others) {
    const ElemRec* otherRec = m_pADoc->getElemRec(other);
    if (otherRec && otherRec->history().m_lastModificationDate == m_pADoc->currentEpisodeId())
      continue;
    // Registered first, or the nested preTouchElement would warn that the user should not change
    // this element.
    m_pADoc->registerElementForUserChange(other);
    preTouchElement(other);
  }
}

void UndoMgrInterface::preTouchAppearance(ElementId id) {
  createUndoElement(id, UEA_Appearance, false);
}

void UndoMgrInterface::preTouchDBView(ElementId id) { createUndoDBView(id, UEA_Modify); }

void UndoMgrInterface::preTouchAppInfo(AppInfo* record) { createUndoAppInfo(record); }

void UndoMgrInterface::preTouchAppInfoIdChange(AppInfo* record, const AppInfoIdChange& change) {
  if (auto* records = dynamic_cast<UndoMgr*>(this))
    records->createUndoAppInfoIdChange(record, change);
  else
    createUndoAppInfo(record);
}

void UndoMgrInterface::preTouchDoc() { createUndoDocItem(); }

// --- element references ------------------------------------------------------------------------

namespace {
/// The elements `id` refers to: its deletion parents and the elements it references.
qel::Set<ElementId> referencesOf(ADocument* doc, ElementId id) {
  qel::Set<ElementId> refs;
  Element* element = doc ? doc->getElement(id) : nullptr;
  // An unknown element yields an empty set. The callers store it all the same, so the id counts as
  // met and updateElementRefsIfNotSet will not fill it in later.
  if (!element) return refs;
  qel::Set<ElementId> parents;
  element->addDeletionParents(&parents, nullptr, &refs);
  for (ElementId p : parents) refs.insert(p);
  return refs;
}
} // namespace

namespace {
// Turns an id into a map key that is never dereferenced. The multiplier is odd, so with 64-bit
// pointers different ids keep different keys, and adding 1 keeps id 0 from giving a null key: ids
// 0 and 1 become 0x9E3779B97F4A7C15 and 0x3C6EF372FE94F82A.
const void* refKeyOf(ElementId id) {
  // Consecutive ids would make one long run of slots in an address-keyed map.
  uint64_t k = (uint64_t(uint32_t(id.asInt())) + 1) * 0x9E3779B97F4A7C15ull;
  return reinterpret_cast<const void*>(uintptr_t(k));
}
} // namespace

// The result points into the m_oldElementRefs vector, so use it before the next addOldElementRefs,
// which may move the entries.
qel::Set<ElementId>* UndoMgrInterface::findOldElementRefs(ElementId id) {
  const uint32_t* index = m_oldElementRefIndex.find(refKeyOf(id));
  return index ? &m_oldElementRefs[*index].second : nullptr;
}

const qel::Set<ElementId>* UndoMgrInterface::findOldElementRefs(ElementId id) const {
  const uint32_t* index = m_oldElementRefIndex.find(refKeyOf(id));
  return index ? &m_oldElementRefs[*index].second : nullptr;
}

// The id must not be stored yet; both callers look it up first.
void UndoMgrInterface::addOldElementRefs(ElementId id, qel::Set<ElementId> refs) {
  bool added;
  // Takes the size before the append, which is the position the new entry will get: with three
  // entries stored, the index holds 3. Appending first would make it point one past the entry.
  m_oldElementRefIndex.findOrInsert(refKeyOf(id), static_cast<uint32_t>(m_oldElementRefs.size()),
                                    added);
  m_oldElementRefs.emplace_back(id, std::move(refs));
}

// Replaces a stored set with the element's present references, where updateElementRefsIfNotSet
// would keep the older one.
void UndoMgrInterface::updateElementRefs(ElementId id) {
  if (!id.isValid()) return;
  qel::Set<ElementId> refs = referencesOf(m_pADoc, id);
  if (qel::Set<ElementId>* stored = findOldElementRefs(id))
    *stored = std::move(refs);
  else
    addOldElementRefs(id, std::move(refs));
}

void UndoMgrInterface::updateElementRefsIfNotSet(ElementId id) {
  if (id.isValid() && !findOldElementRefs(id)) addOldElementRefs(id, referencesOf(m_pADoc, id));
}

void UndoMgrInterface::updateAllElementRefs() {
  Arr<ElementId> ids;
  // The ids are copied so that the loop does not walk the vector while updateElementRefs writes to
  // it.
  for (const auto& entry : m_oldElementRefs) ids.append(entry.first);
  for (ElementId id : ids) updateElementRefs(id);
}

// Overwrites what `refs` held. An element not met gives an empty set, just like one without
// references.
void UndoMgrInterface::getOldElementRefs(ElementId id, qel::Set<ElementId>* refs) const {
  if (!refs) return;
  const qel::Set<ElementId>* stored = findOldElementRefs(id);
  *refs = stored ? *stored : qel::Set<ElementId>();
}

// --- save location -------------------------------------------------------------------------------

void UndoMgrInterface::setCurrSaveLoc() {
  if (!isUndoEnabled()) return;
  // May be null, when no record lies before the position. That is a valid save location, which is
  // why validity has its own flag.
  m_pSaveLocation = getCurrent();
  m_saveLocationValid = true;
  if (const UndoShell* shell = undoShell()) shell->setModified(m_pADoc, false);
}

bool UndoMgrInterface::isAtCurrSaveLoc() const {
  if (const UndoShell* shell = undoShell())
    if (shell->isWindowInMerge(m_pADoc)) return false;
  // Tested before the pointers: after invalidation the old pointer remains and could still equal
  // the current one, for instance when both are null.
  if (!m_saveLocationValid) return false;
  return m_pSaveLocation == getCurrent();
}

void UndoMgrInterface::invalidateCurrSaveLoc() {
  m_saveLocationValid = false;
  if (const UndoShell* shell = undoShell()) shell->setModified(m_pADoc, true);
}

// --- free functions ------------------------------------------------------------------------------

UndoMgrInterface* createUndoMgr(ADocument* doc) { return new UndoMgr(doc); }

bool abortOpenModeTransactions(ADocument* doc, bool alsoTransactions) {
  if (!doc) return false;
  UndoMgrInterface* mgr = doc->getUndoMgrForWrite();
  int modes = getNumOpenDocumentModes(doc);
  if (modes == 0 || !mgr) return false;
  // Each abort must close the mode whose block it aborted; one that does not (undo
  // disabled, the failure dialog open, a block not begun with the mode) would repeat
  // forever, so the loop stops as soon as an abort leaves the count where it was.
  while (modes > 0) {
    doc->clearDocFailureInfo();
    // The open transaction goes before the block that encloses it.
    if (alsoTransactions) doc->endOrAbortUndoTransaction(EoaType::kAbort, -2);
    mgr->endOrAbortUndoTransactionBlock(EoaType::kAbort, false);
    int now = getNumOpenDocumentModes(doc);
    // With two modes open, an abort that closes one leaves 1 and the loop goes on; if the next
    // abort still leaves 1, it stops here, and the result is true although a mode remains open.
    if (now >= modes) break;
    modes = now;
  }
  return true;
}
