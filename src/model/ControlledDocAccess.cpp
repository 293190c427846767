// The access tokens: their stored forms, and the operations each kind of access allows,
// all reaching the document through the one bound-document call, which checks that the
// token is bound.

#include "model/ControlledDocAccess.h"

#include "model/ADocWarnings.h"
#include "model/ADocument.h"
#include "model/ADocumentFailure.h"
#include "model/AppInfo.h"
#include "model/ElemTable.h"
#include "model/EpisodeId.h"
#include "regen/GeomRef.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"

// The read-only token points at a const document; the stored reference is the same either
// way, so its field type is that of a plain document reference.
template <> struct FieldTypeFor<const ADocument*> {
  // This specialization has to be declared ahead of the describe functions, because the language
  // requires it before the first use that would instantiate the template for a const document
  // pointer.
  static const FieldType& get() { return fieldTypeOf<ADocument*>(); }
};

IMPLEMENT_VALUE_CLASS(ControlledConstDocAccess)
IMPLEMENT_VALUE_CLASS(ControlledDocAccess)
IMPLEMENT_VALUE_CLASS(AppInfoControlledDocAccess)

ADDTable ControlledConstDocAccess::describe() {
  return ADDTable(1).field<&ControlledConstDocAccess::m_pDoc>("m_pDoc");
}
ADDTable ControlledDocAccess::describe() {
  return ADDTable(1).field<&ControlledDocAccess::m_pDoc>("m_pDoc");
}
ADDTable AppInfoControlledDocAccess::describe() {
  return ADDTable(2).field<&AppInfoControlledDocAccess::m_pDoc>("m_pDoc");
}

// ---------------------------------------------------------------------------------------
// The read side

const ADocument& ControlledConstDocAccessInterface::boundDoc() const {
  // The virtual getConstDoc fetches the pointer from whichever token this is, so the read
  // operations are written once for both. The token does not own the document, and the reference
  // is good only while that document lives.
  const ADocument* doc = getConstDoc();
  DBG_ASSERT_MSG(doc, "an access is bound to a document");
  return *doc;
}

Element* ControlledConstDocAccessInterface::getElement(ElementId id) const {
  return boundDoc().getElement(id);
}

GRep* ControlledConstDocAccessInterface::getGRepId(ElementId id) const {
  return boundDoc().getGRep(id);
}

const StyleSettings& ControlledConstDocAccessInterface::getStyleSettings() const {
  return boundDoc().getStyleSettings();
}

StyleSettings* ControlledConstDocAccessInterface::getStyleSettingsForWrite() const {
  // Const here covers the token, not the styles: the read-only token also hands out writable
  // settings, since the call needs only a const document.
  return boundDoc().getStyleSettingsForWrite();
}

void ControlledConstDocAccessInterface::onStylesChanged() const { boundDoc().onStylesChanged(); }

const AUnits& ControlledConstDocAccessInterface::getAUnits() const {
  return boundDoc().getAUnits();
}

UnitsType ControlledConstDocAccessInterface::getUnitsType() const {
  return boundDoc().getUnitsType();
}

DisplayUnitsType ControlledConstDocAccessInterface::getDisplayUnitsType() const {
  return boundDoc().getDisplayUnitsType();
}

int ControlledConstDocAccessInterface::getDisplayAccuracy() const {
  return boundDoc().getDisplayAccuracy();
}

ElementId ControlledConstDocAccessInterface::getOwnerFamilyId() const {
  return boundDoc().getOwnerFamilyId();
}

UserChangingWrapper ControlledConstDocAccessInterface::isUserChanging() const {
  return boundDoc().isUserChanging();
}

const AppInfo* ControlledConstDocAccessInterface::getAppInfo(AppInfoType type) const {
  // Asks getConstDoc directly instead of boundDoc, because an unbound token is a legal input here
  // and must get null, not a failed assertion.
  const ADocument* doc = getConstDoc();
  return doc ? AppInfo::getAppInfo(doc, type) : nullptr;
}

bool ControlledConstDocAccessInterface::isInMerge() const {
  const ADocument* doc = getConstDoc();
  return doc && doc->isInMerge();
}

Err ControlledConstDocAccessInterface::postError(bool warning, bool plain, unsigned messageId,
                                                 const qel::Set<ElementId>& ids,
                                                 unsigned fixCaptionId, FailureCB* fixCB,
                                                 WarningCB* ignoreCB,
                                                 unsigned cancelCaptionId) const {
  // Delegates with an empty argument, so the unbound case and the fate of the callbacks are
  // settled in the overload below.
  return postError(warning, plain, messageId, AString(), ids, fixCaptionId, fixCB, ignoreCB,
                   cancelCaptionId);
}

Err ControlledConstDocAccessInterface::postError(bool warning, bool plain, unsigned messageId,
                                                 const AString& argument,
                                                 const qel::Set<ElementId>& ids,
                                                 unsigned fixCaptionId, FailureCB* fixCB,
                                                 WarningCB* ignoreCB,
                                                 unsigned cancelCaptionId) const {
  const ADocument* doc = getConstDoc();
  // With no document to pass them to, the callbacks are deleted here, so the caller must not use
  // or delete them after the call. Either may be null, as deleting null does nothing.
  if (!doc) {
    delete fixCB;
    delete ignoreCB;
    return ErrFailure;
  }
  return doc->postError(warning, plain, messageId, argument, ids, fixCaptionId, fixCB, ignoreCB,
                        cancelCaptionId);
}

Err ControlledConstDocAccessInterface::postError(bool warning, bool plain, unsigned messageId,
                                                 const Arr<GeomRef>& refs, unsigned fixCaptionId,
                                                 FailureCB* fixCB, WarningCB* ignoreCB,
                                                 unsigned cancelCaptionId) const {
  const ADocument* doc = getConstDoc();
  // This overload carries geometry references instead of element ids and cannot delegate to the
  // one above, so it repeats the same cleanup; keep the two in step.
  if (!doc) {
    delete fixCB;
    delete ignoreCB;
    return ErrFailure;
  }
  return doc->postError(warning, plain, messageId, refs, fixCaptionId, fixCB, ignoreCB,
                        cancelCaptionId);
}

// Defined here because the header declares this constructor before ControlledDocAccess is
// complete. Only the pointer is copied: an unbound source gives an unbound token, and a later
// setDoc on the source leaves this one as it was.
ControlledConstDocAccess::ControlledConstDocAccess(const ControlledDocAccess& access)
    : m_pDoc(access.m_pDoc) {}

// ---------------------------------------------------------------------------------------
// The write side

void ControlledDocAccess::checkUnboundAtom(ElementId id) {
  // Keeps a mark from being lost silently. On an unbound token, an atom of element -1 passes and
  // nothing happens, while an atom of element 42 fails the assertion, since its mark would have
  // reached no document.
  DBG_ASSERT_MSG(!id.isValid(), "an unbound access reads no element's atoms");
}

void ControlledDocAccess::markAtomTouched(const Atom& atom) const {
  if (m_pDoc)
    m_pDoc->markAtomTouched(atom);
  else
    checkUnboundAtom(atom.getElementId());
}

void ControlledDocAccess::markAtomTouched(AtomType type, ElementId id, int index) const {
  // When unbound, only the id is checked; type and index are ignored.
  if (m_pDoc)
    m_pDoc->markAtomTouched(type, id, index);
  else
    checkUnboundAtom(id);
}

void ControlledDocAccess::markAtomFixed(const Atom& atom) const {
  if (m_pDoc)
    m_pDoc->markAtomFixed(atom);
  else
    checkUnboundAtom(atom.getElementId());
}

void ControlledDocAccess::markAtomFixed(AtomType type, ElementId id, int index) const {
  if (m_pDoc)
    m_pDoc->markAtomFixed(type, id, index);
  else
    checkUnboundAtom(id);
}

void ControlledDocAccess::changeAppearance(ElementId id) const {
  // Asserts where the marking calls above tolerate an unbound token, so callers must bind it
  // first. The document takes a list, hence the array of one id.
  DBG_ASSERT_MSG(m_pDoc, "the access is bound to a document");
  m_pDoc->changeAppearance(Arr<ElementId>{id});
}

void ControlledDocAccess::noteMoribund(ElementId id) const {
  if (m_pDoc) m_pDoc->getElemTable().noteMoribund(id);
}

void ControlledDocAccess::addGRep(ElementId id, GRep* grep) {
  // Nothing is returned to show whether the graphics were handed over, so a caller that may hold
  // an unbound token must find that out before giving up the pointer.
  if (m_pDoc) m_pDoc->addGRep(id, grep);
}

void ControlledDocAccess::registerElementForUserChange(ElementId id) const {
  if (m_pDoc) m_pDoc->registerElementForUserChange(id);
}

void ControlledDocAccess::registerElementsForUserChange(const qel::Set<ElementId>& ids) const {
  if (m_pDoc) m_pDoc->registerElementsForUserChange(ids);
}

void ControlledDocAccess::registerElementsForUserChange(const Arr<ElementId>& ids) const {
  if (m_pDoc) m_pDoc->registerElementsForUserChange(ids);
}

bool ControlledDocAccess::isElementRegisteredForUserChange(ElementId id) const {
  // The null test comes first and short-circuits, so the undo manager is reached only through a
  // bound document.
  return m_pDoc && m_pDoc->getUndoMgr()->isElementRegisteredForUserChange(id);
}

void ControlledDocAccess::preTouchElement(ElementId id) const {
  // Call this before changing the element; afterwards the undo manager would meet the state
  // already changed.
  if (m_pDoc) m_pDoc->getUndoMgrForWrite()->preTouchElement(id);
}

ADocWarnings* ControlledDocAccess::getDocWarnings() const {
  if (!m_pDoc) return nullptr;
  // Looks up the document directly because getAppInfo returns a const object, while callers of
  // this method get one they can change.
  return getAppInfoAs<ADocWarnings>(m_pDoc, AIT_ADocWarnings);
}

EpisodeId ControlledDocAccess::currentEpisodeId() const {
  // There is no neutral episode to answer for an unbound token, so this asserts. Do not treat the
  // call as a pure query, despite the const.
  DBG_ASSERT_MSG(m_pDoc, "the access is bound to a document");
  return m_pDoc->currentEpisodeId();
}
