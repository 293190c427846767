#include "undo/UndoItem.h"

#include "model/ADocument.h"
#include "model/Element.h"
#include "params/CategoryTable.h"
#include "tarnel/Debug.h"
#include "tarnel/IdentifierSource.h"
#include "tarnel/Persistence.h"
#include "undo/UndoMgr.h"
#include "views/DBView.h"
#include "vospin/GRep.h"
#include "vospin/StyleSettings.h"

#include <cstdio>
#include <string>

UndoItem::~UndoItem() = default;

void UndoItem::undo(bool) {}

namespace {
std::string tagged(const char* fmt, long value) {
  char buf[48];
  std::snprintf(buf, sizeof buf, fmt, value);
  return buf;
}
} // namespace

// --- UndoDocItem -------------------------------------------------------------------------------

UndoDocItem::UndoDocItem(ADocument* doc) : m_pADoc(doc) {
  Data data = capture(doc);
  m_units = data.units;
  m_ownerFamilyId = data.ownerFamilyId;
  m_pStyleSettings = std::move(data.styles);
}

UndoDocItem::~UndoDocItem() = default;

UndoDocItem::Data UndoDocItem::capture(ADocument* doc) {
  Data data;
  data.units = doc->getAUnits();
  data.ownerFamilyId = doc->getOwnerFamilyId();
  // A style settings object of its own, over the document's id counter and a fresh
  // category table of the same document; the tables are copied by assignment.
  data.styles = Owner<StyleSettings>(new StyleSettings(
      &doc->identifierSource(), Owner<CategoryTableInterface>(new CategoryTable(doc))));
  data.styles->assign(doc->getStyleSettings());
  return data;
}

void UndoDocItem::apply(const Data& data) const {
  m_pADoc->getAUnitsForWrite() = data.units;
  m_pADoc->setOwnerFamilyId(data.ownerFamilyId);
  m_pADoc->getStyleSettingsForWrite()->assign(*data.styles);
}

void UndoDocItem::undo(bool swap) {
  Data saved{m_units, m_ownerFamilyId, std::move(m_pStyleSettings)};
  if (!swap) {
    apply(saved);
    m_pStyleSettings = std::move(saved.styles);
    return;
  }
  Data now = capture(m_pADoc);
  apply(saved);
  m_units = now.units;
  m_ownerFamilyId = now.ownerFamilyId;
  m_pStyleSettings = std::move(now.styles);
}

std::string UndoDocItem::undoPrintThis() const {
  return tagged("(D%lx)", static_cast<long>(reinterpret_cast<uintptr_t>(m_pADoc)));
}

// --- UndoAppInfo -------------------------------------------------------------------------------

UndoAppInfo::UndoAppInfo(UndoMgr* mgr, const AppInfo& record)
    : m_pMgr(mgr), m_type(record.getInfoType()), m_pSaved(copyObjectAs<AppInfo>(record)) {
  DBG_ASSERT_MSG(m_pSaved, "a per-document record that cannot be copied for undo");
}

UndoAppInfo::~UndoAppInfo() = default;

void UndoAppInfo::undo(bool swap) {
  ADocument* doc = m_pMgr->getADocument();
  const AppInfo* current = AppInfo::getAppInfo(doc, m_type);
  DBG_ASSERT_MSG(current, "undo of a per-document record the document does not hold");
  Owner<AppInfo> currentCopy;
  if (swap) {
    currentCopy = copyObjectAs<AppInfo>(*current);
    DBG_ASSERT_MSG(currentCopy, "the current per-document record cannot be copied");
  }
  DBG_ASSERT_MSG(m_pSaved, "undo of a per-document record without its saved copy");
  Owner<AppInfo> restored = copyObjectAs<AppInfo>(*m_pSaved);
  DBG_ASSERT_MSG(restored, "the saved per-document record cannot be copied");
  m_pMgr->replaceAppInfo(restored.release());
  m_pSaved = std::move(currentCopy);
}

std::string UndoAppInfo::undoPrintThis() const { return tagged("(A%ld)", m_type); }

// --- UndoElementBase ---------------------------------------------------------------------------

UndoElementBase::UndoElementBase(ADocument* doc, ElementId id, UndoElementAction action)
    : m_action(action), m_id(id), m_pADoc(doc) {
  if (doc && doc->isElementValid(id)) m_history = doc->getElementHistory(id);
}

void UndoElementBase::swapAction() {
  if (m_action == UEA_Create)
    m_action = UEA_Delete;
  else if (m_action == UEA_Delete)
    m_action = UEA_Create;
}

void UndoElementBase::undo(bool swap) {
  bool validBefore = m_pADoc->isElementValid(m_id);
  ElementHistory saved = m_history;
  if (validBefore) m_history = m_pADoc->getElementHistory(m_id);
  changeElement(swap);
  if (m_restoreHistory && shouldRestoreHistory() && m_pADoc->isElementValid(m_id)) {
    if (!validBefore) setElementHistoryOrigin(m_pADoc, m_id, saved);
    restoreElementHistory(m_pADoc, m_id, saved);
  }
  if (swap) m_restoreHistory = !m_restoreHistory;
}

// --- UndoElement -------------------------------------------------------------------------------

Owner<ElemRec> UndoElement::copyElemRec(const ElemRec& rec) {
  Owner<ElemRec> copy(new ElemRec(rec.id()));
  if (!copyObject(&rec, copy.get(), ElemRec::classInfo())) return Owner<ElemRec>();
  return copy;
}

UndoElement::UndoElement(UndoMgr* mgr, ADocument* doc, ElemRec& live, UndoElementAction action,
                         bool keepLive)
    : UndoElementBase(doc, live.getElement() ? live.getElement()->id() : live.id(), action),
      m_pMgr(mgr) {
  if (action == UEA_Modify || (action == UEA_Delete && keepLive)) {
    m_pSavedRec = copyElemRec(live);
    DBG_ASSERT_MSG(m_pSavedRec, "an element record that cannot be copied for undo");
  } else if (action == UEA_Delete) {
    // The record keeps the deleted element object itself, not a copy.
    Element* element = live.relinquishElement();
    GRep* grep = live.relinquishGRep();
    m_pSavedRec = copyElemRec(live);
    DBG_ASSERT_MSG(m_pSavedRec, "an element record that cannot be copied for undo");
    m_pSavedRec->setElement(element);
    m_pSavedRec->setGRep(grep);
  }
}

UndoElement::~UndoElement() = default;

void UndoElement::setAction(UndoElementAction action) {
  UndoElementBase::setAction(action);
  if (action == UEA_Appearance) m_pSavedRec.reset();
}

void UndoElement::changeElement(bool swap) {
  ADocument* doc = getADocument();
  ElementId id = getElementId();
  switch (getAction()) {
  case UEA_Modify: {
    DBG_ASSERT_MSG(m_pSavedRec, "a modification record without its saved element");
    m_pMgr->addElemToModified(id);
    Owner<ElemRec> replaced;
    m_pMgr->replaceElementInDocument(id, m_pSavedRec.get(), swap ? &replaced : nullptr,
                                     getUserChange());
    m_pSavedRec = std::move(replaced);
    break;
  }
  case UEA_Create: {
    DBG_ASSERT_MSG(doc->isElementValid(id), "undo of a creation whose element is gone");
    m_pSavedRec.reset();
    if (swap) {
      // The graphics go into a fresh copy of the live record; the element object follows
      // while the document deletes it (the manager moves it into this record).
      ElemRec& live = m_pMgr->getLiveRecord(id);
      GRep* grep = live.relinquishGRep();
      Owner<ElemRec> kept(new ElemRec(live.id()));
      kept->history() = live.history();
      kept->setGRep(grep);
      m_pSavedRec = std::move(kept);
    }
    m_pMgr->removeElemFromModified(id);
    m_pMgr->addElemToDeleted(id);
    m_pMgr->deleteElementFromDocument(id);
    break;
  }
  case UEA_Delete: {
    DBG_ASSERT_MSG(m_pSavedRec, "a deletion record without its saved element");
    Element* element = m_pSavedRec->relinquishElement();
    GRep* grep = m_pSavedRec->relinquishGRep();
    doc->internalAddElement(element, id);
    if (grep) doc->addGRep(id, grep);
    m_pMgr->removeElemFromDeleted(id);
    m_pMgr->addElemToModified(id);
    m_pSavedRec.reset();
    break;
  }
  case UEA_Appearance:
    m_pMgr->addElemToModified(id);
    break;
  }
  if (swap) swapAction();
}

std::string UndoElement::undoPrintThis() const {
  static const char* const kFormats[] = {"(R%ld)", "(C%ld)", "(D%ld)", "(A%ld)"};
  int action = getAction();
  return tagged(action >= 0 && action <= 3 ? kFormats[action] : "(?%ld)",
                getElementId().asInt());
}

// --- UndoDBView --------------------------------------------------------------------------------

UndoDBView::UndoDBView(ADocument* doc, ElementId id, UndoElementAction action)
    : UndoElementBase(doc, id, action) {
  if (action != UEA_Create) m_frame = readFrame();
}

UndoDBView::Frame UndoDBView::readFrame() const {
  Frame frame;
  DBView* view = dynamic_cast<DBView*>(getADocument()->getElement(getElementId()));
  DBG_ASSERT_MSG(view, "a view record for an element that is not a view");
  view->getViewFrameInfo(&frame.scale, frame.origin, nullptr, frame.horz, frame.vert);
  return frame;
}

void UndoDBView::writeFrame(const Frame& frame) const {
  DBView* view = dynamic_cast<DBView*>(getADocument()->getElement(getElementId()));
  DBG_ASSERT_MSG(view, "a view record for an element that is not a view");
  view->setViewFrameInfo(frame.scale, frame.origin, nullptr, frame.horz, frame.vert);
}

void UndoDBView::changeElement(bool swap) {
  switch (getAction()) {
  case UEA_Modify:
    if (swap) {
      Frame now = readFrame();
      writeFrame(m_frame);
      m_frame = now;
    } else {
      writeFrame(m_frame);
    }
    break;
  case UEA_Create:
    if (swap) m_frame = readFrame();
    break;
  case UEA_Delete:
    writeFrame(m_frame);
    break;
  case UEA_Appearance:
    break;
  }
  if (swap) swapAction();
}

std::string UndoDBView::undoPrintThis() const { return tagged("(d%ld)", getElementId().asInt()); }
