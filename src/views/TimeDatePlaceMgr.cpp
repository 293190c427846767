/*
 * Keeps the set of sun position ids in step with the document. The addition and deletion callbacks
 * look up each id and pass on only sun positions of the document's own family, which addTDPElement
 * and removeTDPElement then enter or erase. Both reach the set through getAllTDPElementsForWrite,
 * so the record is pre-touched before it changes.
 */
#include "views/TimeDatePlaceMgr.h"

#include "model/ADocument.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "views/TimeDatePlaceElement.h"

#include <iterator>

IMPLEMENT_SERIAL(TimeDatePlaceMgr, AppInfo)

ADDTable TimeDatePlaceMgr::describe() {
  return ADDTable(1).field<&TimeDatePlaceMgr::m_tdpElems>("m_tdpElems");
}

TimeDatePlaceMgr::TimeDatePlaceMgr(ADocument* doc) : AppInfo(doc) {}

TimeDatePlaceMgr::~TimeDatePlaceMgr() = default;

qel::Set<ElementId>& TimeDatePlaceMgr::getAllTDPElementsForWrite() {
  preTouchAppInfo();
  return m_tdpElems;
}

ElementId TimeDatePlaceMgr::getTDPElementId(int n) const {
  if (n < 0 || n >= getTDPElementSize()) return ElementId();
  auto it = m_tdpElems.begin();
  // Each call walks from the start of the set, so iterating over getAllTDPElements is the cheaper
  // way to visit all ids.
  std::advance(it, n);
  return *it;
}

void TimeDatePlaceMgr::addTDPElement(ElementId id) { getAllTDPElementsForWrite().insert(id); }

void TimeDatePlaceMgr::removeTDPElement(ElementId id) { getAllTDPElementsForWrite().erase(id); }

namespace {
/// A sun position of the document's own family, else null.
const TimeDatePlaceElement* ownSunPosition(const ADocument* doc, ElementId id) {
  auto* element = dynamic_cast<const TimeDatePlaceElement*>(doc->getElement(id));
  return element && !element->isInNonOwnerFamily() ? element : nullptr;
}
} // namespace

Err TimeDatePlaceMgr::onElementAddition(ElementId id, ADocument* doc) {
  DBG_ASSERT_MSG(doc, "the sun position record is told of an addition without its document");
  if (ownSunPosition(doc, id)) addTDPElement(id);
  return ErrSuccess;
}

Err TimeDatePlaceMgr::onElementDeletion(const Arr<ElementId>& deleted, ADocument* doc) {
  DBG_ASSERT_MSG(doc, "the sun position record is told of a deletion without its document");
  // The deleted elements must still be found in the document at this point, because an id that no
  // longer leads to its element is not removed from the set.
  for (ElementId id : deleted)
    if (ownSunPosition(doc, id)) removeTDPElement(id);
  return ErrSuccess;
}

void TimeDatePlaceMgr::mergeIntoSelf(const qel::Set<ElementId>& removedHere, const AppInfo* other,
                                     const qel::Set<ElementId>& notTaken,
                                     const qel::Map<Identifier, Identifier>& idMap) {
  preTouchAppInfo();
  // Removals come before additions, so a taken id survives: if 5 was removed here and their 9 maps
  // to 5, then 5 ends up in the set.
  for (ElementId id : removedHere) m_tdpElems.erase(id);
  const auto* theirs = downcastAppInfo<TimeDatePlaceMgr>(other);
  if (!theirs) return;
  for (ElementId id : theirs->m_tdpElems) {
    if (notTaken.contains(id)) continue;
    if (const Identifier* mapped = idMap.find(id)) addTDPElement(*mapped);
  }
}
