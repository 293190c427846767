/*
 * Maintains the document's index of drawing ids and adjusts it, with the saved window states, when
 * documents are merged or elements deleted. Index changes go through preTouchAppInfo first, so
 * that undo can restore the earlier set. On deletion, the canvases showing a drawing are closed
 * before its id leaves the index. The screen resolution is kept beside the window states to tell
 * whether their saved coordinates still fit the present screen.
 */
#include "views/DBDrawingInfo.h"

#include "model/ADocument.h"
#include "tarnel/ADDTable.h"
#include "views/DBDrawing.h"
#include "views/Viewport.h"

IMPLEMENT_SERIAL(DBDrawingInfo, AppInfo)

ADDTable DBDrawingInfo::describe() {
  return ADDTable(2)
      .field<&DBDrawingInfo::m_DBDrawingsIndex>("m_DBDrawingsIndex")
      .field<&DBDrawingInfo::m_openWindowStates>("m_openWindowStates")
      .field<&DBDrawingInfo::m_horzRes>("m_horzRes")
      .field<&DBDrawingInfo::m_vertRes>("m_vertRes");
}

namespace {
// A headless program has no device context to ask; a fixed screen stands for it, which
// tests may change to see windows placed on another screen.
int s_screenHorz = 1920;
int s_screenVert = 1080;
} // namespace

// Either pointer may be null when just one dimension is wanted.
void DBDrawingInfo::getScreenResolution(int* horz, int* vert) {
  if (horz) *horz = s_screenHorz;
  if (vert) *vert = s_screenVert;
}

void DBDrawingInfo::setScreenResolution(int horz, int vert) {
  s_screenHorz = horz;
  s_screenVert = vert;
}

DBDrawingInfo::DBDrawingInfo(ADocument* doc) : AppInfo(doc) {}

DBDrawingInfo::~DBDrawingInfo() = default;

qel::Set<ElementId>& DBDrawingInfo::getAllDBDrawingsForWrite() {
  preTouchAppInfo();
  return m_DBDrawingsIndex;
}

void DBDrawingInfo::addDBDrawing(ElementId id) {
  preTouchAppInfo();
  m_DBDrawingsIndex.insert(id);
}

void DBDrawingInfo::removeDBDrawing(ElementId id) {
  preTouchAppInfo();
  m_DBDrawingsIndex.erase(id);
}

void DBDrawingInfo::setDeviceResolution() {
  int horz = 0, vert = 0;
  getScreenResolution(&horz, &vert);
  m_horzRes = horz;
  m_vertRes = vert;
}

// Coordinates saved at 1920 by 1080 are zeroed on a 1280 by 1024 screen, while an equal resolution
// leaves them alone. The stored resolution is not updated here; setDeviceResolution does that.
void DBDrawingInfo::updateForCurrentDeviceResolution() {
  int horz = 0, vert = 0;
  getScreenResolution(&horz, &vert);
  if (horz == m_horzRes && vert == m_vertRes) return;
  for (WindowState* state : m_openWindowStates) state->setScreenCoords(0, 0, 0, 0, 0, 0);
}

void DBDrawingInfo::mergeIntoSelf(const qel::Set<ElementId>& removedHere, const AppInfo* other,
                                  const qel::Set<ElementId>& notTaken,
                                  const qel::Map<Identifier, Identifier>& idMap) {
  // Losses are handled before anything is brought over, so an id that is both removed here and the
  // target of a mapping ends up in the index.
  for (ElementId id : removedHere) {
    preTouchAppInfo();
    m_DBDrawingsIndex.erase(id);
    for (int i = 0; i < m_openWindowStates.size(); ++i)
      if (m_openWindowStates[i]->getDBDrawingId() == id) {
        m_openWindowStates.removeAt(i);
        // Removing shifts the later states down, and the search ends at the first match: one state
        // is dropped for an id.
        break;
      }
  }
  const auto* theirs = downcastAppInfo<DBDrawingInfo>(other);
  if (!theirs) return;
  for (ElementId id : theirs->m_DBDrawingsIndex) {
    if (notTaken.contains(id)) continue;
    // The other document's ids mean nothing here until translated; a drawing without a mapping is
    // left out, and the index is not touched for it.
    if (const Identifier* mapped = idMap.find(id)) {
      preTouchAppInfo();
      m_DBDrawingsIndex.insert(*mapped);
    }
  }
}

Err DBDrawingInfo::onElementDeletion(const Arr<ElementId>& deleted, ADocument* doc) {
  for (ElementId id : deleted) {
    // The elements must still be in the document at this point, since their type decides what to
    // do; an id that no longer resolves is ignored.
    Element* element = doc ? doc->getElement(id) : nullptr;
    if (auto* drawing = dynamic_cast<DBDrawing*>(element)) {
      drawing->closeAllCanvases();
      preTouchAppInfo();
      m_DBDrawingsIndex.erase(id);
    } else if (auto* viewport = dynamic_cast<Viewport*>(element)) {
      // The base viewport goes with its drawing: its windows close now.
      DBDrawing* its = viewport->getDBDrawing();
      if (its && its->getBaseViewport() == viewport) its->closeAllCanvases();
    }
  }
  return ErrSuccess;
}
