// Editors, their chain of sub-editors and the two editor stacks of the process.

#include "canvas/Editor.h"

#include "canvas/Canvas.h"
#include "canvas/CanvasJournalLink.h"
#include "journal/JournalData.h"
#include "journal/JournalMgr.h"
#include "model/DocumentDialogs.h"
#include "tarnel/AString.h"
#include "tarnel/Debug.h"
#include "views/DBView.h"
#include "vospin/GRep.h"
#include "vospin/GView.h"

// --- MouseEvent ----------------------------------------------------------------------------------

namespace {
// Window key-state bits and the event flags they map to, in this order.
constexpr unsigned kKeyStateMap[5][2] = {{0x1, MEF_LButton},
                                         {0x2, MEF_RButton},
                                         {0x4, MEF_Shift},
                                         {0x8, MEF_Control},
                                         {0x10, MEF_MButton}};
} // namespace

// Replaces all flags, MEF_Journaled included. A key state of 0x9 gives MEF_LButton | MEF_Control.
void MouseEvent::systemFlags(unsigned keyState) {
  flags = 0;
  for (const auto& pair : kKeyStateMap)
    if (keyState & pair[0]) flags |= pair[1];
}

// The reverse mapping; flags without an entry in the table are dropped.
unsigned MouseEvent::systemFlags() const {
  unsigned keyState = 0;
  for (const auto& pair : kKeyStateMap)
    if (flags & pair[1]) keyState |= pair[0];
  return keyState;
}

// Passes position and orientation through the journal and takes back what lookAhead leaves there,
// so editors must read them only afterwards. With `openedByView` the early return and the
// recording of the mouse event itself are skipped.
void MouseEvent::journal(bool openedByView) {
  if (!openedByView) {
    if (isJournaled() || isFake()) return;
    if (JournalMgr::isNowRecording()) recordCanvasMouse(kind, flags, x, y);
  }
  JournalDataNamed<JournalDataPosition> at(L"Position", L"0.0");
  for (int i = 0; i < 3; ++i) at.m_xyz[i] = position[i];
  at.lookAhead(JournalData::MC_Replace);
  for (int i = 0; i < 3; ++i) position[i] = at.m_xyz[i];
  JournalDataNamed<JournalDataOrientation> axes(L"Orientation", L"0.0");
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) axes.m_matrix[i][j] = orientation[i][j];
  axes.lookAhead(JournalData::MC_Replace);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) orientation[i][j] = axes.m_matrix[i][j];
  flags |= MEF_Journaled;
}

// --- Editor --------------------------------------------------------------------------------------

uint32_t Editor::m_newUID = 0;

// Ids run from 0 to 0xFFFFFFFD and then start again at 0. EditMgr compares them instead of
// pointers, because a new editor may get the address of a deleted one.
Editor::Editor() : m_uid(m_newUID) { m_newUID = (m_newUID + 1) % 0xFFFFFFFEu; }

Editor::~Editor() = default;

void Editor::getStatusPrompt(AString* out) { *out = AString::loadString(statusPrompt()); }

void Editor::processContextMenu(Arr<int>* menus) {
  if (int menu = onContextMenu()) menus->append(menu);
}

// The pointers stay in m_tmpDrawList as well, so the receiver must not delete them.
void Editor::getGRepsToDraw(Arr<GRep*>& reps) {
  for (GRep* rep : m_tmpDrawList) reps.append(rep);
}

Canvas* Editor::getCanvas() const { return m_pCanvas; }

Canvas* Editor::requireCanvas() const {
  DBG_ASSERT_MSG(m_pCanvas, "an editor that is not loaded has no canvas");
  return m_pCanvas;
}

// Takes ownership of `sub` and destroys a different sub-editor linked before; null just unlinks.
// Linking the present one again leaves it alive.
void Editor::linkSubEditor(Editor* sub) {
  requireCanvas();
  if (sub != m_pSubEditor.get()) m_pSubEditor.reset(sub);
  if (sub) sub->m_pParent = this;
}

void Editor::killSubEditors() { m_pSubEditor.reset(); }

// The tail is the innermost sub-editor, the one that receives events; an editor without a
// sub-editor is its own tail.
Editor* Editor::tailEditor() {
  Editor* e = this;
  while (e->m_pSubEditor) e = e->m_pSubEditor.get();
  return e;
}

void Editor::lendToTmpDrawList(Arr<GRep*>& reps) {
  for (GRep* rep : reps) m_tmpDrawList.append(rep);
}

// Reps lent to the list and still in it are deleted here, so their lender must not delete them
// too.
void Editor::nukeTmpDrawList() {
  for (GRep* rep : m_tmpDrawList) delete rep;
  m_tmpDrawList.clear();
}

// Hands the reps to the canvas instead of deleting them. Each slot is nulled once its rep has a
// new owner, so the list never keeps a pointer it no longer owns.
void Editor::giveTmpDrawListToUndrawList() {
  Canvas* canvas = requireCanvas();
  for (GRep*& rep : m_tmpDrawList) {
    if (rep) canvas->relinquishToUndrawList(Owner<GRep>(rep));
    rep = nullptr;
  }
  m_tmpDrawList.clear();
}

void Editor::relinquishToUndrawList(Owner<GRep>* rep) {
  requireCanvas()->relinquishToUndrawList(std::move(*rep));
}

// These forwarders need the canvas that EditMgr sets just before loading, so they must not be
// called from an editor's constructor.
CanvasInterface* Editor::getCanvasInterface() const { return requireCanvas(); }
ADocument* Editor::getADocument() const { return requireCanvas()->getADocument(); }
DBView* Editor::getDBView() const { return requireCanvas()->getDBView(); }
GView* Editor::getGView() const { return requireCanvas()->getGView(); }
void Editor::setCapture() { requireCanvas()->setCapture(); }
void Editor::releaseCapture() {
  requireCanvas();
  Canvas::releaseCapture();
}
void Editor::setFocus() { requireCanvas()->setFocus(); }
void Editor::dynamicRedrawRequest() { requireCanvas()->redrawRequest(1); }
void Editor::getViewVectors(double* h, double* v, double* p) const {
  requireCanvas()->getViewVectors(h, v, p);
}
double Editor::getModelPickEps() const { return requireCanvas()->getModelPickEps(); }
double Editor::getModelToSheetScale() const { return requireCanvas()->modelToProjScale(); }
// A canvas without a view yields type 0 here and an invalid id in getDBViewId().
ViewType Editor::getViewType() const {
  DBView* view = requireCanvas()->getDBView();
  return view ? view->getViewType() : ViewType(0);
}
ElementId Editor::getDBViewId() const {
  DBView* view = requireCanvas()->getDBView();
  return view ? view->id() : ElementId();
}

// --- EditMgr -------------------------------------------------------------------------------------

EditMgr::~EditMgr() { DBG_ASSERT_MSG(!m_pRoot, "an editor is left at exit"); }

Editor* EditMgr::getTailEditor() const { return m_pRoot ? m_pRoot->tailEditor() : nullptr; }

// Takes ownership of `root`. During a dispatch the start is only noted and 0 returned; if several
// are asked for, the last one wins and the earlier waiting root is deleted, unless it is the same
// editor or the current root.
EditorResult EditMgr::restart(Editor* root, int command) {
  // An editor that asks for a start while it loads would be deleted under its own handler.
  if (m_loadDepth > 0) dbgWarn(__LINE__, __FILE__, "recursive editor restart!");
  if (m_dispatchDepth > 0) {
    // The running handler may belong to the root this would delete: the start waits
    // until the dispatch (or the start under way) returns.
    if (m_restartPending && m_pPendingRoot && m_pPendingRoot != root &&
        m_pPendingRoot != m_pRoot.get())
      delete m_pPendingRoot;
    m_pPendingRoot = root;
    m_pendingCommand = command;
    m_restartPending = true;
    return 0;
  }
  // A start is dispatched like an event: the loading editor's handlers run inside it.
  ++m_dispatchDepth;
  EditorResult result = 0;
  try {
    result = startRoot(root, command);
  } catch (...) {
    // Without this an exception would leave the depth raised, and every later start would be put
    // off.
    --m_dispatchDepth;
    throw;
  }
  return endDispatch(result);
}

// Only the outermost dispatch, at depth 1, runs waiting starts. The depth stays at 1 while they
// run, so a start requested by a loading editor is queued again and picked up by the loop.
EditorResult EditMgr::endDispatch(EditorResult result) {
  // The starts put off meanwhile run now, in turn: a root started here may ask for another
  // while it loads.
  while (m_dispatchDepth == 1 && m_restartPending) {
    // Cleared before startRoot, which may set both again.
    m_restartPending = false;
    Editor* root = m_pPendingRoot;
    m_pPendingRoot = nullptr;
    EditorResult started = startRoot(root, m_pendingCommand);
    // The first result that is not 0 is kept: a handler's 1 survives, a handler's 0 gives way to
    // the start's result.
    if (result == 0) result = started;
  }
  --m_dispatchDepth;
  return result;
}

void EditMgr::dropRoot() {
  // The waiting root may be the very editor deleted here; endDispatch would otherwise start a
  // dangling pointer.
  if (m_pPendingRoot == m_pRoot.get()) m_pPendingRoot = nullptr;
  m_pRoot.reset();
  m_restartCommand = 0;
}

// Passing the current root keeps it and changes only the restart command; null deletes it and
// leaves the stack empty.
EditorResult EditMgr::startRoot(Editor* root, int command) {
  if (root != m_pRoot.get()) m_pRoot.reset(root);
  m_restartCommand = command;
  if (!m_pRoot) return 0;
  Canvas* canvas = getActiveCanvas();
  bool loaded = false;
  EditorResult result = loadTailEditor(canvas, &loaded);
  if (loaded) {
    if (canvas) canvas->processRedrawRequest();
    return 0;
  }
  return result;
}

// Sets `loaded` only when a tail is ready for the event. A result of 0 with `loaded` false means
// there was no canvas, or that an editor finished while loading, and the caller must not deliver
// the event.
EditorResult EditMgr::loadTailEditor(Canvas* canvas, bool* loaded) {
  *loaded = false;
  Editor* tail = getTailEditor();
  DBG_ASSERT_MSG(tail, "loading an editor needs one");
  if (tail->m_pCanvas) {
    tail->setCanvas(canvas ? canvas : tail->m_pCanvas);
    *loaded = true;
    return 0;
  }
  if (!canvas) return 0; // nowhere to load it yet: its first event will
  while (tail && !tail->m_pCanvas) {
    tail->setCanvas(canvas);
    // Kept because loading may replace or destroy the tail. If loading links a sub-editor, the id
    // differs and the loop loads that one next; the same id ends it.
    uint32_t uid = tail->getUID();
    ++m_loadDepth;
    EditorResult r = 0;
    try {
      r = tail->processLoadEditor();
    } catch (...) {
      --m_loadDepth;
      throw;
    }
    --m_loadDepth;
    if (r != 0) return finish(tail, canvas, r);
    Editor* now = getTailEditor();
    if (!now) return 0;
    if (now->getUID() == uid) break;
    tail = now;
  }
  *loaded = getTailEditor() != nullptr;
  return 0;
}

// Walks a finish code up the chain. A parent that answers 0 carries on as the new tail; any other
// answer finishes the parent too, until the root is dropped.
EditorResult EditMgr::finish(Editor* editor, Canvas* canvas, EditorResult code) {
  Editor* current = editor;
  for (;;) {
    // -3 stands for the command that started the root: with command 120 the code becomes -120,
    // which aborts the whole chain if there is a parent.
    if (code == -3) code = -m_restartCommand;
    Editor* parent = current->m_pParent;
    if (!parent) break;
    // This destroys `current`, so its parent had to be read first.
    parent->killSubEditors();
    // Negative codes other than -2 end every editor; -2 and positive codes are left to the parent
    // to judge.
    if (code < 0 && code != -2) {
      abortEditors(canvas);
      return code;
    }
    code = parent->processChildFinished(code);
    if (code == 0) return 0;
    current = parent;
  }
  dropRoot();
  return code;
}

EditorResult EditMgr::dispatchMouse(Canvas* canvas, MouseEvent* e) {
  bool loaded = false;
  EditorResult result = loadTailEditor(canvas, &loaded);
  if (!loaded) return result;
  Editor* tail = getTailEditor();
  using Handler = EditorResult (Editor::*)(MouseEvent*);
  // Indexed by `e->kind`, so the order must match the numbers of the kinds. A kind outside 0 to 9
  // is treated as a move.
  static constexpr Handler kHandlers[10] = {
      &Editor::processMouseMove,     &Editor::processLButtonDown, &Editor::processLButtonUp,
      &Editor::processLButtonDblClk, &Editor::processMButtonDown, &Editor::processMButtonUp,
      &Editor::processMButtonDblClk, &Editor::processRButtonDown, &Editor::processRButtonUp,
      &Editor::processRButtonDblClk};
  int kind = e->kind >= 0 && e->kind < 10 ? e->kind : 0;
  result = (tail->*kHandlers[kind])(e);
  // The tail may be deleted in here and must not be used afterwards.
  if (result != 0) result = finish(tail, canvas, result);
  if (canvas) canvas->processRedrawRequest();
  return result;
}

// Both deliveries run inside one raised depth, so a start requested by the first waits until the
// second is done.
EditorResult EditMgr::processMouseEvent(Canvas* canvas, MouseEvent* e) {
  if (!getTailEditor()) return 0;
  uint32_t before = getTailEditor()->getUID();
  ++m_dispatchDepth;
  EditorResult result = dispatchMouse(canvas, e);
  Editor* tail = getTailEditor();
  if (tail && tail->getUID() != before) {
    // The new tail hears of the same event once, as a move, in the active canvas (or
    // the dispatching one when no canvas is active).
    Canvas* active = getActiveCanvas();
    int kind = e->kind;
    e->kind = MEK_MouseMove;
    result = dispatchMouse(active ? active : canvas, e);
    // The event belongs to the caller, so its kind is put back.
    e->kind = kind;
  }
  return endDispatch(result);
}

// The same frame for events other than the mouse, but a new tail does not hear of the event a
// second time.
template <class F> EditorResult EditMgr::dispatch(Canvas* canvas, F call) {
  if (!getTailEditor()) return 0;
  ++m_dispatchDepth;
  bool loaded = false;
  EditorResult result = loadTailEditor(canvas, &loaded);
  if (loaded) {
    Editor* tail = getTailEditor();
    result = call(tail);
    if (result != 0) result = finish(tail, canvas, result);
    if (canvas) canvas->processRedrawRequest();
  }
  return endDispatch(result);
}

EditorResult EditMgr::processChar(Canvas* canvas, unsigned ch, bool shift, bool ctrl) {
  return dispatch(canvas, [&](Editor* e) { return e->processChar(ch, shift, ctrl); });
}
EditorResult EditMgr::processMetaKey(Canvas* canvas, unsigned key, bool down) {
  return dispatch(canvas, [&](Editor* e) { return e->processMetaKey(key, down); });
}
EditorResult EditMgr::processMouseLeave(Canvas* canvas) {
  return dispatch(canvas, [&](Editor* e) { return e->processMouseLeave(); });
}
EditorResult EditMgr::processKillFocus(Canvas* canvas) {
  return dispatch(canvas, [&](Editor* e) { return e->processKillFocus(); });
}
EditorResult EditMgr::processViewChanged(Canvas* canvas) {
  return dispatch(canvas, [&](Editor* e) { return e->processViewChanged(); });
}

// Works from the innermost editor outwards, so that each one gets its abort call while its parents
// still exist. Killing the root at once would skip those calls.
void EditMgr::abortEditors(Canvas* canvas) {
  while (m_pRoot) {
    Editor* tail = getTailEditor();
    // A null canvas leaves each editor's own: there is no canvas work to do.
    if (canvas) tail->setCanvas(canvas);
    tail->processAbortEditor();
    if (Editor* parent = tail->m_pParent)
      parent->killSubEditors();
    else
      dropRoot();
  }
  m_restartCommand = 0;
}

// Also carries out the redraws that the abort handlers requested.
void EditMgr::killEditors(Canvas* canvas) {
  abortEditors(canvas);
  if (canvas) canvas->processRedrawRequest();
}

// Only the tail moves to the canvas; a parent follows when it becomes the tail and the next event
// loads it.
void EditMgr::setCanvas(Canvas* canvas) {
  if (Editor* tail = getTailEditor()) tail->setCanvas(canvas);
}

namespace {
CommandPoster s_commandPoster = nullptr;
} // namespace

void setCommandPoster(CommandPoster poster) { s_commandPoster = poster; }

// The dialogs may take over the restart by returning true. Otherwise the document stack's command
// is posted; it is 0, and nothing is posted, once its editors were dropped or aborted.
void EditMgr::restartDocCommand() {
  if (DocumentDialogs* dialogs = DocumentDialogs::get();
      dialogs && dialogs->restartDocCommandAfterAnswer())
    return;
  int command = getDocEditMgr()->getRestartCommand();
  if (command != 0 && s_commandPoster) s_commandPoster(static_cast<unsigned>(command));
}

// The document and view stacks are independent, each made on first use. Both must be empty at
// exit, as the destructor asserts.
EditMgr* getDocEditMgr() {
  static EditMgr stack;
  return &stack;
}
EditMgr* getViewEditMgr() {
  static EditMgr stack;
  return &stack;
}
Editor* getDocTailEditor() { return getDocEditMgr()->getTailEditor(); }
Editor* getViewTailEditor() { return getViewEditMgr()->getTailEditor(); }
