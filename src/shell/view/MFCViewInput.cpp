// The graphic view window's input: mouse messages become MouseEvents for the chosen editor
// stack, keys and focus go to the same stack, and what the stack answers decides the
// command that follows.

#include "canvas/Canvas.h"
#include "canvas/Editor.h"
#include "canvas/ModScope.h"
#include "canvas/ViewEditors.h"
#include "frame/WinApp.h"
#include "journal/JournalMgr.h"
#include "model/ADocument.h"
#include "model/MessageIds.h"
#include "shell/application/ShellCommands.h"
#include "shell/application/ShellJournal.h"
#include "shell/browser/MFCChildFrame.h"
#include "shell/document/MFCDoc.h"
#include "shell/journaling/WindowJournal.h"
#include "shell/view/CView.h"
#include "shell/view/MFCViewWnd.h"
#include "tarnel/AString.h"
#include "tarnel/Debug.h"
#include "tarnel/DebugModeTable.h"

#include <optional>

namespace {

constexpr unsigned kKeyShift = 0x4;
constexpr int kDynamicViewCommand = 32962;

EditMgr* chooseStack() {
  if (getViewEditMgr()->getRoot()) return getViewEditMgr();
  if (getDocEditMgr()->getRoot()) return getDocEditMgr();
  return nullptr;
}

// The stack the document's mouse events go to: none while the document disables the
// chosen stack's command.
EditMgr* chooseMouseStack(const MFCDoc* doc) {
  EditMgr* stack = chooseStack();
  if (stack && !isCommandEnabled(doc, stack->getRestartCommand())) return nullptr;
  return stack;
}

bool isButton(int kind) { return kind != MEK_MouseMove; }

// The view the last mouse message went to, or the one a document tool was started in.
MFCView* s_editorView = nullptr;

// While the user works, input reaches the views only when the program has the focus: the
// focus window, when there is one, is the main window or lies inside it.
bool applicationHasFocus() {
  CWnd* focus = CWnd::GetFocus();
  if (!focus) return true;
  CWnd* main = AfxGetMainWnd();
  // The view windows' own windows (and the controls over them) are the application's.
  for (CWnd* w = focus; w; w = w->GetParent())
    if (w == main || dynamic_cast<MFCViewWnd*>(w)) return true;
  return false;
}

// The buttons held just before a click's release (the fake move sent ahead of it).
unsigned buttonsBefore(int kind) {
  switch (kind) {
  case MEK_LButtonUp: return MEF_LButton;
  case MEK_MButtonUp: return MEF_MButton;
  case MEK_RButtonUp: return MEF_RButton;
  default: return 0;
  }
}

} // namespace

const AString& MFCView::getStatusText() const {
  static const AString none;
  return m_pStatusText ? *m_pStatusText : none;
}

void MFCView::refreshPromptAndCursor() {
  Editor* tail = getViewTailEditor() ? getViewTailEditor() : getDocTailEditor();
  AString text("Ready");
  if (tail) tail->getStatusPrompt(&text);
  m_pStatusText.reset(new AString(text));
  // The document's failure cursor, while a failure awaits its answer, wins over the tool's.
  ADocument* doc = GetDocument() ? GetDocument()->getADocument() : nullptr;
  int failureCursor = doc ? doc->getDocFailureCursor() : -1;
  if (failureCursor != -1)
    m_cursor = failureCursor;
  else
    m_cursor = tail ? tail->getCursor() : -1;
}

void MFCView::handOnResult(int result) {
  // The document decides what a result means: positive ones start nothing, -2 is refused.
  if (result != 0) GetDocument()->setRestart(result, true);
}

void MFCView::processMouse(int kind, unsigned keyFlags, int x, int y) {
  if (getActiveMFCView() != this || kind < 0 || kind > 9 || !getCanvas()) return;
  if (JournalMgr::isNowRunningInteractively() && !applicationHasFocus()) return;
  s_editorView = this;
  Canvas::setLastEditorPoint(x, y);
  m_eatActivatingClick = false;
  Canvas* canvas = getCanvas();
  // The right button with Shift held is the middle button.
  bool contextMenu = false;
  if (kind >= MEK_RButtonDown && (keyFlags & kKeyShift))
    kind -= 3;
  else if (kind == MEK_RButtonUp)
    contextMenu = true;
  bool older143 = JournalMgr::filePlayingIsOlderThan(AString(L"1.043"));
  // A middle press starts the dynamic view, replacing a running view tool, except in the
  // middle of the dynamic view's own drag.
  auto* dynamicView = dynamic_cast<DynamicViewEditor*>(getViewEditMgr()->getRoot());
  bool dragInProgress = dynamicView && dynamicView->isDragging();
  if (kind == MEK_MButtonDown && !older143 && !dragInProgress)
    handOnResult(startViewEditor(this, newDynamicViewEditor(), kDynamicViewCommand));

  EditMgr* stack = chooseMouseStack(GetDocument());
  if (stack) {
    MouseEvent e;
    e.kind = kind;
    e.systemFlags(keyFlags);
    e.flags |= keyFlags & (MEF_Journaled | MEF_Fake);
    e.x = x;
    e.y = y;
    canvas->getModelPoint(x, y, e.position);
    canvas->getViewVectors(e.orientation[0], e.orientation[1], e.orientation[2]);
    bool replayed = e.isJournaled();
    // The event stays open while the window handles it: the values its handling passes
    // (its position, what it picks) are its own.
    std::optional<WindowEventScope> mouseEvent;
    if (!e.isFake() && (isButton(kind) || e.isJournaled() ||
                        DebugModeTable::isSet(debugMode::kJournalEveryMouseEvent))) {
      mouseEvent.emplace(JournalMouse::record(kind, e.flags, x, y));
      e.journal(true);
    }
    // A replayed event first presses the keys it was given with, whatever its kind: the
    // editor sees Shift and Control as the user held them. A click also gets a made-up
    // move to its point first.
    if (replayed) {
      if (e.flags & MEF_Shift)
        if (stack->processMetaKey(canvas, 16, true) != 0)
          dbgWarn(__LINE__, __FILE__, "unexpected value returned from editor");
      if (e.flags & MEF_Control)
        if (stack->processMetaKey(canvas, 17, true) != 0)
          dbgWarn(__LINE__, __FILE__, "unexpected value returned from editor");
    }
    if (replayed && isButton(kind)) {
      MouseEvent move = e;
      move.kind = MEK_MouseMove;
      move.flags = buttonsBefore(kind) | (e.flags & (MEF_Shift | MEF_Control)) | MEF_Fake;
      handOnResult(stack->processMouseEvent(canvas, &move));
      stack = chooseMouseStack(GetDocument());
    }
    if (stack) handOnResult(stack->processMouseEvent(canvas, &e));
  }
  if (kind == MEK_MButtonUp && !older143) getViewEditMgr()->killEditors(canvas);
  if (contextMenu) showContextMenu(x, y);
  refreshPromptAndCursor();
}

void MFCView::processChar(unsigned ch, bool ctrl, bool shift) {
  if (!getCanvas()) return;
  // Only journaled keys (Tab) record; the pointer's place goes into the journal first, as
  // a marked move, so that the key replays where the pointer was.
  std::unique_ptr<JournalKey> key = JournalKey::record(ch, ctrl, shift);
  if (key && !JournalMgr::isNowPlaying()) {
    int x = 0, y = 0;
    Canvas::getLastEditorPoint(&x, &y);
    processMouse(MEK_MouseMove, MEF_Journaled, x, y);
  }
  WindowEventScope event(std::move(key));
  if (EditMgr* stack = chooseMouseStack(GetDocument()))
    handOnResult(stack->processChar(getCanvas(), ch, shift, ctrl));
  refreshPromptAndCursor();
}

void MFCView::processMetaKey(unsigned key, bool down) {
  if ((key != 16 && key != 17) || !getCanvas()) return;
  if (EditMgr* stack = chooseMouseStack(GetDocument()))
    handOnResult(stack->processMetaKey(getCanvas(), key, down));
  refreshPromptAndCursor();
}

// The loss of the focus asks for a restart without requiring it: a required restart that
// is pending stays.
void MFCView::onKillFocus() {
  m_focused = false;
  if (!getCanvas()) return;
  if (EditMgr* stack = chooseMouseStack(GetDocument())) {
    int result = stack->processMouseLeave(getCanvas());
    if (result != 0) GetDocument()->setRestart(result, false);
  }
  refreshPromptAndCursor();
}

void MFCView::viewChanged() {
  ++m_viewChanges;
  if (getActiveMFCView() != this || !getCanvas()) return;
  int result = getDocEditMgr()->processViewChanged(getCanvas());
  if (result != 0) GetDocument()->setRestart(result, true);
  refreshPromptAndCursor();
}

int startEditor(MFCDoc* doc, Editor* editor, int command) {
  if (doc) doc->setEditingView(getActiveMFCView());
  s_editorView = getActiveMFCView();
  int result = getDocEditMgr()->restart(editor, command);
  if (result != 0 && doc) doc->setRestart(result, true);
  return result;
}

int startViewEditor(MFCView* view, Editor* editor, int command) {
  return getViewEditMgr()->restart(editor, command);
}

EditMgr* getInputEditMgr(MFCView* view) {
  return chooseMouseStack(view ? view->GetDocument() : nullptr);
}

MFCView* getEditorView() { return s_editorView; }

void forgetEditorView(MFCView* view) {
  if (s_editorView == view) s_editorView = nullptr;
}

void refreshEditorFeedback(MFCView* view, EditMgr* stack) {
  DBG_ASSERT_MSG(stack, "feedback of no editor stack");
  if (view) view->refreshPrompt();
}

int startViewTool(MFCView* view, Editor* (*factory)(), int command) {
  EditMgr* stack = getViewEditMgr();
  Editor* editor = stack && factory ? factory() : nullptr;
  if (!editor) return 0;
  int result = stack->restart(editor, command);
  refreshEditorFeedback(view, stack);
  if (result != 0 && view) view->GetDocument()->setRestart(result, true);
  return result;
}

void endViewTool() {
  EditMgr* stack = getViewEditMgr();
  if (!stack) return;
  stack->killEditors(s_editorView ? s_editorView->getCanvas() : nullptr);
  if (s_editorView) refreshEditorFeedback(s_editorView, stack);
}

void endDocTool() {
  EditMgr* stack = getDocEditMgr();
  if (stack && stack->getRoot()) {
    stack->killEditors(s_editorView ? s_editorView->getCanvas() : nullptr);
    if (s_editorView) refreshEditorFeedback(s_editorView, stack);
  }
  s_editorView = nullptr;
}

void activateGraphicView(MFCView* view) {
  MFCView* previous = getActiveMFCView();
  setActiveCView(view);
  if (!view || view == previous) return;
  // A journal played with "runmaximized" shows each window it activates maximised.
  const JournalMgr* journal = JournalMgr::appJournalMgr();
  if (JournalMgr::isNowPlaying() && journal && journal->playMaximized())
    if (MFCChildFrame* frame = view->getChildFrame()) frame->ShowWindow(SW_SHOWMAXIMIZED);
  Canvas* canvas = view->getCanvas();
  // A window without canvas takes no tool: the running ones keep theirs.
  if (!canvas) return;
  bool older159 = JournalMgr::filePlayingIsOlderThan(AString(L"1.059"));
  if (Editor* tail = getViewTailEditor(); tail && !older159 && tail->restartOnViewSwitch())
    getViewEditMgr()->killEditors(canvas);
  if (Editor* tail = getDocTailEditor()) {
    EditMgr* stack = getDocEditMgr();
    MFCDoc* document = view->GetDocument();
    bool sameDocument = previous && previous->GetDocument() == document;
    if (previous && !sameDocument) {
      // The tool ends in the document it ran in, which then starts its default command.
      previous->GetDocument()->endEditing(-1);
    } else if (sameDocument && isCommandEnabled(document, stack->getRestartCommand()) &&
               !tail->restartOnViewSwitch()) {
      stack->setCanvas(canvas);
    } else {
      // The same command starts again in the new window.
      document->endEditing(-3);
    }
  }
  if (ADocument* doc = view->GetDocument()->getADocument())
    if (ModScope* scope = doc->getModScope()) scope->updateTempElements(canvas->getDBViewId());
}
