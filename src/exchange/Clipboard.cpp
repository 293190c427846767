/*
 * Keeps at most one cutting of a document's elements and copies elements within their own
 * document. A clip empties the clipboard first, builds the new cutting, then puts it through the
 * uniqueness and lost-reference checks, and stores it when it passes them all. The in-place copy
 * takes the same path through a clipboard of its own, pastes the result back into the document,
 * makes the copies consistent with automatic dimensioning suspended, and regenerates last.
 */
#include "exchange/Clipboard.h"

#include "model/ADocument.h"
#include "model/BuildingModules.h"
#include "model/Element.h"
#include "model/ElementIdUtils.h"
#include "model/PasteHelper.h"
#include "tarnel/ADumpContext.h"
#include "tarnel/Debug.h"
#include "tarnel/DebugModeTable.h"

namespace {

constexpr int kDumpCuttingsMode = 29;
constexpr unsigned kMustBeUnique = 10898;        // "Element must be unique."
constexpr unsigned kWouldLoseReferences = 10965; // "Elements cannot be copied because they
                                                 // will lose their references"

using SuspendAutodimFn = bool (*)(ADocument* document, bool suspend);

SuspendAutodimFn suspendAutodim() {
  auto fn = buildingModules::lookupDllFncAs<SuspendAutodimFn>(kMauvelDll, "suspendAutodim");
  DBG_ASSERT_MSG(fn, "the building module offers no suspendAutodim");
  return fn;
}

} // namespace

Clipboard::Clipboard(ADocument* doc) : m_pADoc(doc) {}

Clipboard::~Clipboard() = default;

// Works as a move from a non-const source: the cutting changes owner and both clipboards point to
// the same document. The last refusal is not carried over; it starts at 0 here.
Clipboard::Clipboard(Clipboard& source)
    : m_cuttings(std::move(source.m_cuttings)), m_current(source.m_current),
      m_pADoc(source.m_pADoc) {
  source.m_cuttings = OwnerArr<ElementCutting>();
}

int Clipboard::size() const { return m_cuttings.isEmpty() ? 0 : 1; }

const ElementCutting& Clipboard::current() const {
  DBG_ASSERT_MSG(size() == 1, "the clipboard holds no cutting");
  return *m_cuttings[m_current];
}

void Clipboard::deleteCurrent() {
  if (!m_cuttings.isEmpty()) m_cuttings.removeAt(m_cuttings.size() - 1);
}

Err Clipboard::refuse(unsigned messageId, const qel::Set<ElementId>& ids) {
  m_lastRefusal = messageId;
  m_pADoc->postError(true, false, messageId, ids, 0, nullptr, nullptr, 0);
  return ErrFailure;
}

// The cutting stays in a local owner until the checks are through, so a refusal destroys it on
// return and the clipboard, emptied at the start, stays empty.
Err Clipboard::clip(const qel::Set<ElementId>& request, const ElementCuttingOptions& options) {
  deleteCurrent();
  m_lastRefusal = 0;
  Owner<ElementCutting> cutting(new ElementCutting(m_pADoc, request, options));
  if (DebugModeTable::isSet(kDumpCuttingsMode)) cutting->dump(ADumpContext::stdOut(false));

  for (ElementId id : cutting->cutElements()) {
    const Element* element = m_pADoc->getElement(id);
    const PasteHelper* helper = element ? element->getPasteHelper() : nullptr;
    if (!helper) continue;
    // The default message; canCopy gets its address and can put another one there.
    int messageId = static_cast<int>(kMustBeUnique);
    if (!helper->canCopy(cutting->cutElements(), &messageId)) {
      return refuse(static_cast<unsigned>(messageId), qel::Set<ElementId>{id});
    }
  }

  // A requested element that left with a copy child could not travel: the copy would be
  // incomplete, so the cut is refused as one whose references would break.
  if (!cutting->droppedRequest().isEmpty()) {
    return refuse(kWouldLoseReferences, cutting->droppedRequest());
  }
  // Parents and cut elements together are what a reference may point to: cut elements {5, 6} with
  // total parents {2} give {2, 5, 6}.
  qel::Set<ElementId> travelling = cutting->totalParents();
  for (ElementId id : cutting->cutElements()) travelling.insert(id);
  qel::Set<ElementId> losing;
  if (findElementsLosingReferences(m_pADoc, cutting->cutElements(), travelling, &losing)) {
    return refuse(kWouldLoseReferences, losing);
  }
  m_cuttings.append(std::move(cutting));
  return ErrSuccess;
}

Err copyElementsInPlace(ADocument* doc, const Arr<ElementId>& ids,
                        qel::Map<ElementId, ElementId>* oldToNew,
                        const ElementCuttingOptions& options) {
  DBG_ASSERT_MSG(oldToNew, "an in-place copy without its map of new ids");
  Clipboard clipboard(doc);
  qel::Set<ElementId> request;
  for (ElementId id : ids) request.insert(id);
  if (Err err = clipboard.clip(request, options); err != ErrSuccess) return err;
  const ElementCutting& cutting = clipboard.current();
  qel::Map<ElementId, ElementId> parents;
  // Each parent maps to itself, because the paste goes into the document the cutting came from.
  for (ElementId parent : cutting.totalParents()) parents.set(parent, parent);
  if (Err err = cutting.pasteInto(doc, parents, oldToNew, false, nullptr); err != ErrSuccess)
    return err;
  qel::Set<ElementId> made;
  for (const auto& [from, to] : *oldToNew) made.insert(to);
  Err consistent;
  {
    // The inner scope ends the suspension before the regeneration below; the result is declared
    // outside so that it outlives the guard.
    AutodimSuspender noAutodim(doc);
    consistent = makeElementsConsistent(doc, made);
  }
  if (consistent != ErrSuccess) return consistent;
  return doc->regenerate();
}

AutodimSuspender::AutodimSuspender(ADocument* doc) : m_pADoc(doc) {
  // The replaced state is kept rather than assumed, so that a guard nested in another puts back
  // the suspended state.
  m_previous = suspendAutodim()(doc, true);
}

AutodimSuspender::~AutodimSuspender() { suspendAutodim()(m_pADoc, m_previous); }
