/*
 * Keeps the document's set of view ids current through edits and merges, and tells whether picks
 * or ids name a given view or its camera. Changes to the set follow a pre-touch of the record. The
 * delete checks build on the pick tests: allPicksDeletable turns down the view and its camera,
 * anyPickDeletable passes over them, and both ask the remaining elements in turn, through a
 * predicate that tells them what else is picked.
 */
#include "views/DBViewInfo.h"

#include "model/ADocument.h"
#include "tarnel/ADDTable.h"
#include "views/DBView.h"

IMPLEMENT_SERIAL(DBViewInfo, AppInfo)

ADDTable DBViewInfo::describe() {
  return ADDTable(2).field<&DBViewInfo::m_DBViewsIndex>("m_DBViewsIndex");
}

DBViewInfo::DBViewInfo(ADocument* doc) : AppInfo(doc) {}

DBViewInfo::~DBViewInfo() = default;

qel::Set<ElementId>& DBViewInfo::getAllDBViewsForWrite() {
  preTouchAppInfo();
  return m_DBViewsIndex;
}

void DBViewInfo::addDBView(ElementId id) {
  preTouchAppInfo();
  m_DBViewsIndex.insert(id);
}

void DBViewInfo::removeDBView(ElementId id) {
  preTouchAppInfo();
  m_DBViewsIndex.erase(id);
}

void DBViewInfo::mergeIntoSelf(const qel::Set<ElementId>& removedHere, const AppInfo* other,
                               const qel::Set<ElementId>& notTaken,
                               const qel::Map<Identifier, Identifier>& idMap) {
  for (ElementId id : removedHere) {
    preTouchAppInfo();
    m_DBViewsIndex.erase(id);
  }
  // The removals above stand even when the other record is not a view index.
  const auto* theirs = downcastAppInfo<DBViewInfo>(other);
  if (!theirs) return;
  for (ElementId id : theirs->m_DBViewsIndex) {
    if (notTaken.contains(id)) continue;
    // An id the map lacks is dropped. If the map takes 40 to 112, it is 112 that goes in.
    if (const Identifier* mapped = idMap.find(id)) {
      preTouchAppInfo();
      m_DBViewsIndex.insert(*mapped);
    }
  }
}

bool isDBViewOrViewerId(const DBView* view, ElementId id) {
  return view && id.isValid() && (id == view->id() || id == view->getViewerId());
}

bool isDBViewOrViewerId(const DBView* view, const Pick& pick) {
  return view && pick.isWholeElement() && isDBViewOrViewerId(view, pick.getElementId());
}

bool findDBViewOrViewerInPicks(const DBView* view, const Arr<Pick*>& picks) {
  if (!view) return false;
  for (const Pick* pick : picks)
    if (pick && isDBViewOrViewerId(view, *pick)) return true;
  return false;
}

bool findDBViewOrViewerInElems(const DBView* view, const Arr<ElementId>& ids) {
  if (!view) return false;
  for (ElementId id : ids)
    if (isDBViewOrViewerId(view, id)) return true;
  return false;
}

void deleteDBViewOrViewerFromElems(const DBView* view, Arr<ElementId>& ids) {
  if (!view) return;
  // Walking from the end, a removal shifts only entries already checked; going forward, a camera
  // right behind its view would slide into the freed place and be missed.
  for (int i = ids.size() - 1; i >= 0; --i)
    if (isDBViewOrViewerId(view, ids[i])) ids.removeAt(i);
}

namespace {
// The deletion closure's question: is the pick, or the whole element it names, among these?
PickPredicate pickOrTotalPickIsInArr(const Arr<Pick*>& picks) {
  // The lambda holds the list by reference, so the predicate must not outlive it.
  return PickPredicate([&picks](const Pick& p) {
    for (const Pick* q : picks)
      if (q && (q->equalTo(p) || (q->isWholeElement() && q->getElementId() == p.getElementId())))
        return true;
    return false;
  });
}

bool canDelete(ADocument* doc, const Pick& pick, const PickPredicate& predicate) {
  Element* element = doc ? doc->getElement(pick.getElementId()) : nullptr;
  return element && element->canDeletePick(pick, predicate);
}
} // namespace

bool allPicksDeletable(const DBView* view, ADocument* doc, const Arr<Pick*>& picks) {
  if (findDBViewOrViewerInPicks(view, picks)) return false;
  PickPredicate predicate = pickOrTotalPickIsInArr(picks);
  for (const Pick* pick : picks)
    if (!pick || !canDelete(doc, *pick, predicate)) return false;
  // An empty list also ends here and counts as deletable, while anyPickDeletable answers false for
  // it.
  return true;
}

bool anyPickDeletable(const DBView* view, ADocument* doc, const Arr<Pick*>& picks) {
  PickPredicate predicate = pickOrTotalPickIsInArr(picks);
  for (const Pick* pick : picks)
    if (pick && !isDBViewOrViewerId(view, *pick) && canDelete(doc, *pick, predicate)) return true;
  return false;
}
