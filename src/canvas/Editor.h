/// \file Editor.h
/// Interactive tools: an Editor receives a view's mouse and key events while it is the
/// tail of its editor stack, may hand control to a sub-editor for a while, and ends with a
/// result that its parent, and finally the stack, acts on.
#pragma once

#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Owner.h"

#include <cstdint>
class AString;

class ActionUI;
class ADocument;
class Canvas;
class CanvasInterface;
class DBView;
class EditMgr;
class GRep;
class GView;
class Selection;
enum ViewType : int32_t;

/// 0 continue; positive or -2 finished, handed to the parent; -1 end the stack (default
/// command); -3 end it and restart the same command; below -32767 end it and start the
/// command whose id is the negation.
using EditorResult = int;

enum MouseEventKind : int {
  MEK_MouseMove = 0,
  MEK_LButtonDown = 1,
  MEK_LButtonUp = 2,
  MEK_LButtonDblClk = 3,
  MEK_MButtonDown = 4,
  MEK_MButtonUp = 5,
  MEK_MButtonDblClk = 6,
  MEK_RButtonDown = 7,
  MEK_RButtonUp = 8,
  MEK_RButtonDblClk = 9,
};

enum MouseEventFlag : unsigned {
  MEF_LButton = 1,
  MEF_RButton = 2,
  MEF_Shift = 4,
  MEF_Control = 8,
  MEF_MButton = 16,
  MEF_Journaled = 32,
  MEF_Fake = 64,
};

/// One mouse message of a graphic view, in window pixels and in the model.
struct MouseEvent {
  int kind = MEK_MouseMove;
  unsigned flags = 0;
  int x = 0;
  int y = 0;
  double position[3] = {0, 0, 0};
  double orientation[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};

  bool isMouseMove() const { return kind == MEK_MouseMove; }
  bool isJournaled() const { return (flags & MEF_Journaled) != 0; }
  bool isFake() const { return (flags & MEF_Fake) != 0; }
  /// Replaces all flags by the mapped key-state bits (journaled and fake are cleared).
  void systemFlags(unsigned keyState);
  /// The key-state bits of the flags.
  unsigned systemFlags() const;
  /// Passes position and orientation through the journal ("Position", "Orientation") and
  /// marks the event journaled. With false, an editor asks for it: an event already
  /// journaled or made up is left alone, and otherwise a journal mouse event is recorded.
  void journal(bool openedByView);
};

class Editor {
public:
  Editor();
  virtual ~Editor();
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  uint32_t getUID() const { return m_uid; }
  /// The string-table text of the status prompt.
  void getStatusPrompt(AString* out);
  Editor* getParent() const { return m_pParent; }
  Editor* getSubEditor() const { return m_pSubEditor.get(); }

  virtual int statusPrompt() = 0;
  virtual int getCursor() { return -1; }
  virtual bool restartOnViewSwitch() { return true; }
  virtual int onContextMenu() { return 0; }
  virtual bool onCommand(int) { return false; }
  virtual bool onUpdateCommand(int, ActionUI*) { return false; }
  virtual void processContextMenu(Arr<int>* menus);
  virtual bool processCommand(int id) { return onCommand(id); }
  virtual bool processUpdateCommand(int id, ActionUI* ui) { return onUpdateCommand(id, ui); }
  virtual EditorResult processMouseMove(MouseEvent* e) { return onMouseMove(e); }
  virtual EditorResult processLButtonDown(MouseEvent* e) { return onLButtonDown(e); }
  virtual EditorResult processLButtonUp(MouseEvent* e) { return onLButtonUp(e); }
  virtual EditorResult processLButtonDblClk(MouseEvent* e) { return onLButtonDblClk(e); }
  virtual EditorResult processMButtonDown(MouseEvent* e) { return onMButtonDown(e); }
  virtual EditorResult processMButtonUp(MouseEvent* e) { return onMButtonUp(e); }
  virtual EditorResult processMButtonDblClk(MouseEvent* e) { return onMButtonDblClk(e); }
  virtual EditorResult processRButtonDown(MouseEvent* e) { return onRButtonDown(e); }
  virtual EditorResult processRButtonUp(MouseEvent* e) { return onRButtonUp(e); }
  virtual EditorResult processRButtonDblClk(MouseEvent* e) { return onRButtonDblClk(e); }
  virtual EditorResult processChildFinished(int code) { return onChildFinished(code); }
  virtual EditorResult processChar(unsigned ch, bool shift, bool ctrl) {
    return onChar(ch, shift, ctrl);
  }
  virtual EditorResult processMetaKey(unsigned key, bool down) { return onMetaKey(key, down); }
  virtual EditorResult processMouseLeave() { return 0; }
  virtual EditorResult processKillFocus() { return onKillFocus(); }
  virtual EditorResult processViewChanged() { return onViewChanged(); }
  virtual void processAbortEditor() { onAbortEditor(); }
  virtual EditorResult processLoadEditor() { return onLoadEditor(); }
  virtual EditorResult onMouseMove(MouseEvent*) { return 0; }
  virtual EditorResult onLButtonDown(MouseEvent*) { return 0; }
  virtual EditorResult onLButtonUp(MouseEvent*) { return 0; }
  /// A double click reaches a tool as a second button-down.
  virtual EditorResult onLButtonDblClk(MouseEvent* e) { return processLButtonDown(e); }
  virtual EditorResult onMButtonDown(MouseEvent*) { return 0; }
  virtual EditorResult onMButtonUp(MouseEvent*) { return 0; }
  virtual EditorResult onMButtonDblClk(MouseEvent* e) { return processMButtonDown(e); }
  virtual EditorResult onRButtonDown(MouseEvent*) { return 0; }
  virtual EditorResult onRButtonUp(MouseEvent*) { return 0; }
  virtual EditorResult onRButtonDblClk(MouseEvent* e) { return processRButtonDown(e); }
  virtual EditorResult onChildFinished(int) { return 0; }
  virtual EditorResult onChar(unsigned, bool, bool) { return 0; }
  virtual EditorResult onMetaKey(unsigned, bool) { return 0; }
  virtual EditorResult onMouseLeave() { return 0; }
  virtual EditorResult onKillFocus() { return 0; }
  virtual EditorResult onViewChanged() { return 0; }
  virtual EditorResult onLoadEditor() { return 0; }
  virtual void onAbortEditor() {}
  /// Appends the temporary draw list.
  virtual void getGRepsToDraw(Arr<GRep*>& reps);
  virtual Selection* getSelectionToHilite(bool /*activeCanvas*/) { return nullptr; }
  virtual Selection* getSelectionToPreHilite() { return nullptr; }
  virtual bool enableDeleteButton() { return false; }

  /// The editor's canvas; null until the stack loads it.
  Canvas* getCanvas() const;

protected:
  /// Hands control to `sub` (deleting a different current sub-editor with its chain).
  void linkSubEditor(Editor* sub);
  void killSubEditors();
  void lendToTmpDrawList(GRep* rep) { m_tmpDrawList.append(rep); }
  void lendToTmpDrawList(Arr<GRep*>& reps);
  void cleanTmpDrawList() { m_tmpDrawList.clear(); }
  /// Deletes the graphics of the list, then empties it.
  void nukeTmpDrawList();
  /// The canvas takes the graphics of the list and erases them at its next dynamic redraw.
  void giveTmpDrawListToUndrawList();
  void relinquishToUndrawList(Owner<GRep>* rep);
  const Arr<GRep*>& getTmpDrawList() const { return m_tmpDrawList; }

  CanvasInterface* getCanvasInterface() const;
  ADocument* getADocument() const;
  DBView* getDBView() const;
  GView* getGView() const;
  void setCapture();
  void releaseCapture();
  void setFocus();
  void dynamicRedrawRequest();
  void getViewVectors(double* horizontal, double* vertical, double* projection) const;
  double getModelPickEps() const;
  double getModelToSheetScale() const;
  ViewType getViewType() const;
  ElementId getDBViewId() const;

private:
  friend class EditMgr;
  Editor* tailEditor();
  void setCanvas(Canvas* canvas) { m_pCanvas = canvas; }
  Canvas* requireCanvas() const;

  Owner<Editor> m_pSubEditor;
  Editor* m_pParent = nullptr;
  uint32_t m_uid;
  Arr<GRep*> m_tmpDrawList;
  Canvas* m_pCanvas = nullptr;

  static uint32_t m_newUID;
};

/// An editor the building modules may use; it shows no prompt.
class DebugEditor : public Editor {
public:
  int statusPrompt() override { return -1; }
};

/// One editor stack. The process has two, the document's and the view's.
class EditMgr {
public:
  EditMgr() = default;
  ~EditMgr();
  EditMgr(const EditMgr&) = delete;
  EditMgr& operator=(const EditMgr&) = delete;

  /// Starts a tool: `root` replaces the running one (unless it is the same) and `command`
  /// becomes the restart command. A start asked for while the stack dispatches an event or
  /// loads an editor waits until that returns (one asked for by a loading editor also warns
  /// "recursive editor restart!").
  EditorResult restart(Editor* root, int command);
  EditorResult processMouseEvent(Canvas* canvas, MouseEvent* e);
  EditorResult processChar(Canvas* canvas, unsigned ch, bool shift, bool ctrl);
  EditorResult processMetaKey(Canvas* canvas, unsigned key, bool down);
  EditorResult processMouseLeave(Canvas* canvas);
  EditorResult processKillFocus(Canvas* canvas);
  EditorResult processViewChanged(Canvas* canvas);
  /// Ends the whole stack without a result; each editor gives up what it holds.
  void abortEditors(Canvas* canvas);
  /// abortEditors, then the canvas's pending redraw request.
  void killEditors(Canvas* canvas);
  /// The running editor follows the canvas its events come from.
  void setCanvas(Canvas* canvas);
  Editor* getTailEditor() const;
  Editor* getRoot() const { return m_pRoot.get(); }
  int getRestartCommand() const { return m_restartCommand; }
  bool isDispatching() const { return m_dispatchDepth > 0; }
  /// Starts the document stack's command again, later: while the document warning dialog
  /// is open it restarts the command once the user has answered; otherwise the command is
  /// posted to the main frame (nothing without a running command or a poster).
  static void restartDocCommand();

private:
  EditorResult loadTailEditor(Canvas* canvas, bool* loaded);
  EditorResult finish(Editor* editor, Canvas* canvas, EditorResult code);
  EditorResult dispatchMouse(Canvas* canvas, MouseEvent* e);
  template <class F> EditorResult dispatch(Canvas* canvas, F call);
  EditorResult endDispatch(EditorResult result);
  void dropRoot();
  EditorResult startRoot(Editor* root, int command);

  Owner<Editor> m_pRoot;
  int m_restartCommand = 0;
  int m_dispatchDepth = 0;
  int m_loadDepth = 0;
  bool m_restartPending = false;
  Editor* m_pPendingRoot = nullptr;
  int m_pendingCommand = 0;
};

/// Posts a command to the main frame's queue; registered by the shell (none: nothing is
/// posted).
using CommandPoster = void (*)(unsigned command);
void setCommandPoster(CommandPoster poster);

EditMgr* getDocEditMgr();
EditMgr* getViewEditMgr();
Editor* getDocTailEditor();
Editor* getViewTailEditor();
