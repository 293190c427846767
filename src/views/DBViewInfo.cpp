#include "views/DBViewInfo.h"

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
  const auto* theirs = downcastAppInfo<DBViewInfo>(other);
  if (!theirs) return;
  for (ElementId id : theirs->m_DBViewsIndex) {
    if (notTaken.contains(id)) continue;
    if (const Identifier* mapped = idMap.find(id)) {
      preTouchAppInfo();
      m_DBViewsIndex.insert(*mapped);
    }
  }
}

bool isDBViewOrViewerId(const DBView* view, ElementId id) {
  return view && id.isValid() && (id == view->id() || id == view->getViewerId());
}
