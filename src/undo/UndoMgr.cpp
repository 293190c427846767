// The undo manager. The history is one doubly linked list of records, oldest first, with a
// current record: records up to it are in effect, the ones after it can be redone.
// Transactions end in UndoTransactionMarker records; the records after the last marker up
// to the current one form the open transaction. Recording (createUndo*) decides whether a
// record is needed; undoing walks the records backwards (undo, abort) or forwards (redo),
// and afterwards the views, the dependency graph and the windows are brought up to date.

#include "undo/UndoMgr.h"

#include "model/ADocument.h"
#include "model/AppInfo.h"
#include "model/BuildingModules.h"
#include "model/ElemTable.h"
#include "model/Element.h"
#include "model/MessageIds.h"
#include "regen/ElemDep.h"
#include "regen/RegenStepRepository.h"
#include "tarnel/Debug.h"
#include "tarnel/DebugModeTable.h"
#include "undo/ObjectComparison.h"
#include "undo/UndoItem.h"
#include "undo/UndoLayers.h"
#include "undo/UndoSizeMgr.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// The names of the merge transactions, whose undo or redo redraws every view in full.
bool isMergeTransactionName(int nameId) {
  return nameId == 38639 || nameId == 38640 || nameId == 38641 || nameId == 38643;
}
// "Merge": the history is not undone across it once its episode has ended.
constexpr int kMergeTransactionNameId = 10664;
constexpr int kMaxOpenTransactions = 3;
constexpr int kHistoryLimit = 100;

// A command's text is its prompt, a line break and its short name ("Undo the last
// action\nUndo"): the transaction is named by what follows the first line break.
AString displayName(int nameId) {
  AString text = AString::loadString(nameId);
  const std::wstring& w = text.wstr();
  size_t cut = w.find(L'\n');
  return cut == std::wstring::npos ? text : AString(w.substr(cut + 1));
}

std::string nameText(int nameId) { return AString::loadString(nameId).astr(); }

void defaultTraceSink(const std::string& line) { std::fputs(line.c_str(), stderr); }
UndoMgr::TraceSink s_traceSink = &defaultTraceSink;

} // namespace

UndoModeWrapper::UndoModeWrapper(UndoMgrInterface* mgr) : m_pMgr(mgr) {
  if (m_pMgr->isUndoing()) dbgWarn(__LINE__, __FILE__, "Reentering UndoModeWrapper!");
  m_pMgr->setUndoing(true);
}

UndoModeWrapper::~UndoModeWrapper() {
  if (!m_pMgr->isUndoing()) dbgWarn(__LINE__, __FILE__, "Already exited UndoModeWrapper!");
  m_pMgr->setUndoing(false);
}

int getNumOpenDocumentModes(ADocument* doc) {
  if (!doc) return 0;
  int modes = 0;
  if (doc->isInMerge()) ++modes;
  if (doc->inSketchMode()) ++modes;
  if (doc->getOwnerFamilyId().asInt() >= 0) ++modes;
  return modes;
}

UndoMgr::UndoMgr(ADocument* doc)
    : UndoMgrInterface(doc), m_pSizeMgr(new UndoSizeMgr(this, USM_Transactions, kHistoryLimit)) {
  advanceTransactionId();
}

void UndoMgr::advanceTransactionId() {
  // Stamps start at -1 and the sequence at 1: no object passes for recorded by accident.
  static int s_lastTransactionId = 0;
  m_transactionId = ++s_lastTransactionId;
}

UndoMgr::~UndoMgr() {
  // The document is going: the records go without the bookkeeping a flush does. The list
  // is unlinked from its first record on, so that no record deletes the rest recursively.
  m_pCurrent = nullptr;
  m_pFirst.reset();
}

UndoMgr::TraceSink UndoMgr::setTraceSink(TraceSink sink) {
  TraceSink previous = s_traceSink;
  s_traceSink = sink ? sink : &defaultTraceSink;
  return previous;
}

bool UndoMgr::isTracing() { return DebugModeTable::isSet(debugMode::kTrace); }

void UndoMgr::trace(const std::string& line) const { s_traceSink(line); }

std::string UndoMgr::printList() const {
  std::string list;
  for (const UndoItem* item = getFirst(); item; item = item->getNext()) {
    if (item == m_pCurrent) list += '*';
    list += item->undoPrintThis();
    list += ' ';
  }
  return list + "\n";
}

// --- the list ----------------------------------------------------------------------------------

bool UndoMgr::isPositionClean() const { return !m_pCurrent || m_pCurrent->isTransactionMarker(); }

int64_t UndoMgr::getRecordBytes() const {
  int64_t bytes = 0;
  for (const UndoItem* item = getFirst(); item; item = item->getNext())
    bytes += static_cast<int64_t>(item->heldBytes());
  return bytes;
}

UndoItem* UndoMgr::getNextSafe() const {
  return m_pCurrent ? m_pCurrent->getNext() : m_pFirst.get();
}

const UndoItem* UndoMgr::getItem(int index) const {
  if (index < 0) return nullptr;
  const UndoItem* item = getFirst();
  for (; item && index > 0; --index) item = item->getNext();
  return item;
}

Arr<const UndoItem*> UndoMgr::getOpenRecords() const {
  Arr<const UndoItem*> open;
  const UndoItem* start = m_pCurrent;
  while (start && !start->isTransactionMarker()) start = start->getPrevious();
  const UndoItem* item = start ? start->getNext() : getFirst();
  if (!m_pCurrent || m_pCurrent->isTransactionMarker()) return open;
  for (; item; item = item->getNext()) {
    open.append(item);
    if (item == m_pCurrent) break;
  }
  return open;
}

void UndoMgr::linkAfterCurrent(Owner<UndoItem> item) {
  UndoItem* raw = item.get();
  Owner<UndoItem>& slot = m_pCurrent ? m_pCurrent->m_pNext : m_pFirst;
  raw->m_pNext = std::move(slot);
  if (raw->m_pNext) raw->m_pNext->m_pPrevious = raw;
  raw->m_pPrevious = m_pCurrent;
  slot = std::move(item);
  m_pCurrent = raw;
  ++m_itemCount;
  raw->m_sequence = ++m_lastSequence;
  indexRecord(raw);
  m_pSizeMgr->itemAdded(raw);
  if (isTracing()) trace("add: " + raw->undoPrintThis() + "\n");
}

namespace {
/// An element id as a key of the pointer map: never null, one key per id, and spread over
/// the bits (consecutive ids would otherwise fill one run of slots, through which every
/// look-up of an id not in the map would walk).
const void* keyOf(ElementId id) {
  uint64_t k = (uint64_t(uint32_t(id.asInt())) + 1) * 0x9E3779B97F4A7C15ull;
  return reinterpret_cast<const void*>(uintptr_t(k));
}
} // namespace

void UndoMgr::indexRecord(UndoItem* item) {
  if (item->isTransactionMarker()) {
    // The open transaction is committed: its records are found by walking from now on.
    clearOpenIndex();
  } else if (item->isInternalTransactionMarker()) {
    m_openInternalMarkers.push_back(item->m_sequence);
  } else if (UndoElementBase* rec = item->asUndoElementBase()) {
    bool added;
    UndoElementBase*& newest = m_openByElement.findOrInsert(keyOf(rec->getElementId()), rec, added);
    rec->m_pOlderOfElement = added ? nullptr : newest;
    newest = rec;
  }
}

void UndoMgr::unindexRecord(UndoItem* item) {
  if (item->isInternalTransactionMarker()) {
    auto at =
        std::find(m_openInternalMarkers.begin(), m_openInternalMarkers.end(), item->m_sequence);
    if (at != m_openInternalMarkers.end()) m_openInternalMarkers.erase(at);
    return;
  }
  UndoElementBase* rec = item->asUndoElementBase();
  if (!rec || m_openByElement.size() == 0) return;
  const void* key = keyOf(rec->getElementId());
  UndoElementBase* const* newest = m_openByElement.find(key);
  if (!newest) return;
  if (*newest == rec) {
    if (rec->m_pOlderOfElement) {
      bool added;
      m_openByElement.findOrInsert(key, nullptr, added) = rec->m_pOlderOfElement;
    } else {
      m_openByElement.erase(key);
    }
  } else {
    UndoElementBase* newer = *newest;
    while (newer && newer->m_pOlderOfElement != rec) newer = newer->m_pOlderOfElement;
    if (!newer) return; // a record of a committed transaction
    newer->m_pOlderOfElement = rec->m_pOlderOfElement;
  }
  rec->m_pOlderOfElement = nullptr;
}

void UndoMgr::clearOpenIndex() {
  if (m_openByElement.size() > 0) m_openByElement = FlatPointerMap<UndoElementBase*>();
  m_openInternalMarkers.clear();
}

uint64_t UndoMgr::currentLevelStart() const {
  return m_openInternalMarkers.empty() ? 0 : m_openInternalMarkers.back();
}

UndoElement* UndoMgr::newestStateRecord(ElementId id) const {
  UndoElementBase* const* newest = m_openByElement.find(keyOf(id));
  if (!newest) return nullptr;
  uint64_t start = currentLevelStart();
  for (UndoElementBase* rec = *newest; rec; rec = rec->m_pOlderOfElement) {
    if (rec->m_sequence <= start) break;
    UndoElement* element = rec->asUndoElement();
    if (element && element->getAction() != UEA_Appearance) return element;
  }
  return nullptr;
}

int UndoMgr::countStateRecords(ElementId id) const {
  UndoElementBase* const* newest = m_openByElement.find(keyOf(id));
  int count = 0;
  for (UndoElementBase* rec = newest ? *newest : nullptr; rec; rec = rec->m_pOlderOfElement) {
    UndoElement* element = rec->asUndoElement();
    if (element && element->getAction() != UEA_Appearance) ++count;
  }
  return count;
}

void UndoMgr::foldDeletion(ElementId id, UndoElement* into) {
  UndoElementBase* const* newest = m_openByElement.find(keyOf(id));
  if (!newest) return;
  // Newest first, down to the record folded into.
  Arr<UndoItem*> newer;
  for (UndoElementBase* rec = *newest; rec && rec != into; rec = rec->m_pOlderOfElement)
    newer.append(rec);
  for (UndoItem* item : newer) removeUndoItem(item);
  if (into->getAction() == UEA_Modify)
    into->setAction(UEA_Delete); // keeps what it holds
  else if (into->getAction() == UEA_Create)
    removeUndoItem(into); // created and deleted: nothing is left to record
}

void UndoMgr::addUndoItem(Owner<UndoItem> item) {
  ADocument* doc = getADocument();
  if (isPositionClean()) {
    // Every transaction opens with the view state of the window the user works in.
    if (const UndoWindowRecords* windows = undoWindowRecords()) {
      if (Owner<UndoItem> view = windows->makeRecord(this, doc)) {
        view->setUserChange(doc->isUserChanging());
        linkAfterCurrent(std::move(view));
      }
    }
  }
  if (m_openTransactions.isEmpty())
    dbgWarn(__LINE__, __FILE__, "Adding element before BeginTransaction!");
  item->setUserChange(doc ? bool(doc->isUserChanging()) : false);
  linkAfterCurrent(std::move(item));
}

void UndoMgr::removeUndoItems(UndoItem* first, UndoItem* last) {
  if (!first) return;
  m_pSizeMgr->itemsRemoved(first, last);
  UndoItem* end = first;
  bool currentInRun = false;
  int count = 0;
  for (UndoItem* item = first; item; item = item->getNext()) {
    end = item;
    ++count;
    unindexRecord(item);
    if (item == m_pCurrent) currentInRun = true;
    if (item == getCurrSaveLoc()) invalidateCurrSaveLoc();
    if (item == last) break;
  }
  UndoItem* before = first->getPrevious();
  if (currentInRun) m_pCurrent = before;
  Owner<UndoItem>& slot = before ? before->m_pNext : m_pFirst;
  Owner<UndoItem> run = std::move(slot);
  Owner<UndoItem> rest = std::move(end->m_pNext);
  if (rest) rest->m_pPrevious = before;
  slot = std::move(rest);
  m_itemCount -= count;
  // The run's last record links to nothing now: deleting the run deletes only the run.
}

void UndoMgr::dropEffectiveRecordsBeforeSaveLocation() {
  // A save location before the first record names the state that undoing everything gives
  // back. Once records in effect at the front of the history go without being undone,
  // that state can no longer be reached.
  if (m_pCurrent && !getCurrSaveLoc()) invalidateCurrSaveLoc();
}

void UndoMgr::removeUndoTransactions(const UndoItem* first, const UndoItem* last, int count) {
  if (first == getFirst()) dropEffectiveRecordsBeforeSaveLocation();
  removeUndoItems(const_cast<UndoItem*>(first), const_cast<UndoItem*>(last));
  count = std::min(count, m_transactionNames.size());
  for (int i = 0; i < count; ++i) m_transactionNames.removeAt(0);
  m_position = std::max(m_position - count, 0);
}

void UndoMgr::destroyRedoItems() {
  removeUndoItems(getNextSafe(), nullptr);
  if (m_transactionNames.size() > m_position) m_transactionNames.setSize(m_position);
}

bool UndoMgr::atTransactionMarker() const {
  if (!m_pCurrent) {
    dbgWarn(__LINE__, __FILE__, "no current marker");
    return false;
  }
  return m_pCurrent->isTransactionMarker();
}

bool UndoMgr::atInternalTransactionMarker() const {
  if (!m_pCurrent || m_pCurrent->isTransactionMarker()) {
    dbgWarn(__LINE__, __FILE__, "no current marker");
    return false;
  }
  return m_pCurrent->isInternalTransactionMarker();
}

bool UndoMgr::stopReached(StopAt stop) const {
  switch (stop) {
  case StopAt::Clean: return isPositionClean();
  case StopAt::TransactionMarker: return atTransactionMarker();
  case StopAt::InternalMarker:
    // Never back into committed transactions: a missing internal marker stops the walk at
    // the start of the enclosing transaction.
    if (isPositionClean()) return true;
    return atInternalTransactionMarker();
  }
  return true;
}

// --- queries -----------------------------------------------------------------------------------

bool UndoMgr::isInATransaction() const {
  return isUndoEnabled() && !isUndoing() && !m_openTransactions.isEmpty();
}

int UndoMgr::getNumUndoItems() const { return isUndoEnabled() ? m_position : 0; }

int UndoMgr::getNumRedoItems() const {
  return isUndoEnabled() ? m_transactionNames.size() - m_position : 0;
}

int UndoMgr::getUndoTransactionNameId(int index) const {
  int i = m_position - index - 1;
  if (!isUndoEnabled() || index < 0 || i < 0 || i >= m_transactionNames.size()) return -1;
  return m_transactionNames[i];
}

int UndoMgr::getRedoTransactionNameId(int index) const {
  int i = m_position + index;
  if (!isUndoEnabled() || index < 0 || i < 0 || i >= m_transactionNames.size()) return -1;
  return m_transactionNames[i];
}

AString UndoMgr::getUndoTransactionName(int index) const {
  int i = m_position - index - 1;
  if (!isUndoEnabled() || index < 0 || i < 0 || i >= m_transactionNames.size()) return AString();
  return displayName(m_transactionNames[i]);
}

AString UndoMgr::getRedoTransactionName(int index) const {
  int i = m_position + index;
  if (!isUndoEnabled() || index < 0 || i < 0 || i >= m_transactionNames.size()) return AString();
  return displayName(m_transactionNames[i]);
}

const Element* UndoMgr::getMostCurrentElementCopy(ElementId id) const {
  for (const UndoItem* item = m_pCurrent; item; item = item->getPrevious()) {
    const UndoElement* rec = item->asUndoElement();
    if (rec && rec->getElementId() == id)
      return rec->getSavedRec() ? rec->getSavedRec()->getElement() : nullptr;
  }
  return nullptr;
}

// --- user-changeable elements and collecting -----------------------------------------------------

void UndoMgr::addToUserChangeableElements(ElementId id) {
  // The set belongs to the open transaction; outside one (or with undo off) there is
  // nothing to register into, and a set that nobody clears would only grow.
  if (id.isValid() && isUndoEnabled() && isInATransaction()) {
    bool added;
    m_userChangeable.findOrInsert(keyOf(id), true, added);
  }
}

void UndoMgr::addToUserChangeableElements(const qel::Set<ElementId>& ids) {
  for (ElementId id : ids) addToUserChangeableElements(id);
}

void UndoMgr::addToUserChangeableElements(const Arr<ElementId>& ids) {
  if (isUndoEnabled() && isInATransaction())
    m_userChangeable.reserve(m_userChangeable.size() + size_t(ids.size()));
  for (ElementId id : ids) addToUserChangeableElements(id);
}

bool UndoMgr::isElementRegisteredForUserChange(ElementId id) const {
  return m_userChangeable.find(keyOf(id)) != nullptr;
}

void UndoMgr::startCollectingElements(Arr<ElementId>* ids) {
  if (isUndoEnabled()) m_pCollecting = ids;
}

void UndoMgr::finishCollectingElements() {
  if (isUndoEnabled()) m_pCollecting = nullptr;
}

// --- transactions --------------------------------------------------------------------------------

template <class Ids> void UndoMgr::beginTransactionFor(int nameId, bool append, const Ids& ids) {
  m_initialTransactionId = m_transactionId;
  bool recordsOpen = !isPositionClean();
  if (append && recordsOpen) {
    m_appendPending = true;
  } else {
    m_appendPending = false;
    clearUserChangeableElements();
    clearAllElementRefs();
  }
  if (!append && recordsOpen) {
    int innermost = m_openTransactions.isEmpty() ? -1 : m_openTransactions.last();
    dbgWarn(__LINE__, __FILE__,
            ("Already in middle of transaction: " + nameText(innermost)).c_str());
    return;
  }
  if (m_openTransactions.size() >= kMaxOpenTransactions) {
    std::string message = "Too many open transactions:";
    for (int open : m_openTransactions) message += " " + std::to_string(open);
    message += " and " + std::to_string(nameId);
    dbgWarn(__LINE__, __FILE__, message.c_str());
    return;
  }
  m_openTransactions.append(nameId);
  if (isTracing()) trace("pushing transaction " + std::to_string(nameId) + "\n");
  noteDocumentInTransaction(getADocument());
  addToUserChangeableElements(ids);
}

void UndoMgr::beginTransaction(int nameId, bool append, const Arr<ElementId>& ids) {
  beginTransactionFor(nameId, append, ids);
}

void UndoMgr::beginTransaction(int nameId, bool append, const qel::Set<ElementId>& ids) {
  beginTransactionFor(nameId, append, ids);
}

void UndoMgr::beginTransaction(int nameId, bool append, ElementId id) {
  beginTransactionFor(nameId, append, id);
}

void UndoMgr::popOpenTransaction() {
  if (m_openTransactions.isEmpty()) {
    dbgWarn(__LINE__, __FILE__,
            "Trying to end non-existent transaction -- please ignore if in middle of crash "
            "protection");
    return;
  }
  if (isTracing()) trace("popping transaction " + std::to_string(m_openTransactions.last()) + "\n");
  m_openTransactions.removeAt(m_openTransactions.size() - 1);
}

void UndoMgr::endTransaction(int nameId, bool append) {
  if (m_appendPending) {
    m_appendPending = false;
    if (append) {
      popOpenTransaction();
      return;
    }
  }
  checkUndoNecessity(nameId);
  if (isPositionClean()) {
    // Nothing recorded: no marker, no name.
    if (isTracing()) trace("ignoring: " + nameText(nameId) + "\n");
    popOpenTransaction();
    return;
  }

  bool markModified = true;
  UndoItem* marker = nullptr;
  {
    UndoModeWrapper wrapper(this);
    cleanDBViews();
    addUndoItem(Owner<UndoItem>(new UndoTransactionMarker));
    marker = m_pCurrent;
    if (!append) {
      if (isTracing()) trace("marking: " + nameText(nameId) + "\n");
      destroyRedoItems();
      m_transactionNames.append(nameId);
      ++m_position;
      if (const UndoJournal* journal = undoJournal())
        journal->journalCommit(nameId, getUndoTransactionName(0));
    } else {
      markModified = appendToPreviousTransaction(marker);
    }
    advanceTransactionId();
  }
  {
    try {
      m_pSizeMgr->trim();
    } catch (...) {
      if (DebugModeTable::isSet(debugMode::kPassExceptions)) throw;
    }
  }
  if (markModified) markDocumentModified(true);
  if (isTracing()) trace("after mark transaction: " + printList());
  // The size limit may have taken the new transaction itself (a limit of 0).
  if (marker && marker == m_pCurrent && DebugModeTable::isSet(debugMode::kShowRecorded))
    showRecordedElements(marker);
  clearUserChangeableElements();
  clearAllElementRefs();
  popOpenTransaction();
}

bool UndoMgr::appendToPreviousTransaction(UndoItem*& marker) {
  UndoItem* previous = marker->getPrevious();
  while (previous && !previous->isTransactionMarker()) previous = previous->getPrevious();
  if (previous) {
    // The two transactions become one under the earlier name. The record after the
    // earlier marker goes with it only when it is the view record of the appended
    // transaction; otherwise it is the first change, which must stay.
    if (isTracing()) trace("appending transaction.\n");
    UndoItem* last = previous;
    if (previous->getNext() && previous->getNext()->isViewItem()) last = previous->getNext();
    // A block that starts after the earlier transaction now starts after the joined one.
    auto* joined = marker->asUndoTransactionMarker();
    for (int b = previous->asUndoTransactionMarker()->getBlockCount(); b > 0; --b)
      joined->raiseBlockCount();
    removeUndoItems(previous, last);
    // What could be redone was recorded before this change: it cannot follow it.
    destroyRedoItems();
    return true;
  }
  // Nothing to join: the whole history goes; the changes stay, and cannot be undone.
  if (isTracing()) trace("aborting append transaction.\n");
  bool hadRedo = marker->getNext() != nullptr;
  dropEffectiveRecordsBeforeSaveLocation();
  removeUndoItems(m_pFirst.get(), nullptr);
  m_pCurrent = nullptr;
  marker = nullptr;
  m_transactionNames.clear();
  m_position = 0;
  return hadRedo;
}

void UndoMgr::abortTransaction() {
  if (!isPositionClean()) {
    UndoModeWrapper wrapper(this);
    processStartUndo(false);
    baseAbortTransaction(0);
    processEndUndo(true, false);
    if (isTracing()) trace("after abort transaction: " + printList());
  }
  clearUserChangeableElements();
  clearAllElementRefs();
  popOpenTransaction();
}

void UndoMgr::markDocumentModified(bool modified) {
  if (const UndoShell* shell = undoShell()) shell->setModified(getADocument(), modified);
}

void UndoMgr::showRecordedElements(const UndoItem* marker) {
  const UndoDialogs* dialogs = undoDialogs();
  if (!dialogs) return;
  // The elements the transaction recorded, deletions excepted.
  Arr<ElementId> recorded;
  for (const UndoItem* item = marker->getPrevious(); item && !item->isTransactionMarker();
       item = item->getPrevious())
    if (const UndoElement* rec = item->asUndoElement())
      if (rec->getAction() != UEA_Delete) recorded.append(rec->getElementId());
  dialogs->showRecordedElements(getADocument(), recorded);
}

// --- undoing -------------------------------------------------------------------------------------

int UndoMgr::undoTransactionLoop(StopAt stop, bool backwards, int flags) {
  ADocument* doc = getADocument();
  int passed = 0;
  while (m_pCurrent && !stopReached(stop)) {
    if (!(flags & kNoUndo)) {
      UndoItem* item = m_pCurrent;
      RegenStepRepository::NoSteps noSteps(doc->getRegenStepRepository());
      UserChangeSetter userChange(doc, item->getUserChange());
      if (isTracing()) trace("undoing: " + item->undoPrintThis() + "\n");
      item->undoWith(*this, !(flags & kNoSwap));
      m_pSizeMgr->itemResized(item);
    }
    ++passed;
    if (backwards) {
      m_pCurrent = m_pCurrent->getPrevious();
    } else {
      // A list that does not end in a marker keeps its last record current.
      UndoItem* next = getNextSafe();
      if (!next) break;
      m_pCurrent = next;
    }
  }
  return passed;
}

void UndoMgr::baseAbortTransaction(int flags) {
  UndoItem* noted = m_pCurrent;
  undoTransactionLoop(StopAt::Clean, true, flags | kNoSwap);
  advanceTransactionId();
  if (noted && noted != m_pCurrent) removeUndoItems(getNextSafe(), noted);
}

void UndoMgr::baseUndoTransaction() {
  if (!m_pCurrent) return;
  if (!m_pCurrent->isTransactionMarker()) baseAbortTransaction(0);
  if (!m_pCurrent) return;
  int index = m_position - 1;
  int nameId = index >= 0 && index < m_transactionNames.size() ? m_transactionNames[index] : -1;
  m_pCurrent = m_pCurrent->getPrevious(); // over the marker
  undoTransactionLoop(StopAt::Clean, true, 0);
  if (isTracing()) trace("undo: " + nameText(nameId) + "\n");
  if (isMergeTransactionName(nameId)) m_fullUpdateNeeded = true;
  if (m_position > 0) --m_position;
}

void UndoMgr::baseRedoTransaction() {
  // Records of an open transaction lie between the position and the redo side: they are
  // rolled back first, as an undo does, so that the redo follows committed state only.
  if (m_pCurrent && !m_pCurrent->isTransactionMarker()) baseAbortTransaction(0);
  UndoItem* next = getNextSafe();
  if (!next) return;
  int nameId = m_position < m_transactionNames.size() ? m_transactionNames[m_position] : -1;
  m_pCurrent = next;
  undoTransactionLoop(StopAt::TransactionMarker, false, 0);
  if (isTracing()) trace("redo: " + nameText(nameId) + "\n");
  if (isMergeTransactionName(nameId)) m_fullUpdateNeeded = true;
  ++m_position;
}

void UndoMgr::undoTransactionsDriver(int count) {
  if (isUndoing()) return;
  {
    UndoModeWrapper wrapper(this);
    processStartUndo(true);
    for (int i = 0; i < count; ++i) baseUndoTransaction();
    if (isTracing()) trace("after undo transactions: " + printList());
    processEndUndo(true, false);
  }
  markDocumentModified(!isAtCurrSaveLoc());
}

void UndoMgr::redoTransactionsDriver(int count) {
  if (isUndoing()) return;
  {
    UndoModeWrapper wrapper(this);
    processStartUndo(true);
    for (int i = 0; i < count; ++i) {
      baseRedoTransaction();
      if (isTracing()) trace("after redo transaction: " + printList());
    }
    processEndUndo(true, false);
  }
  markDocumentModified(!isAtCurrSaveLoc());
}

void UndoMgr::processStartUndo(bool endEditing) {
  ADocument* doc = getADocument();
  m_openModesAtUndoStart = getNumOpenDocumentModes(doc);
  m_modifiedElems.clear();
  m_deletedElems.clear();
  m_fullUpdateNeeded = false;
  if (endEditing)
    if (const UndoShell* shell = undoShell()) shell->endEditing(doc);
}

void UndoMgr::processEndUndo(bool clearSelection, bool internal) {
  ADocument* doc = getADocument();
  if (!doc) return;
  {
    UserChangeSetter userChange(doc, false);
    Arr<ElementId> modified;
    Arr<ElementId> deleted;
    for (ElementId id : m_modifiedElems) modified.append(id);
    for (ElementId id : m_deletedElems) deleted.append(id);
    doc->updateDBViews(modified, deleted, nullptr);
    // What the undone or redone records swapped in may depend on other elements.
    for (ElementId id : modified) markElemDepDirty(doc, id);
    for (ElementId id : deleted) markElemDepDirty(doc, id);
    if (doc->getMFCDoc())
      for (ElementId id : modified)
        if (Element* element = doc->getElement(id)) element->clearTransientState(doc);
    m_modifiedElems.clear();
    m_deletedElems.clear();
  }
  if (internal) return;
  syncBlocksWithOpenModes();
  if (!doc->getMFCDoc()) {
    doc->clearRegenSteps();
    return;
  }
  if (clearSelection)
    if (const UndoWindowRecords* windows = undoWindowRecords()) windows->clearSelection(doc);
  cleanDBViews();
  doc->updateAllViews(nullptr, m_fullUpdateNeeded ? 1 : 0, nullptr);
  doc->updateToolbarAndMenu();
  if (!buildingModules::reconcileSketchDialogBars(doc))
    dbgCrash(__LINE__, __FILE__, "reconcileSketchDialogBars not found");
  if (const UndoShell* shell = undoShell()) shell->updateWindowTitles(doc);
  doc->clearRegenSteps();
}

void UndoMgr::syncBlocksWithOpenModes() {
  int now = getNumOpenDocumentModes(getADocument());
  // Each mode that the undo, redo or abort left gives up the block it held; each mode it
  // entered holds a block again.
  for (int closed = m_openModesAtUndoStart - now; closed > 0; --closed) {
    if (m_blockStarts.isEmpty()) {
      dbgWarn(__LINE__, __FILE__, "unmatched begin/end transaction blocks after undo!");
      break;
    }
    m_pSizeMgr->pop();
    m_blockStarts.removeAt(m_blockStarts.size() - 1);
  }
  for (int entered = now - m_openModesAtUndoStart; entered > 0; --entered) {
    m_pSizeMgr->push(0, USM_Suspended);
    m_blockStarts.append(0);
  }
  m_openModesAtUndoStart = now;
}

void UndoMgr::cleanDBViews() {
  // Only the windows of a shell document show views.
  ADocument* doc = getADocument();
  if (!doc || !doc->getMFCDoc()) return;
  if (const UndoViewRecords* views = undoViewRecords()) views->cleanOpenViews(doc);
}

// --- the end of an episode, flushing, windows ------------------------------------------------

void UndoMgr::onEndOfEpisode(bool trim) {
  for (UndoItem* item = m_pFirst.get(); item; item = item->getNext()) item->onEndOfEpisode();
  if (!trim) return;
  for (int i = 0; i < m_position; ++i) {
    int index = m_position - i - 1;
    if (index < m_transactionNames.size() && m_transactionNames[index] == kMergeTransactionNameId) {
      removeOldestUndoTransactions(static_cast<unsigned>(m_position - i));
      return;
    }
  }
}

void UndoMgr::flushUndoManager() {
  UndoModeWrapper wrapper(this);
  if (!m_modifiedElems.isEmpty() || !m_deletedElems.isEmpty())
    dbgWarn(__LINE__, __FILE__, "flushing unclean undo mgr");
  dropEffectiveRecordsBeforeSaveLocation();
  removeUndoItems(m_pFirst.get(), nullptr);
  m_pCurrent = nullptr;
  m_transactionNames.clear();
  m_position = 0;
  advanceTransactionId();
  m_openTransactions.clear();
}

void UndoMgr::removeOldestUndoTransactions(unsigned count) {
  int total = m_transactionNames.size();
  int keep = total - static_cast<int>(std::min<unsigned>(count, 1u << 30));
  keep = std::max(keep, 0);
  if (keep >= total) return;
  m_pSizeMgr->push(keep, USM_Transactions);
  try {
    m_pSizeMgr->trim();
  } catch (...) {
    m_pSizeMgr->pop();
    if (DebugModeTable::isSet(debugMode::kPassExceptions)) throw;
    return;
  }
  m_pSizeMgr->pop();
}

void UndoMgr::removeUndoItemsForDeletedView(const UndoWindow* window) {
  if (!window) return;
  for (UndoItem* item = m_pFirst.get(); item;) {
    UndoItem* next = item->getNext();
    if (item->isOfWindow(window)) removeUndoItem(item);
    item = next;
  }
  // Transactions left empty go, with their names.
  int transaction = 0;
  for (UndoItem* item = m_pFirst.get(); item;) {
    UndoItem* next = item->getNext();
    if (item->isTransactionMarker()) {
      UndoItem* previous = item->getPrevious();
      if (!previous || previous->isTransactionMarker()) {
        bool beforePosition = false;
        for (const UndoItem* c = m_pCurrent; c; c = c->getPrevious())
          if (c == item) {
            beforePosition = true;
            break;
          }
        removeUndoItem(item);
        if (transaction < m_transactionNames.size()) m_transactionNames.removeAt(transaction);
        if (beforePosition && m_position > 0) --m_position;
      } else {
        ++transaction;
      }
    }
    item = next;
  }
}

// --- recording ---------------------------------------------------------------------------------

bool UndoMgr::canCreateUndoElement(ElementId id, UndoElementAction action) {
  if (!id.isValid() || isUndoing()) return false;
  const ElemRec* rec = getADocument()->getElemRec(id);
  Element* element = rec ? rec->getElement() : nullptr;
  if (!element) {
    // No record can be made from a record without element.
    dbgWarn(__LINE__, __FILE__, "element probably deleted!");
    return false;
  }
  // The stamp says the element was recorded in this transaction; the open transaction's
  // own records say so too where a stamp cannot (an element put back by an abort is a copy
  // that carries no stamp, and an internal transaction that ended or was aborted moved the
  // counter on).
  bool stamped = element->getLastTransactionId() == m_transactionId;
  UndoElement* newest = newestStateRecord(id);
  if (action == UEA_Modify || action == UEA_Appearance) {
    if (stamped || newest) return false;
  } else if (action == UEA_Delete && newest && newest->getAction() != UEA_Delete) {
    // Modified and then deleted: the modification record becomes the deletion record.
    // Created and then deleted: nothing is left to record.
    foldDeletion(id, newest);
    return false;
  }
  return !element->isTransient();
}

bool UndoMgr::passesSpecialDeletionUndoCheck(ElementId id, UndoElementAction action,
                                             bool keepLive) {
  if (!isUndoing() || action != UEA_Delete || keepLive) return true;
  ADocument* doc = getADocument();
  Element* element = doc->getElement(id);
  if (!element || element->isTransient()) return true;
  UndoElement* undoing = m_pCurrent ? m_pCurrent->asUndoElement() : nullptr;
  if (!undoing || !undoing->getSavedRecForWrite()) return true;
  // A creation record being undone keeps the element object itself, for the redo.
  ElemRec& live = doc->getElemRecForWrite(id);
  undoing->getSavedRecForWrite()->setElement(live.relinquishElement());
  return false;
}

void UndoMgr::checkUndoNecessity(int nameId) {
  ADocument* doc = getADocument();
  for (UndoItem* item = m_pCurrent; item && !item->isTransactionMarker();
       item = item->getPrevious()) {
    UndoElement* rec = item->asUndoElement();
    if (!rec || rec->getAction() != UEA_Modify || !rec->hasSavedState()) continue;
    // Only an element's one record can tell that the transaction left it unchanged: with
    // more, the element's state at the start is not the one this record holds.
    if (countStateRecords(rec->getElementId()) != 1) continue;
    const Element* live = doc->getElement(rec->getElementId());
    if (!live) continue;
    if (rec->keepsImage()) {
      if (!rec->savedStateEquals(doc->getElemRecForWrite(rec->getElementId()))) continue;
    } else {
      // A record the image walk did not take is compared field by field.
      const ElemRec* saved = rec->getSavedRec();
      if (!saved->getElement()) continue;
      // The element and its graphics are compared together: the element's geometry table
      // points into its graphics.
      ObjectComparison comparison;
      if (!comparison.compare(*live, *saved->getElement())) continue;
      const GRep* liveGRep = doc->getGRep(rec->getElementId());
      const GRep* savedGRep = saved->getGRep();
      if (liveGRep || savedGRep) {
        if (!liveGRep || !savedGRep || !comparison.compare(*liveGRep, *savedGRep)) continue;
      }
      if (!comparison.referencesAgree()) continue;
    }
    if (DebugModeTable::isSet(debugMode::kReportVacuous)) {
      char head[200];
      std::snprintf(head, sizeof head,
                    "Vacuous undo record for element of type %s element id %d in transaction "
                    "of type ",
                    live->GetRuntimeClass()->name(), rec->getElementId().asInt());
      std::string message = std::string(head) + "\"" + nameText(nameId) + "\"" +
                            ".  Replacing extraneous item with appearance change.  ";
      dbgWarn(__LINE__, __FILE__, message.c_str());
    }
    rec->setAction(UEA_Appearance);
    m_pSizeMgr->itemResized(rec);
  }
}

void UndoMgr::createUndoElement(ElementId id, UndoElementAction action, bool keepLive) {
  ADocument* doc = getADocument();
  if (!doc) return;
  // Whatever the action, and whether or not a record is made: what the element depends
  // on may be about to change.
  markElemDepDirty(doc, id);
  if (isInModScopeUpdate()) {
    if (canCreateUndoElement(id, action) && (action == UEA_Create || action == UEA_Delete))
      dbgWarn(__LINE__, __FILE__,
              "Creation/Deletion/SetTransient of elements not allowed in UpdateTempElements!  "
              "Please fix.");
    return;
  }
  if (!isUndoEnabled()) return;
  if (!passesSpecialDeletionUndoCheck(id, action, keepLive)) return;
  if (!canCreateUndoElement(id, action)) return;
  UndoModeWrapper wrapper(this);
  RegenStepRepository::NoSteps noSteps(doc->getRegenStepRepository());
  if (m_pCollecting) m_pCollecting->append(id);
  ElemRec& live = doc->getElemRecForWrite(id);
  Element* element = live.getElement();
  addUndoItem(UndoElement::make(live, action, keepLive));
  // An appearance record holds no state: a modification in the same transaction still
  // makes its own record.
  if (action != UEA_Appearance && element) element->setLastTransactionId(m_transactionId);
}

void UndoMgr::createUndoDBView(ElementId id, UndoElementAction action) {
  const UndoViewRecords* views = undoViewRecords();
  if (!views || !isUndoEnabled() || isUndoing() || !id.isValid()) return;
  ADocument* doc = getADocument();
  Element* view = doc->getElement(id);
  DBG_ASSERT_MSG(view && views->isView(view),
                 "a view record asked for an element that is not a view");
  if (views->viewStamp(view) == m_transactionId) return;
  UndoModeWrapper wrapper(this);
  addUndoItem(views->makeRecord(doc, id, action));
  views->setViewStamp(view, m_transactionId);
}

void UndoMgr::createUndoDocItem() {
  ADocument* doc = getADocument();
  if (!doc || !isUndoEnabled() || isUndoing() || doc->getLastTransactionId() == m_transactionId)
    return;
  UndoModeWrapper wrapper(this);
  addUndoItem(Owner<UndoItem>(new UndoDocItem(doc)));
  doc->setLastTransactionId(m_transactionId);
}

void UndoMgr::createUndoAppInfo(AppInfo* record) {
  if (!record || !isUndoEnabled() || isUndoing()) return;
  if (record->getLastTransactionId() == m_transactionId) return;
  UndoModeWrapper wrapper(this);
  addUndoItem(Owner<UndoItem>(new UndoAppInfo(this, *record)));
  record->setLastTransactionId(m_transactionId);
}

void UndoMgr::createUndoAppInfoIdChange(AppInfo* record, const AppInfoIdChange& change) {
  if (!record || !isUndoEnabled() || isUndoing()) return;
  // The whole copy taken earlier in the transaction holds the state before it already.
  if (record->getLastTransactionId() == m_transactionId) return;
  UndoModeWrapper wrapper(this);
  addUndoItem(Owner<UndoItem>(new UndoAppInfoIdChange(this, record->getInfoType(), change)));
}

// --- what the records need of the document ---------------------------------------------------

void UndoMgr::replaceAppInfo(AppInfo* record) {
  AppInfo::replaceAppInfoDuringUndo(getADocument(), record);
}

void UndoMgr::replaceElementInDocument(ElementId id, ElemRec* newRecord, Owner<ElemRec>* oldRecord,
                                       bool markModified) {
  getADocument()->internalReplaceElement(id, newRecord, oldRecord, markModified);
}

void UndoMgr::deleteElementFromDocument(ElementId id) {
  getADocument()->deleteElement(id, nullptr);
}

ElemRec& UndoMgr::getLiveRecord(ElementId id) { return getADocument()->getElemRecForWrite(id); }
