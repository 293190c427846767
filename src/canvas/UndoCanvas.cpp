// The window's view state record, and the canvas layer's part of undo: making that record
// for the active window, keeping the previous view before a multi-step undo, and emptying
// the selection after an undo.

#include "canvas/UndoCanvas.h"

#include "canvas/Canvas.h"
#include "canvas/ModScope.h"
#include "journal/JournalMgr.h"
#include "model/ADocument.h"
#include "tarnel/Debug.h"
#include "tarnel/VecMath.h"
#include "undo/UndoLayers.h"

#include <cstdio>
#include <string>

namespace {
std::string taggedAddress(const char* fmt, const void* address) {
  char buf[48];
  std::snprintf(buf, sizeof buf, fmt, address);
  return buf;
}
} // namespace

// --- UndoCanvas ----------------------------------------------------------------------------------

UndoCanvas::UndoCanvas(Canvas* canvas, UndoMgr* mgr) : m_pCanvas(canvas), m_pMgr(mgr) {
  DBG_ASSERT_MSG(canvas, "a view record of no window");
  m_scale = canvas->projToPageScale();
  canvas->getProjToPageOrigin(m_origin);
  m_viewport = canvas->getActiveViewportIndex();
}

void UndoCanvas::undo(bool swap) {
  // With swap the record takes the window's state as it is now, so that the same record
  // puts it back when the transaction is redone: a zoom undone is zoomed again by redo.
  double scale = m_pCanvas->projToPageScale();
  double origin[3];
  m_pCanvas->getProjToPageOrigin(origin);
  int viewport = m_pCanvas->getActiveViewportIndex();
  m_pCanvas->setActiveViewport(m_viewport);
  // Putting the view back is not the user's zoom or pan: nothing goes to the journal.
  auto putBack = [this] {
    JournalMuteGuard mute(true);
    m_pCanvas->setProjToPageScale(m_scale);
    m_pCanvas->setProjToPageOrigin(m_origin);
  };
  if (const UndoJournal* journal = undoJournal())
    journal->withValuesMuted(putBack);
  else
    putBack();
  if (swap) {
    m_scale = scale;
    for (int i = 0; i < 3; ++i) m_origin[i] = origin[i];
    m_viewport = viewport;
  }
}

std::string UndoCanvas::undoPrintThis() const { return taggedAddress("(V%p)", m_pCanvas); }

bool UndoCanvas::almostEqual(const UndoCanvas& other) const {
  if (m_viewport != other.m_viewport) return false;
  if (!::almostEqual(m_scale, other.m_scale)) return false;
  Vec3 a{m_origin[0], m_origin[1], m_origin[2]};
  Vec3 b{other.m_origin[0], other.m_origin[1], other.m_origin[2]};
  return ::almostEqual(vecDist(a, b), 0.0);
}

bool UndoCanvas::isOfWindow(const UndoWindow* window) const {
  return window && static_cast<const UndoWindow*>(m_pCanvas) == window;
}

namespace {

class WindowRecords final : public UndoWindowRecords {
public:
  Owner<UndoItem> makeRecord(UndoMgr* mgr, ADocument* doc) const override {
    Canvas* active = getActiveCanvas();
    if (!active || !doc || active->getADocument() != doc) return Owner<UndoItem>();
    return Owner<UndoItem>(new UndoCanvas(active, mgr));
  }
  void pushActiveWindowView() const override {
    if (Canvas* active = getActiveCanvas()) active->pushPrevView();
  }
  void clearSelection(ADocument* doc) const override {
    if (doc && doc->getModScope()) doc->getModScope()->clearSelected();
  }
};

} // namespace

void registerWindowUndoRecords() {
  static const WindowRecords records;
  setUndoWindowRecords(&records);
}
