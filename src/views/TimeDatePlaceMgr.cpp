#include "views/TimeDatePlaceMgr.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_SERIAL(TimeDatePlaceMgr, AppInfo)

ADDTable TimeDatePlaceMgr::describe() {
  return ADDTable(1).field<&TimeDatePlaceMgr::m_tdpElems>("m_tdpElems");
}

TimeDatePlaceMgr::TimeDatePlaceMgr(ADocument* doc) : AppInfo(doc) {}

TimeDatePlaceMgr::~TimeDatePlaceMgr() = default;

void TimeDatePlaceMgr::mergeIntoSelf(const qel::Set<ElementId>&, const AppInfo*,
                                     const qel::Set<ElementId>&,
                                     const qel::Map<Identifier, Identifier>&) {}
