// The undo manager. The history is one array of records, oldest first, with the index of
// the current record: records up to it are in effect, the ones after it can be redone.
// Transactions end in UndoTransactionMarker records; the records after the last marker up
// to the current one form the open transaction. Recording (createUndo*) decides whether a
// record is needed; undoing walks the records backwards (undo, abort) or forwards (redo).

#include "undo/UndoMgr.h"

#include "canvas/Canvas.h"
#include "canvas/ModScope.h"
#include "model/ADocument.h"
#include "model/AppInfo.h"
#include "model/ElemTable.h"
#include "model/Element.h"
#include "regen/RegenStepRepository.h"
#include "shell/MFCDoc.h"
#include "tarnel/Debug.h"
#include "undo/UndoItem.h"
#include "views/DBView.h"

#include <algorithm>
#include <string>

namespace {
// The names of the merge transactions, whose undo or redo redraws every view in full.
bool isMergeTransactionName(int nameId) {
  return nameId == 38639 || nameId == 38640 || nameId == 38641 || nameId == 38643;
}
// "Merge": the history is not undone across it once its episode has ended.
constexpr int kMergeTransactionNameId = 10664;

AString displayName(int nameId) {
  AString text = AString::loadString(nameId);
  const std::wstring& w = text.wstr();
  size_t cut = w.find(L'\n');
  return cut == std::wstring::npos ? text : AString(w.substr(0, cut));
}
} // namespace

UndoModeWrapper::UndoModeWrapper(UndoMgrInterface* mgr) : m_pMgr(mgr) {
  if (m_pMgr->isUndoing()) dbgWarn(__LINE__, __FILE__, "Reentering UndoModeWrapper!");
  m_pMgr->setUndoing(true);
}

UndoModeWrapper::~UndoModeWrapper() {
  if (!m_pMgr->isUndoing()) dbgWarn(__LINE__, __FILE__, "Already exited UndoModeWrapper!");
  m_pMgr->setUndoing(false);
}

UndoMgr::UndoMgr(ADocument* doc) : UndoMgrInterface(doc) {}

UndoMgr::~UndoMgr() {
  // The document is going: its records go without the bookkeeping a flush does.
  m_items.clear();
}

// --- the list ----------------------------------------------------------------------------------

UndoItem* UndoMgr::current() const {
  return m_current >= 0 ? m_items[static_cast<size_t>(m_current)].get() : nullptr;
}

const UndoItem* UndoMgr::getCurrent() const { return current(); }

const UndoItem* UndoMgr::getItem(int index) const {
  if (index < 0 || index >= getItemCount()) return nullptr;
  return m_items[static_cast<size_t>(index)].get();
}

Arr<const UndoItem*> UndoMgr::getOpenRecords() const {
  Arr<const UndoItem*> open;
  int i = m_current;
  while (i >= 0 && !m_items[static_cast<size_t>(i)]->isTransactionMarker()) --i;
  for (int j = i + 1; j <= m_current; ++j) open.append(m_items[static_cast<size_t>(j)].get());
  return open;
}

void UndoMgr::addUndoItem(Owner<UndoItem> item) {
  // (A transaction opens with the view state of the active window once windows that can
  // be active exist.)
  if (m_openTransactions.isEmpty())
    dbgWarn(__LINE__, __FILE__, "Adding element before BeginTransaction!");
  item->setUserChange(getADocument() ? bool(getADocument()->isUserChanging()) : false);
  m_items.insert(m_items.begin() + (m_current + 1), std::move(item));
  ++m_current;
}

void UndoMgr::removeUndoItems(int first, int last) {
  if (first < 0) first = 0;
  if (last >= getItemCount()) last = getItemCount() - 1;
  if (first > last) return;
  for (int i = first; i <= last; ++i)
    if (getCurrSaveLoc() == m_items[static_cast<size_t>(i)].get()) invalidateCurrSaveLoc();
  if (m_current >= first && m_current <= last)
    m_current = first - 1;
  else if (m_current > last)
    m_current -= last - first + 1;
  m_items.erase(m_items.begin() + first, m_items.begin() + last + 1);
}

void UndoMgr::destroyRedoItems() {
  removeUndoItems(m_current + 1, getItemCount() - 1);
  if (m_transactionNames.size() > m_position) m_transactionNames.setSize(m_position);
}

bool UndoMgr::atTransactionMarker() const {
  const UndoItem* cur = current();
  if (!cur) {
    dbgWarn(__LINE__, __FILE__, "no current marker");
    return false;
  }
  return cur->isTransactionMarker();
}

bool UndoMgr::atInternalTransactionMarker() const {
  const UndoItem* cur = current();
  if (!cur || cur->isTransactionMarker()) {
    dbgWarn(__LINE__, __FILE__, "no current marker");
    return false;
  }
  return cur->isInternalTransactionMarker();
}

bool UndoMgr::stopReached(StopAt stop) const {
  switch (stop) {
  case StopAt::Clean: return !current() || current()->isTransactionMarker();
  case StopAt::TransactionMarker: return atTransactionMarker();
  case StopAt::InternalMarker:
    // Never back into committed transactions: a missing internal marker stops the walk at
    // the start of the enclosing transaction.
    return atInternalTransactionMarker() || !current() || current()->isTransactionMarker();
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
  int id = getUndoTransactionNameId(index);
  return id == -1 ? AString() : displayName(id);
}

AString UndoMgr::getRedoTransactionName(int index) const {
  int id = getRedoTransactionNameId(index);
  return id == -1 ? AString() : displayName(id);
}

const Element* UndoMgr::getMostCurrentElementCopy(ElementId id) const {
  for (int i = m_current; i >= 0; --i) {
    const UndoElement* rec = m_items[static_cast<size_t>(i)]->asUndoElement();
    if (rec && rec->getElementId() == id)
      return rec->getSavedRec() ? rec->getSavedRec()->getElement() : nullptr;
  }
  return nullptr;
}

// --- user-changeable elements and collecting -----------------------------------------------------

void UndoMgr::addToUserChangeableElements(ElementId id) {
  if (id.isValid()) m_userChangeable.insert(id);
}

void UndoMgr::addToUserChangeableElements(const qel::Set<ElementId>& ids) {
  for (ElementId id : ids) addToUserChangeableElements(id);
}

void UndoMgr::addToUserChangeableElements(const Arr<ElementId>& ids) {
  for (ElementId id : ids) addToUserChangeableElements(id);
}

bool UndoMgr::isElementRegisteredForUserChange(ElementId id) const {
  return m_userChangeable.contains(id);
}

void UndoMgr::startCollectingElements(Arr<ElementId>* ids) {
  if (isUndoEnabled()) m_pCollecting = ids;
}

void UndoMgr::finishCollectingElements() {
  if (isUndoEnabled()) m_pCollecting = nullptr;
}

// --- transactions --------------------------------------------------------------------------------

namespace {
template <class Ids> void registerAll(UndoMgr& mgr, const Ids& ids) {
  mgr.addToUserChangeableElements(ids);
}
} // namespace

#define ZOLMO_BEGIN_TRANSACTION(ids)                                                          \
  do {                                                                                        \
    m_initialTransactionId = m_transactionId;                                                 \
    bool clean = !current() || current()->isTransactionMarker();                              \
    if (append && !clean) {                                                                   \
      m_appendPending = true;                                                                 \
    } else {                                                                                  \
      m_appendPending = false;                                                                \
      m_userChangeable.clear();                                                               \
      clearAllElementRefs();                                                                  \
    }                                                                                         \
    if (!append && !clean) {                                                                  \
      int inner = m_openTransactions.isEmpty() ? -1 : m_openTransactions.last();              \
      std::string msg = "Already in middle of transaction: " +                               \
                        AString::loadString(inner).astr();                                    \
      dbgWarn(__LINE__, __FILE__, msg.c_str());                                               \
      return;                                                                                 \
    }                                                                                         \
    if (m_openTransactions.size() >= 3) {                                                     \
      std::string msg = "Too many open transactions:";                                       \
      for (int open : m_openTransactions) msg += " " + std::to_string(open);                  \
      msg += " and " + std::to_string(nameId);                                                \
      dbgWarn(__LINE__, __FILE__, msg.c_str());                                               \
      return;                                                                                 \
    }                                                                                         \
    m_openTransactions.append(nameId);                                                        \
    noteDocumentInTransaction(getADocument());                                                \
    registerAll(*this, ids);                                                                  \
  } while (0)

void UndoMgr::beginTransaction(int nameId, bool append, const Arr<ElementId>& ids) {
  ZOLMO_BEGIN_TRANSACTION(ids);
}

void UndoMgr::beginTransaction(int nameId, bool append, const qel::Set<ElementId>& ids) {
  ZOLMO_BEGIN_TRANSACTION(ids);
}

void UndoMgr::beginTransaction(int nameId, bool append, ElementId id) {
  ZOLMO_BEGIN_TRANSACTION(id);
}

#undef ZOLMO_BEGIN_TRANSACTION

namespace {
void popOpenTransaction(Arr<int>& open) {
  if (open.isEmpty()) {
    dbgWarn(__LINE__, __FILE__,
            "Trying to end non-existent transaction -- please ignore if in middle of crash "
            "protection");
    return;
  }
  open.removeAt(open.size() - 1);
}
} // namespace

void UndoMgr::endTransaction(int nameId, bool append) {
  if (m_appendPending) {
    m_appendPending = false;
    if (append) {
      popOpenTransaction(m_openTransactions);
      return;
    }
  }
  checkUndoNecessity();
  bool clean = !current() || current()->isTransactionMarker();
  if (!clean) {
    bool markModified = true;
    {
      UndoModeWrapper wrapper(this);
      addUndoItem(Owner<UndoItem>(new UndoTransactionMarker));
      if (!append) {
        destroyRedoItems();
        m_transactionNames.append(nameId);
        ++m_position;
      } else {
        int previous = -1;
        for (int i = m_current - 1; i >= 0; --i)
          if (m_items[static_cast<size_t>(i)]->isTransactionMarker()) {
            previous = i;
            break;
          }
        if (previous >= 0) {
          // The two transactions become one under the earlier name. The record after the
          // earlier marker goes with it only when it is the view record of the appended
          // transaction; otherwise it is the first change, which must stay.
          int last = previous;
          const UndoItem* next = getItem(previous + 1);
          if (next && next->isViewItem()) last = previous + 1;
          removeUndoItems(previous, last);
          // What could be redone belonged to a history that this change replaces.
          destroyRedoItems();
        } else {
          // Nothing to join: the whole history goes; the changes stay, and cannot be undone.
          bool hadRedo = m_current + 1 < getItemCount();
          removeUndoItems(0, getItemCount() - 1);
          m_transactionNames.clear();
          m_position = 0;
          markModified = hadRedo;
        }
      }
      ++m_transactionId;
    }
    if (markModified) markDocumentModified(true);
    m_userChangeable.clear();
    clearAllElementRefs();
  }
  popOpenTransaction(m_openTransactions);
}

void UndoMgr::abortTransaction() {
  bool clean = !current() || current()->isTransactionMarker();
  if (!clean) {
    UndoModeWrapper wrapper(this);
    processStartUndo(false);
    baseAbortTransaction(0);
    processEndUndo(true, false);
  }
  m_userChangeable.clear();
  clearAllElementRefs();
  popOpenTransaction(m_openTransactions);
}

void UndoMgr::markDocumentModified(bool modified) {
  ADocument* doc = getADocument();
  if (doc && doc->getMFCDoc()) doc->getMFCDoc()->SetModifiedFlag(modified);
}

// --- undoing -------------------------------------------------------------------------------------

int UndoMgr::undoTransactionLoop(StopAt stop, bool backwards, int flags) {
  ADocument* doc = getADocument();
  int passed = 0;
  while (current() && !stopReached(stop)) {
    if (!(flags & kNoUndo)) {
      UndoItem* item = current();
      RegenStepRepository::NoSteps noSteps(doc->getRegenStepRepository());
      UserChangeSetter userChange(doc, item->getUserChange());
      item->undo(!(flags & kNoSwap));
    }
    ++passed;
    if (backwards) {
      --m_current;
    } else {
      if (m_current + 1 >= getItemCount()) break;
      ++m_current;
    }
  }
  return passed;
}

void UndoMgr::baseAbortTransaction(int flags) {
  int noted = m_current;
  undoTransactionLoop(StopAt::Clean, true, flags | kNoSwap);
  ++m_transactionId;
  removeUndoItems(m_current + 1, noted);
}

void UndoMgr::baseUndoTransaction() {
  if (!current()) return;
  if (!current()->isTransactionMarker()) baseAbortTransaction(0);
  if (!current()) return;
  int nameId = getUndoTransactionNameId(0);
  --m_current; // over the marker
  undoTransactionLoop(StopAt::Clean, true, 0);
  if (isMergeTransactionName(nameId)) m_fullUpdateNeeded = true;
  if (m_position > 0) --m_position;
}

void UndoMgr::baseRedoTransaction() {
  if (m_current + 1 >= getItemCount()) return;
  int nameId = getRedoTransactionNameId(0);
  ++m_current;
  undoTransactionLoop(StopAt::TransactionMarker, false, 0);
  if (isMergeTransactionName(nameId)) m_fullUpdateNeeded = true;
  ++m_position;
}

void UndoMgr::undoTransactionsDriver(int count) {
  if (isUndoing()) return;
  {
    UndoModeWrapper wrapper(this);
    processStartUndo(true);
    for (int i = 0; i < count; ++i) baseUndoTransaction();
    processEndUndo(true, false);
  }
  markDocumentModified(!isAtCurrSaveLoc());
}

void UndoMgr::redoTransactionsDriver(int count) {
  if (isUndoing()) return;
  {
    UndoModeWrapper wrapper(this);
    processStartUndo(true);
    for (int i = 0; i < count; ++i) baseRedoTransaction();
    processEndUndo(true, false);
  }
  markDocumentModified(!isAtCurrSaveLoc());
}

void UndoMgr::processStartUndo(bool endEditing) {
  m_modifiedElems.clear();
  m_deletedElems.clear();
  m_fullUpdateNeeded = false;
  ADocument* doc = getADocument();
  if (endEditing && doc && doc->getMFCDoc()) doc->getMFCDoc()->endEditing(-3);
}

void UndoMgr::processEndUndo(bool clearSelection, bool internal) {
  ADocument* doc = getADocument();
  {
    UserChangeSetter userChange(doc, false);
    Arr<ElementId> modified;
    Arr<ElementId> deleted;
    for (ElementId id : m_modifiedElems) modified.append(id);
    for (ElementId id : m_deletedElems) deleted.append(id);
    doc->updateDBViews(modified, deleted, nullptr);
    if (doc->getMFCDoc())
      for (ElementId id : modified)
        if (Element* element = doc->getElement(id)) element->clearTransientState(doc);
    m_modifiedElems.clear();
    m_deletedElems.clear();
  }
  if (internal) return;
  if (!doc->getMFCDoc()) {
    doc->clearRegenSteps();
    return;
  }
  if (clearSelection && doc->getModScope()) doc->getModScope()->clearSelected();
  doc->updateAllViews(nullptr, m_fullUpdateNeeded ? 1 : 0, nullptr);
  doc->updateToolbarAndMenu();
  doc->clearRegenSteps();
}

// --- the end of an episode, flushing, windows ------------------------------------------------

void UndoMgr::onEndOfEpisode(bool trim) {
  for (auto& item : m_items) item->onEndOfEpisode();
  if (!trim) return;
  for (int i = 0; i < m_position; ++i)
    if (getUndoTransactionNameId(i) == kMergeTransactionNameId) {
      removeOldestUndoTransactions(static_cast<unsigned>(m_position - i));
      return;
    }
}

void UndoMgr::flushUndoManager() {
  UndoModeWrapper wrapper(this);
  if (!m_modifiedElems.isEmpty() || !m_deletedElems.isEmpty())
    dbgWarn(__LINE__, __FILE__, "flushing unclean undo mgr");
  removeUndoItems(0, getItemCount() - 1);
  m_current = -1;
  m_transactionNames.clear();
  m_position = 0;
  ++m_transactionId;
  m_openTransactions.clear();
}

void UndoMgr::removeOldestUndoTransactions(unsigned count) {
  int total = m_transactionNames.size();
  int keep = std::max(total - static_cast<int>(std::min<unsigned>(count, 1u << 30)), 0);
  int drop = total - keep;
  if (drop <= 0) return;
  if (current() && !current()->isTransactionMarker()) {
    dbgWarn(__LINE__, __FILE__, "the oldest transactions are removed at a clean position only");
    return;
  }
  int markers = 0;
  int last = -1;
  for (int i = 0; i < getItemCount(); ++i)
    if (m_items[static_cast<size_t>(i)]->isTransactionMarker() && ++markers == drop) {
      last = i;
      break;
    }
  if (last < 0) return;
  removeUndoItems(0, last);
  for (int i = 0; i < drop; ++i) m_transactionNames.removeAt(0);
  m_position = std::max(m_position - drop, 0);
}

void UndoMgr::removeUndoItemsForDeletedView(CanvasBase* canvas) {
  if (!canvas) return;
  for (int i = getItemCount() - 1; i >= 0; --i)
    if (Canvas* shown = m_items[static_cast<size_t>(i)]->getCanvas();
        shown && static_cast<CanvasBase*>(shown) == canvas)
      removeUndoItems(i, i);
  // Transactions left empty go, with their names.
  int transaction = 0;
  for (int i = 0; i < getItemCount();) {
    if (!m_items[static_cast<size_t>(i)]->isTransactionMarker()) {
      ++i;
      continue;
    }
    bool empty = i == 0 || m_items[static_cast<size_t>(i - 1)]->isTransactionMarker();
    if (!empty) {
      ++transaction;
      ++i;
      continue;
    }
    bool beforePosition = i <= m_current;
    removeUndoItems(i, i);
    if (transaction < m_transactionNames.size()) m_transactionNames.removeAt(transaction);
    if (beforePosition && m_position > 0) --m_position;
  }
}

// --- recording -------------------------------------------------------------------------------------

bool UndoMgr::canCreateUndoElement(ElementId id, UndoElementAction action) {
  if (!id.isValid() || isUndoing()) return false;
  const ElemRec* rec = getADocument()->getElemRec(id);
  Element* element = rec ? rec->getElement() : nullptr;
  if (!element) {
    // No record can be made from a record without element.
    dbgWarn(__LINE__, __FILE__, "element probably deleted!");
    return false;
  }
  if (element->getLastTransactionId() == m_transactionId) {
    if (action == UEA_Modify || action == UEA_Appearance) return false;
    if (action == UEA_Delete) {
      // Modified and then deleted: the modification record becomes the deletion record.
      // Created and then deleted: nothing is left to record.
      if (!changeElementAction(id, UEA_Modify, UEA_Delete)) deleteUndoCreate(id);
      return false;
    }
  }
  return !element->isTransient();
}

bool UndoMgr::passesSpecialDeletionUndoCheck(ElementId id, UndoElementAction action,
                                             bool keepLive) {
  if (!isUndoing() || action != UEA_Delete || keepLive) return true;
  ADocument* doc = getADocument();
  Element* element = doc->getElement(id);
  if (!element || element->isTransient()) return true;
  UndoElement* undoing = current() ? current()->asUndoElement() : nullptr;
  if (!undoing || !undoing->getSavedRecForWrite()) return true;
  // A creation record being undone keeps the element object itself, for the redo.
  ElemRec& live = doc->getElemRecForWrite(id);
  undoing->getSavedRecForWrite()->setElement(live.relinquishElement());
  return false;
}

bool UndoMgr::changeElementAction(ElementId id, UndoElementAction from, UndoElementAction to) {
  for (int i = m_current; i >= 0; --i) {
    UndoItem* item = m_items[static_cast<size_t>(i)].get();
    if (item->isTransactionMarker()) break;
    UndoElement* rec = item->asUndoElement();
    if (rec && rec->getElementId() == id && rec->getAction() == from) {
      rec->setAction(to);
      return true;
    }
  }
  return false;
}

bool UndoMgr::deleteUndoCreate(ElementId id) {
  for (int i = m_current; i >= 0; --i) {
    UndoItem* item = m_items[static_cast<size_t>(i)].get();
    if (item->isTransactionMarker()) break;
    UndoElement* rec = item->asUndoElement();
    if (!rec || rec->getElementId() != id) continue;
    if (rec->getAction() == UEA_Create) {
      removeUndoItems(i, i);
      return true;
    }
    if (rec->getAction() == UEA_Delete) {
      dbgWarn(__LINE__, __FILE__, "deleteUndoCreate failed!");
      return false;
    }
  }
  return false;
}

void UndoMgr::checkUndoNecessity() {
  // Turning modification records of unchanged elements into appearance records needs a
  // field-by-field comparison of two objects, which the persistence layer does not offer
  // yet; until it does, every modification record is kept (undoing one is harmless).
}

void UndoMgr::createUndoElement(ElementId id, UndoElementAction action, bool keepLive) {
  ADocument* doc = getADocument();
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
  addUndoItem(Owner<UndoItem>(new UndoElement(this, doc, live, action, keepLive)));
  if (action != UEA_Appearance && element) element->setLastTransactionId(m_transactionId);
}

void UndoMgr::createUndoDBView(ElementId id, UndoElementAction action) {
  if (!isUndoEnabled() || isUndoing() || !id.isValid()) return;
  ADocument* doc = getADocument();
  DBView* view = dynamic_cast<DBView*>(doc->getElement(id));
  DBG_ASSERT_MSG(view, "a view record asked for an element that is not a view");
  if (view->getLastViewTransactionId() == m_transactionId) return;
  UndoModeWrapper wrapper(this);
  addUndoItem(Owner<UndoItem>(new UndoDBView(doc, id, action)));
  view->setLastViewTransactionId(m_transactionId);
}

void UndoMgr::createUndoDocItem() {
  ADocument* doc = getADocument();
  if (!isUndoEnabled() || isUndoing() || doc->getLastTransactionId() == m_transactionId) return;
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

// --- what the records need of the document ---------------------------------------------------

void UndoMgr::replaceAppInfo(AppInfo* record) {
  AppInfo::replaceAppInfoDuringUndo(getADocument(), record);
}

void UndoMgr::replaceElementInDocument(ElementId id, ElemRec* newRecord,
                                       Owner<ElemRec>* oldRecord, bool notify) {
  getADocument()->internalReplaceElement(id, newRecord, oldRecord, notify);
}

void UndoMgr::deleteElementFromDocument(ElementId id) {
  getADocument()->deleteElement(id, nullptr);
}

ElemRec& UndoMgr::getLiveRecord(ElementId id) { return getADocument()->getElemRecForWrite(id); }

// --- transaction blocks ------------------------------------------------------------------------------

namespace {
UndoTransactionMarker* markerAtOrBefore(std::vector<Owner<UndoItem>>& items, int from,
                                        bool needBlock) {
  for (int i = from; i >= 0; --i) {
    UndoTransactionMarker* marker = items[static_cast<size_t>(i)]->asUndoTransactionMarker();
    if (marker && (!needBlock || marker->getBlockCount() > 0)) return marker;
  }
  return nullptr;
}
} // namespace

int UndoMgr::getNumBlockTransactions() const {
  if (!isUndoEnabled() || m_blockStarts.isEmpty()) return 0;
  return m_position - m_blockStarts.last();
}

void UndoMgr::beginTransactionBlock() {
  if (UndoTransactionMarker* marker = markerAtOrBefore(m_items, m_current, false))
    marker->setBlockCount(marker->getBlockCount() + 1);
  m_blockStarts.append(m_position);
}

void UndoMgr::endTransactionBlock() {
  if (m_blockStarts.size() >= 2 && current())
    if (UndoTransactionMarker* marker = markerAtOrBefore(m_items, m_current, true))
      marker->setBlockCount(marker->getBlockCount() - 1);
  if (m_blockStarts.isEmpty()) {
    dbgWarn(__LINE__, __FILE__, "Extraneous endTransactionBlock.");
    return;
  }
  m_blockStarts.removeAt(m_blockStarts.size() - 1);
}

void UndoMgr::abortTransactionBlock(bool keepEditing) {
  if (isUndoing()) return;
  bool inTransaction = isInATransaction();
  bool clean = !current() || current()->isTransactionMarker();
  auto lowerCurrentMarker = [this] {
    UndoTransactionMarker* marker = current() ? current()->asUndoTransactionMarker() : nullptr;
    if (!marker) return;
    // A count below zero would make a later block stop at the wrong place.
    if (marker->getBlockCount() <= 0) {
      dbgWarn(__LINE__, __FILE__, "Transaction Marker is not block marker!");
      return;
    }
    marker->setBlockCount(marker->getBlockCount() - 1);
  };
  if (clean && getNumBlockTransactions() < 1) {
    if (!m_blockStarts.isEmpty()) m_blockStarts.removeAt(m_blockStarts.size() - 1);
    lowerCurrentMarker();
  } else {
    UndoModeWrapper wrapper(this);
    processStartUndo(!keepEditing);
    for (;;) {
      UndoItem* cur = current();
      if (!cur) {
        dbgWarn(__LINE__, __FILE__, "getCurrent missing in abortTransactionBlock");
        break;
      }
      UndoTransactionMarker* marker = cur->asUndoTransactionMarker();
      if (!marker) {
        dbgWarn(__LINE__, __FILE__, "UndoTransactionMarker missing in abortTransactionBlock");
        break;
      }
      if (marker->getBlockCount() > 0) break;
      removeUndoItems(m_current, m_current);
      baseAbortTransaction(0);
      DBG_ASSERT_MSG(m_position > 0, "a transaction block holds more than the history");
      --m_position;
      m_transactionNames.removeAt(m_position);
      if (!current()) break;
    }
    lowerCurrentMarker();
    destroyRedoItems();
    processEndUndo(!keepEditing, false);
    // A block that no document mode holds is closed here; the modes' own blocks are
    // brought in line with the modes once those are tracked.
    if (!m_blockStarts.isEmpty()) m_blockStarts.removeAt(m_blockStarts.size() - 1);
  }
  if (inTransaction && !clean) {
    dbgWarn(__LINE__, __FILE__, "please abort transaction before calling abortTransactionBlock");
    popOpenTransaction(m_openTransactions);
  }
  markDocumentModified(!isAtCurrSaveLoc());
}

void UndoMgr::undoRedoTransactionBlock(bool undo) {
  if (isUndoing()) return;
  if (isInATransaction()) {
    dbgWarn(__LINE__, __FILE__, "please abort transaction before calling undoTransactionBlock");
    return;
  }
  UndoModeWrapper wrapper(this);
  processStartUndo(true);
  if (undo) {
    UndoTransactionMarker* marker = current() ? current()->asUndoTransactionMarker() : nullptr;
    if (!current()) return;
    if (!marker) {
      dbgWarn(__LINE__, __FILE__, "not at transaction marker!");
      return;
    }
    int before = marker->getBlockCount();
    marker->setBlockCount(before + 1);
    if (before > 0) return;
    for (;;) {
      baseUndoTransaction();
      UndoTransactionMarker* now = current() ? current()->asUndoTransactionMarker() : nullptr;
      if (!current() || (now && now->getBlockCount() > 0)) break;
      if (!now) break;
    }
  } else {
    if (current()) {
      UndoTransactionMarker* marker = current()->asUndoTransactionMarker();
      if (!marker || marker->getBlockCount() <= 0) {
        dbgWarn(__LINE__, __FILE__, "not at transaction marker!");
        return;
      }
      if (marker->getBlockCount() > 1) {
        marker->setBlockCount(marker->getBlockCount() - 1);
        return;
      }
    }
    for (;;) {
      int before = m_current;
      baseRedoTransaction();
      if (m_current == before) break;
      UndoTransactionMarker* now = current() ? current()->asUndoTransactionMarker() : nullptr;
      if (!now) break;
      if (now->getBlockCount() > 0) {
        now->setBlockCount(now->getBlockCount() - 1);
        break;
      }
    }
  }
  processEndUndo(true, false);
}

// --- internal transactions ------------------------------------------------------------------------

void UndoMgr::beginInternalTransaction() {
  ++m_transactionId;
  UndoModeWrapper wrapper(this);
  addUndoItem(Owner<UndoItem>(new UndoInternalTransactionMarker));
}

void UndoMgr::abortInternalTransaction() {
  if (isUndoing()) {
    dbgWarn(__LINE__, __FILE__, "abort internal outside of undo!");
    return;
  }
  {
    UndoModeWrapper wrapper(this);
    int noted = m_current;
    undoTransactionLoop(StopAt::InternalMarker, true, kNoSwap);
    if (!current() || !current()->isInternalTransactionMarker()) {
      dbgWarn(__LINE__, __FILE__, "didn't end at internal transaction marker!");
      // Nothing before the marker may go: the removal starts after the record reached.
      if (!current() || current()->isTransactionMarker()) ++m_current;
    }
    --m_transactionId;
    int first = m_current;
    removeUndoItems(first, noted);
    processEndUndo(false, true);
  }
  clearAllElementRefs();
}

void UndoMgr::endInternalTransaction() {
  int start = 0;
  for (int i = m_current; i >= 0; --i)
    if (m_items[static_cast<size_t>(i)]->isTransactionMarker()) {
      start = i + 1;
      break;
    }
  int internal = -1;
  qel::Set<ElementId> held;
  for (int i = start; i <= m_current; ++i) {
    UndoItem* item = m_items[static_cast<size_t>(i)].get();
    if (item->isInternalTransactionMarker()) {
      internal = i;
      break;
    }
    if (const UndoElement* rec = item->asUndoElement()) {
      if (rec->getAction() == UEA_Delete)
        held.erase(rec->getElementId());
      else
        held.insert(rec->getElementId());
    }
  }
  if (internal >= 0) {
    int redoStart = m_current + 1;
    removeUndoItems(internal, internal);
    --redoStart;
    // Modifications of elements the enclosing transaction already holds are redundant.
    for (int i = redoStart - 1; i >= internal; --i) {
      const UndoElement* rec = m_items[static_cast<size_t>(i)]->asUndoElement();
      if (rec && rec->getAction() == UEA_Modify && held.contains(rec->getElementId()))
        removeUndoItems(i, i);
    }
  }
  ++m_transactionId;
}
