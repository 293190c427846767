// The undo records. Each record saves one object of the model (an element with its
// graphics, a view's frame, a per-document record, the document's own data) or the view
// state of a window, and puts it back when undone: with swap it exchanges saved and live
// state, so that the same record redoes; without, it only puts its state back.

#include "undo/UndoItem.h"

#include "model/ADocument.h"
#include "model/Element.h"
#include "params/CategoryTable.h"
#include "tarnel/Debug.h"
#include "tarnel/IdentifierSource.h"
#include "tarnel/Persistence.h"
#include "undo/UndoMgr.h"
#include "vospin/GRep.h"
#include "vospin/StyleSettings.h"

#include <cstdio>
#include <cstring>
#include <string>

UndoItem::~UndoItem() {
  // A record owns its newer neighbour; the manager unlinks records before it deletes
  // them, so that deleting a long history never recurses down the whole list.
  Owner<UndoItem> rest = std::move(m_pNext);
  while (rest) {
    Owner<UndoItem> next = std::move(rest->m_pNext);
    rest.reset();
    rest = std::move(next);
  }
}

void UndoItem::undo(bool) {}

bool UndoTransactionMarker::lowerBlockCount() {
  if (m_blockCount <= 0) return false;
  --m_blockCount;
  return true;
}

namespace {
std::string tagged(const char* fmt, long value) {
  char buf[48];
  std::snprintf(buf, sizeof buf, fmt, value);
  return buf;
}
std::string taggedAddress(const char* fmt, const void* address) {
  char buf[48];
  std::snprintf(buf, sizeof buf, fmt, address);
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

namespace {
/// The bytes of an object's compact image, the measure of a saved copy.
size_t imageBytes(const AObject* object) {
  return object ? FieldImage::capture(object, *object->GetRuntimeClass()).heapBytes() : 0;
}
} // namespace

size_t UndoDocItem::heldBytes() const { return sizeof(*this) + imageBytes(m_pStyleSettings.get()); }

std::string UndoDocItem::undoPrintThis() const { return taggedAddress("(D%p)", m_pADoc); }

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
  // The saved copy is independent of everything live: it goes into the document itself.
  m_pMgr->replaceAppInfo(m_pSaved.release());
  m_pSaved = std::move(currentCopy);
}

size_t UndoAppInfo::heldBytes() const { return sizeof(*this) + imageBytes(m_pSaved.get()); }

std::string UndoAppInfo::undoPrintThis() const { return tagged("(A%ld)", m_type); }

// --- UndoAppInfoIdChange -----------------------------------------------------------------------

void UndoAppInfoIdChange::undo(bool swap) {
  auto* record = const_cast<AppInfo*>(AppInfo::getAppInfo(m_pMgr->getADocument(), m_type));
  DBG_ASSERT_MSG(record, "undo of a per-document record the document does not hold");
  if (!record) return;
  record->applyIdChange(m_change, !m_change.inserted);
  if (swap) m_change.inserted = !m_change.inserted;
}

std::string UndoAppInfoIdChange::undoPrintThis() const { return tagged("(a%ld)", m_type); }

// --- UndoElementBase ---------------------------------------------------------------------------

UndoElementBase::UndoElementBase(ADocument* doc, ElementId id, UndoElementAction action)
    : UndoElementBase(id, action,
                      doc && doc->isElementValid(id) ? &doc->getElementHistory(id) : nullptr) {}

UndoElementBase::UndoElementBase(ElementId id, UndoElementAction action,
                                 const ElementHistory* history)
    : m_action(action), m_id(id) {
  if (history) m_history = *history;
}

void UndoElementBase::swapAction() {
  if (m_action == UEA_Create)
    m_action = UEA_Delete;
  else if (m_action == UEA_Delete)
    m_action = UEA_Create;
}

void UndoElementBase::undoWith(UndoMgr& mgr, bool swap) {
  ADocument* doc = mgr.getADocument();
  bool validBefore = doc->isElementValid(m_id);
  ElementHistory saved = m_history;
  if (validBefore) m_history = doc->getElementHistory(m_id);
  changeElement(mgr, swap);
  if (m_restoreHistory && shouldRestoreHistory() && doc->isElementValid(m_id)) {
    if (!validBefore) setElementHistoryOrigin(doc, m_id, saved);
    restoreElementHistory(doc, m_id, saved);
  }
  // The history held now is the one the next undo or redo of this record puts back; the
  // flag stays as it is until the episode ends.
}

// --- UndoElement -------------------------------------------------------------------------------

Owner<ElemRec> UndoElement::copyElemRec(const ElemRec& rec) {
  // The element and its graphics go through one copy, so that references between them
  // (the geometry table's entries point at nodes of the graphics) lead to the copies.
  Owner<ElemRec> copy(new ElemRec(rec.id()));
  if (!copyObject(&rec, copy.get(), ElemRec::classInfo())) return Owner<ElemRec>();
  return copy;
}

Owner<UndoElement> UndoElement::make(ElemRec& live, UndoElementAction action, bool keepLive) {
  std::span<const unsigned char> image;
  if (action == UEA_Modify || (action == UEA_Delete && keepLive))
    image = FieldImage::capturePacked(&live, ElemRec::classInfo());
  return Owner<UndoElement>(new (ImageRoom{image.size()})
                                UndoElement(live, action, keepLive, image));
}

UndoElement::UndoElement(ElemRec& live, UndoElementAction action, bool keepLive,
                         std::span<const unsigned char> image)
    // The live record is the document's record of the element: it holds the history.
    : UndoElementBase(live.getElement() ? live.getElement()->id() : live.id(), action,
                      live.getElement() ? &live.history() : nullptr) {
  if (action == UEA_Modify || (action == UEA_Delete && keepLive)) {
    if (!image.empty()) {
      std::memcpy(room(), image.data(), image.size());
      m_imageSize = m_roomSize = static_cast<uint32_t>(image.size());
      return;
    }
    // A record the image walk does not take is copied through the stream.
    m_pSavedRec = copyElemRec(live);
    DBG_ASSERT_MSG(m_pSavedRec, "an element record that cannot be copied for undo");
  } else if (action == UEA_Delete) {
    // The record keeps the deleted element object itself, not a copy: the element and its
    // graphics move out of the live record into this one.
    Owner<ElemRec> saved(new ElemRec(live.id()));
    saved->history() = live.history();
    saved->setElement(live.relinquishElement());
    saved->setGRep(live.relinquishGRep());
    m_pSavedRec = std::move(saved);
  }
}

UndoElement::~UndoElement() = default;

Owner<ElemRec> UndoElement::readImage() const {
  Owner<ElemRec> rec(new ElemRec(getElementId()));
  FieldImage::restorePacked(image(), ElemRec::classInfo(), rec.get());
  return rec;
}

Owner<ElemRec> UndoElement::takeSaved() {
  if (!keepsImage()) return std::move(m_pSavedRec);
  Owner<ElemRec> rec = std::move(m_pSavedRec);
  if (!rec) rec = readImage();
  m_imageSize = 0;
  return rec;
}

const ElemRec* UndoElement::getSavedRec() const {
  if (!m_pSavedRec && keepsImage()) m_pSavedRec = readImage();
  return m_pSavedRec.get();
}

ElemRec* UndoElement::getSavedRecForWrite() {
  if (keepsImage()) m_pSavedRec = takeSaved();
  return m_pSavedRec.get();
}

bool UndoElement::savedStateEquals(ElemRec& live) const {
  if (!keepsImage()) return false;
  // The live record with the history it had when the record was made.
  ElementHistory now = live.history();
  live.history() = getSavedHistory();
  bool same = FieldImage::matchesPacked(image(), ElemRec::classInfo(), &live);
  live.history() = now;
  return same;
}

size_t UndoElement::heldBytes() const {
  size_t bytes = sizeof(*this) + m_roomSize;
  // A saved record of live objects is weighed by its image.
  if (!keepsImage() && m_pSavedRec)
    bytes += FieldImage::capture(m_pSavedRec.get(), ElemRec::classInfo()).heapBytes();
  return bytes;
}

void UndoElement::setAction(UndoElementAction action) {
  UndoElementBase::setAction(action);
  if (action == UEA_Appearance) {
    m_pSavedRec.reset();
    m_imageSize = 0;
  }
}

void UndoElement::changeElement(UndoMgr& mgr, bool swap) {
  ADocument* doc = mgr.getADocument();
  ElementId id = getElementId();
  switch (getAction()) {
  case UEA_Modify: {
    Owner<ElemRec> saved = takeSaved();
    DBG_ASSERT_MSG(saved, "a modification record without its saved element");
    mgr.addElemToModified(id);
    Owner<ElemRec> replaced;
    mgr.replaceElementInDocument(id, saved.get(), swap ? &replaced : nullptr, getUserChange());
    m_pSavedRec = std::move(replaced);
    break;
  }
  case UEA_Create: {
    DBG_ASSERT_MSG(doc->isElementValid(id), "undo of a creation whose element is gone");
    m_pSavedRec.reset();
    if (swap) {
      // The graphics go into a fresh copy of the live record; the element object follows
      // while the document deletes it (the manager moves it into this record).
      ElemRec& live = mgr.getLiveRecord(id);
      GRep* grep = live.relinquishGRep();
      Owner<ElemRec> kept(new ElemRec(live.id()));
      kept->history() = live.history();
      kept->setGRep(grep);
      m_pSavedRec = std::move(kept);
    }
    mgr.removeElemFromModified(id);
    mgr.addElemToDeleted(id);
    mgr.deleteElementFromDocument(id);
    break;
  }
  case UEA_Delete: {
    Owner<ElemRec> saved = takeSaved();
    DBG_ASSERT_MSG(saved && saved->getElement(), "a deletion record without its saved element");
    Element* element = saved->relinquishElement();
    GRep* grep = saved->relinquishGRep();
    doc->internalAddElement(element, id);
    if (grep) doc->addGRep(id, grep);
    mgr.removeElemFromDeleted(id);
    mgr.addElemToModified(id);
    break;
  }
  case UEA_Appearance: mgr.addElemToModified(id); break;
  }
  if (swap) swapAction();
}

std::string UndoElement::undoPrintThis() const {
  static const char* const kFormats[] = {"(R%ld)", "(C%ld)", "(D%ld)", "(A%ld)"};
  int action = getAction();
  return tagged(action >= 0 && action <= 3 ? kFormats[action] : "(?%ld)", getElementId().asInt());
}
