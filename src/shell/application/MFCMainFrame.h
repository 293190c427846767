/// \file MFCMainFrame.h
/// The application's main frame: its menu, accelerators and standard toolbar, the journal
/// recording of every command that reaches it, and the target of the program's posted work
/// (message 0x8001), which it runs one journal-event level deeper.
#pragma once

#include "frame/MenuLoop.h"
#include "frame/Resources.h"
#include "frame/WinApp.h"
#include "tarnel/AString.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Owner.h"

#include <functional>

class CanvasBase;
class DesignBar;
class MFCDockableFrame;
class MFCDoc;
class MFCView;

/// The private message of posted work: wParam the function, lParam its argument.
constexpr unsigned WM_QUEUED_FUNCTION = 0x8001;

/// The standard toolbar and its settings.
class ToolBarInfo {
public:
  virtual ~ToolBarInfo() = default;
  virtual void onRectangle(int, int, int, int) {}

  /// Button texts on: each button's text is its command's string after the first line
  /// break (none without one); off: no texts. Returns the argument.
  bool setTextLabels(bool on);

  CToolBar m_toolBar;
  int m_imageWidth = 16;
  int m_imageHeight = 16;
  unsigned m_resourceId = 125;
  unsigned m_titleId = 10890;
};

/// The menu tracking of the main frame: the open menu, its owner, the popup's index, and
/// how it was opened (0 none, 1 the menu bar, 2 the system menu, 3 a tracked popup).
struct MenuTrackingState {
  uintptr_t menu = 0;
  HWND owner = 0;
  int index = 0;
  int kind = 0;

  enum Kind : int { None = 0, MenuBar = 1, SystemMenu = 2, TrackedPopup = 3 };
  bool operator==(const MenuTrackingState&) const = default;
};

class MFCMainFrame : public CFrameWnd {
public:
  explicit MFCMainFrame(unsigned frameResourceId = 125);
  ~MFCMainFrame() override;

  /// Makes the window with the frame resource's menu, accelerators and toolbar; with
  /// `sizeToScreen`, at 0, 0 with 95 % of the screen's width and height.
  bool create(bool sizeToScreen);
  void sizeToScreen();

  /// The main window when it is an MFCMainFrame, else null.
  static MFCMainFrame* get();

  /// Every command: recorded in the journal (toolbar buttons like menu items), then handled
  /// with the framework's update-before-execute.
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  /// The frames' routing: help goes straight on; the browser's frame refuses context help;
  /// the dialog bars are offered the command first, then the browser's tree while its frame
  /// is the active one, then the active view, its document, the frame and the application.
  bool OnCmdMsg(unsigned id, int code, void* extra) override;
  LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) override;
  /// Delete, Backspace and Escape in an edit or combo box reach the box instead of being
  /// taken as accelerators; true when the message was handled.
  bool PreTranslateMessage(unsigned message, WPARAM wParam, LPARAM lParam);
  /// A key of the frame: an accelerator runs its command (as WM_COMMAND from an
  /// accelerator); false when the key is no accelerator.
  bool translateAccelerator(unsigned virtualKey, unsigned flags);

  /// Opens dropped files (from the journal while one plays, with nothing given).
  void openDroppedFiles(const Arr<AString>* paths);
  /// The help of the frame: maps the framework's help commands onto HTML Help.
  void WinHelp(uintptr_t data, unsigned command);
  void onTraining();
  /// File Close: the active document asks to save when it is modified (Yes saves, No
  /// closes without saving, Cancel keeps it), then closes with its windows; the window of
  /// another document becomes the active one, or none.
  void onFileClose();
  /// New Window: another window of the active window's view (the framework's failure
  /// message without an active window of a document).
  void onNewWindow();
  /// Disabled while the active canvas shows a family-types view.
  bool isNewWindowEnabled() const;
  /// The standard toolbar's drop-down arrow of Undo (33032) or Redo (33031): the undo list
  /// of the active document under the button, unless one is open; true when it opened.
  bool onToolbarDropDown(unsigned buttonId);

  /// Runs a posted function one journal-event level deeper.
  LRESULT onQueuedFunction(WPARAM wParam, LPARAM lParam);
  /// The posted functions run so far.
  static long queuedFunctionsRun();

  /// The menu bar shown: the frame's own, or the active document's default menu.
  const CMenu& getMenu() const { return *m_pMenu; }
  unsigned getMenuId() const { return m_menuId; }
  /// Shows the menu bar of that resource (nothing when it is shown already).
  void setMenuResource(unsigned menuId);
  /// The menu bar follows the active document: its default menu, or the frame's own
  /// while none is active.
  void followActiveDocument();

  /// Shows the design bar's pane set whose first pane has that toolbar, with its labels
  /// laid out afresh, when another set is shown; the toolbar id is remembered.
  void selectDesignBarPane(unsigned toolbarId);
  /// The Zoom button's menu under the button, the button pressed while it is open; the
  /// user's choice comes to the frame as a command of the menu.
  void onZoomMenu();
  /// How many times the frame's layout was recalculated (a bar shown, hidden or changed).
  int getLayoutRecalcs() const { return m_layoutRecalcs; }
  const AcceleratorTable& getAccelerators() const { return m_accelerators; }
  ToolBarInfo& getToolBarInfo() { return *m_pToolBar; }
  /// The handle the standard toolbar's buttons come with (replaced by none when recorded).
  HWND getToolBarHandle() const { return m_toolBarWindow.GetSafeHwnd(); }
  const MenuTrackingState& getMenuState() const { return m_menuState; }
  /// Whether a menu has opened and the menu loop has not yet waited for input since.
  static bool isMenuOpen();

  // --- menu tracking: which menu is open, shown to a training lesson's emulator ---------------
  /// The menu loop starts: the state is cleared and takes the loop's kind (a tracked popup
  /// or the menu bar).
  void onEnterMenuLoop(bool trackedPopup);
  /// A popup opens: its handle, the frame and its position in its parent; the system menu
  /// is of kind 2, any other popup of the loop's kind.
  void onInitMenuPopup(HMENU popup, int index, bool systemMenu);
  void onExitMenuLoop();
  /// The menu loop waits for input: the first time after a popup opened, a training lesson's
  /// emulator is shown the open menu.
  void OnEnterIdle(unsigned reason, HWND window);
  /// Walks the frame's menu (its bar, its system menu, or the given popup for a track call).
  unsigned trackFrameMenu(const MenuWalk& walk, const CMenu* popup = nullptr);
  /// Opens the menu bar's popups down to the command and closes them without a choice: how
  /// a lesson's emulator shows a command of the menu. Nothing for a command not on it.
  void showMenuOf(unsigned command);
  /// The same for a command of the view window's context menu: the menu opens as a tracked
  /// popup at the command and closes without a choice. Nothing for a command not on it.
  void showContextMenuOf(MFCView& view, unsigned command);

  /// The frame's size after create (0 until sized to the screen).
  int getWidth() const { return m_width; }
  int getHeight() const { return m_height; }
  /// Moves the frame to `rect` (screen pixels), which also gives its size.
  void placeAt(const CRect& rect) {
    MoveWindow(rect);
    m_width = rect.Width();
    m_height = rect.Height();
  }

  /// Opens one dropped file (the application's OpenDocumentFile); set by the application.
  std::function<void(const AString&)> m_openDocument;
  /// The installed folder, where Training.chm lives.
  AString m_installedFolder;

  /// The design bar, made with the window.
  DesignBar* getDesignBar() const { return m_pDesignBar.get(); }

  /// The project browser's frame while it is open (not owned), or null.
  MFCDockableFrame* getProjectBrowserFrame() const { return m_pProjectBrowserFrame; }
  void setProjectBrowserFrame(MFCDockableFrame* frame) { m_pProjectBrowserFrame = frame; }
  void forgetProjectBrowserFrame(MFCDockableFrame* frame) {
    if (m_pProjectBrowserFrame == frame) m_pProjectBrowserFrame = nullptr;
  }
  /// The browser's view of the document: its tree in the browser's dockable frame, which
  /// the frame makes (and owns) or keeps when it already shows this document. It never
  /// becomes a child frame, so opening it activates no window.
  MFCDockableFrame* openProjectBrowser(MFCDoc* doc, ElementId browserView = ElementId());
  /// The browser's frame goes (when this frame made it, it is destroyed); given a document,
  /// only when the browser shows that document.
  void closeProjectBrowser(const MFCDoc* doc = nullptr);

  bool m_browserShown = true;
  CanvasBase* m_pActiveCanvas = nullptr;
  bool m_textLabels = true;
  unsigned m_currentPaneSet = 415;

private:
  unsigned m_frameResourceId;
  const CMenu* m_pMenu;
  unsigned m_menuId = 0;
  int m_layoutRecalcs = 0;
  AcceleratorTable m_accelerators;
  Owner<ToolBarInfo> m_pToolBar;
  CWnd m_toolBarWindow;
  CWnd m_statusBar;
  MenuTrackingState m_menuState;
  int m_menuLoopKind = MenuTrackingState::None;
  int m_width = 0;
  int m_height = 0;
  MFCDockableFrame* m_pProjectBrowserFrame = nullptr;
  Owner<MFCDockableFrame> m_pOwnBrowserFrame;
  Owner<DesignBar> m_pDesignBar;
};

/// The command a posted call runs: the frame's base handling, not recorded again.
void runPostedCommand(void* commandId);

/// `MFCMainFrame::selectDesignBarPane` on the main window, which must be an MFCMainFrame.
void selectDesignBarPane(unsigned toolbarId);
