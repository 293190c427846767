/// \file WindowJournal.h
/// The journal events of windows as a whole: the project browser's tree items and frame
/// (`JournalBrowser`), and the model view windows activated, closed, scrolled and sized
/// (`JournalView`). Each writes one line and replays through the same window code.
#pragma once

#include "journal/JournalEvent.h"
#include "tarnel/AString.h"

#include <memory>

class CanvasBase;

/// What the user did to the project browser: an item selected, opened, expanded, renamed,
/// its state image clicked, a view dropped on it; or its frame activated, deactivated or
/// closed.
class JournalBrowser : public JournalEvent {
public:
  enum Action : int {
    Invalid = 0,
    SelChange = 1,
    LButtonDblClk = 2,
    ToggleExpandedState = 3,
    EditLabel = 4,
    Activate = 5,
    Deactivate = 6,
    Close = 7,
    StateImgClick = 8,
    DropSelectionTo = 9,
  };

  /// `itemPath` is the item's path, the new label for EditLabel, a blank for the frame's
  /// actions. An action name that is none of the nine gives Invalid.
  JournalBrowser(JournalFile* file, const wchar_t* actionName, const wchar_t* itemPath);

  /// An action of the browser's frame ("Activate", "Deactivate", "Close"), recorded only at
  /// top level; null otherwise.
  static std::unique_ptr<JournalBrowser> recordFrameAction(const wchar_t* action);
  /// An action on a tree item, recorded only at top level; null otherwise.
  static std::unique_ptr<JournalBrowser> recordItemAction(const wchar_t* action,
                                                          const AString& itemPath);
  static Action actionOfName(const AString& name);

  Action getAction() const { return m_action; }
  const AString& getActionName() const { return m_actionName; }
  const AString& getItemPath() const { return m_itemPath; }

  void write(JournalOutput& out) override;
  /// Calls the browser's entry of the action; an unknown action, or no browser frame or
  /// tree to act on, stops the playback with the out-of-sequence report.
  void play() override;

private:
  Action m_action;
  AString m_actionName;
  AString m_itemPath;
};

/// A model view window activated or closed (named by its document and view title), or
/// scrolled or sized (the active one).
class JournalView : public JournalEvent {
public:
  enum Action : int { Activate = 0, Close = 1, Scroll = 2, Size = 3 };

  JournalView(JournalFile* file, Action action);

  /// Activate or Close of the window of `canvas`; null unless recording at top level.
  static std::unique_ptr<JournalView> record(Action action, CanvasBase* canvas);
  static std::unique_ptr<JournalView> recordScroll(CanvasBase* canvas, int code, int position,
                                                   int dx, int dy);
  static std::unique_ptr<JournalView> recordSize(CanvasBase* canvas, int sizeType, int cx, int cy);

  /// The journal's name of the canvas's document: its document variable "QelDoc%04d", or
  /// its title as a quoted script literal when it has none.
  static AString documentVariable(CanvasBase* canvas);
  /// The canvas's part of its window title, followed by " #n", its window's place among
  /// them, where several windows show that title.
  static AString viewName(CanvasBase* canvas);
  /// The canvas a recorded document part and view name mean: the one window of that
  /// title; else, for a name that ends with its place, that window among those of the
  /// name before it; else a canvas shown in no window of its own. Null when none does, or
  /// when several windows show the title: `several` then says how many (else 0).
  static CanvasBase* findCanvas(const AString& documentPart, const AString& viewName,
                                size_t* several);
  /// The view title of today for a name recorded by a journal older than "1.020"; the name
  /// as it is otherwise, or when no rule applies.
  static void convertOldViewName(const AString& name, AString& result);

  /// Playback: the document part (the variable's value or the title) and the view name.
  void setWindowName(const AString& documentPart, const AString& viewName) {
    m_documentPart = documentPart;
    m_viewName = viewName;
  }
  void setValues(int a, int b, int c, int d, int e) {
    m_values[0] = a, m_values[1] = b, m_values[2] = c, m_values[3] = d, m_values[4] = e;
  }
  Action getAction() const { return m_action; }

  void write(JournalOutput& out) override;
  void play() override;

private:
  Action m_action;
  CanvasBase* m_pCanvas = nullptr;
  AString m_documentPart;
  AString m_viewName;
  int m_values[5] = {0, 0, 0, 0, 0};
};

/// Keeps a recorded window event open one level deeper for its lifetime, so that what
/// runs inside is not recorded as a user action of its own; ends it and disposes of it on
/// every path. Nothing for no event.
class WindowEventScope {
public:
  explicit WindowEventScope(std::unique_ptr<JournalEvent> event);
  ~WindowEventScope();
  WindowEventScope(const WindowEventScope&) = delete;
  WindowEventScope& operator=(const WindowEventScope&) = delete;

private:
  std::unique_ptr<JournalEvent> m_event;
  int m_depth = 0;
};

/// Registers the verbs of both events (once).
void registerWindowJournal();
