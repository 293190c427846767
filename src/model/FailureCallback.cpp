// The callbacks of posted failures: merging two callbacks of one kind into one, and what
// the two kinds of this program do when they run.

#include "model/FailureCallback.h"

#include "model/ADocWarnings.h"
#include "model/ADocument.h"
#include "model/DocumentCanvases.h"
#include "tarnel/Debug.h"
#include "tarnel/QelSet.h"
#include "undo/UndoMgrInterface.h"

FailureCB::~FailureCB() = default;

// Decides only whether the two may merge; the override of internalMergeCallback does the work and
// can still refuse. Plain warning callbacks pass even when their kinds differ.
Err FailureCB::mergeCallback(FailureCB* other) {
  if (!other) return ErrFailure;
  if (other->getId() != getId() && !(isPlainWarningCB() && other->isPlainWarningCB()))
    return ErrFailure;
  return internalMergeCallback(other);
}

Err FailureCB::internalMergeCallback(FailureCB*) { return ErrFailure; }

// When both elements are registered the first wins. Without a document or an undo manager the
// result is the invalid id.
ElementId FailureCB::getUserChangedElement(const ADocument* doc, ElementId first,
                                           ElementId second) {
  const UndoMgrInterface* undo = doc ? doc->getUndoMgr() : nullptr;
  if (!undo) return ElementId();
  if (undo->isElementRegisteredForUserChange(first)) return first;
  if (undo->isElementRegisteredForUserChange(second)) return second;
  return ElementId();
}

DeleteElementsCB::DeleteElementsCB(const Arr<ElementId>& ids) : FailureCB(FCT_DeleteElements) {
  qel::Set<ElementId> listed;
  // The insert reports whether the id was new, so 5, 7, 5 becomes 5, 7 with the first occurrence
  // setting the order.
  for (ElementId id : ids)
    if (listed.insert(id)) m_ids.append(id);
}

Err DeleteElementsCB::operator()(ADocument* const& doc) {
  // A document may have no canvases, and then there is no selection to clear.
  if (DocumentCanvases* canvases = doc->getDocumentCanvases()) canvases->clearSelected();
  doc->deleteElementsAndChildren(m_ids);
  return ErrSuccess;
}

// With 5, 7 here and 7, 9 in the other, this list becomes 5, 7, 9; the other's list stays as it
// was.
Err DeleteElementsCB::internalMergeCallback(FailureCB* other) {
  auto* theirs = dynamic_cast<DeleteElementsCB*>(other);
  if (!theirs) return ErrFailure;
  qel::Set<ElementId> listed;
  for (ElementId id : m_ids) listed.insert(id);
  for (ElementId id : theirs->m_ids)
    if (listed.insert(id)) m_ids.append(id);
  return ErrSuccess;
}

// A null warning leaves the list empty, so getPostedWarning then returns null.
WarningCB::WarningCB(PostedWarning* warning, FailureCallbackType type) : FailureCB(type) {
  if (warning) m_warnings.append(warning);
}

WarningCB::~WarningCB() = default;

Err WarningCB::operator()(ADocument* const& doc) {
  ADocWarnings* warnings = getOrCreateAppInfo<ADocWarnings>(doc, AIT_ADocWarnings);
  warnings->addWarnings(m_warnings);
  return ErrSuccess;
}

const PostedWarning* WarningCB::getPostedWarning() const {
  return m_warnings.size() == 1 ? m_warnings[0] : nullptr;
}

Err WarningCB::internalMergeCallback(FailureCB* other) {
  auto* theirs = dynamic_cast<WarningCB*>(other);
  if (!theirs) return ErrFailure;
  for (Owner<PostedWarning>& slot : theirs->m_warnings.slots()) m_warnings.append(std::move(slot));
  // The moved slots no longer own a warning, so they are dropped and the other callback ends up
  // empty rather than holding null entries.
  theirs->m_warnings.clear();
  return ErrSuccess;
}
