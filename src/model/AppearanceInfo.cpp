/*
 * Keeps the three display switches as one document record: the field table reads and writes them
 * with the document, and a merge ignores the other document's values.
 */
#include "model/AppearanceInfo.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_SERIAL(AppearanceInfo, AppInfo)

// The stored order differs from the order the record holds its fields in.
ADDTable AppearanceInfo::describe() {
  return ADDTable(3)
      .field<&AppearanceInfo::m_viewersVisible>("m_viewersVisible")
      .field<&AppearanceInfo::m_viewportsVisible>("m_viewportsVisible")
      .field<&AppearanceInfo::m_autoClipElevations>("m_autoClipElevations");
}

AppearanceInfo::AppearanceInfo(ADocument* doc) : AppInfo(doc) {}

AppearanceInfo::~AppearanceInfo() = default;

void AppearanceInfo::mergeIntoSelf(const qel::Set<ElementId>&, const AppInfo*,
                                   const qel::Set<ElementId>&,
                                   const qel::Map<Identifier, Identifier>&) {}

void AppearanceInfo::setAutoClipElevations(bool on) {
  // Undo has to record the switches before the assignment; recorded afterwards, the copy would
  // already hold the new value and undo would restore nothing.
  preTouchAppInfo();
  m_autoClipElevations = on;
}
