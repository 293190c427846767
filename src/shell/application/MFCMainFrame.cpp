// The main frame: resources, command recording, posted work, dropped files and help.

#include "shell/application/MFCMainFrame.h"

#include "canvas/CanvasBase.h"
#include "frame/AnswerSource.h"
#include "frame/Environment.h"
#include "frame/MessageBox.h"
#include "frame/MessageQueue.h"
#include "frame/SystemServices.h"
#include "journal/JournalEvent.h"
#include "journal/JournalFile.h"
#include "journal/JournalMgr.h"
#include "model/ADocument.h"
#include "shell/application/FrameMenus.h"
#include "shell/application/MFCDocManager.h"
#include "shell/application/ShellExtensions.h"
#include "shell/application/ShellRecording.h"
#include "shell/browser/DesignBar.h"
#include "shell/browser/MFCChildFrame.h"
#include "shell/browser/MFCTreeView.h"
#include "shell/document/MFCDoc.h"
#include "shell/view/CView.h"
#include "tarnel/Debug.h"
#include "tarnel/UIEmulator.h"
#include "views/DBView.h"

#include <cwctype>
#include <optional>

namespace {

long s_queuedRun = 0;
// From a popup's opening until the menu loop first waits for input or ends.
bool s_menuOpen = false;
// The command that pauses a playback: the parameter the emulator is taken with.
constexpr int kPausePlaybackCommand = 33366;
constexpr unsigned kHelpContext = 1;
constexpr unsigned kHelpFinder = 11;
constexpr unsigned kDesignBarCommand = 32774;
constexpr unsigned kTextLabelsCommand = 32926;
constexpr unsigned kZoomMenuCommand = 33135;
constexpr unsigned kTrainingCommand = 33342;
constexpr unsigned kNewWindowCommand = 57648;
constexpr unsigned kFileCloseCommand = 57602;
constexpr unsigned kUndoButton = 33032;
constexpr unsigned kRedoButton = 33031;
constexpr int kFamilyTypesViewType = 7;

const CMenu& emptyMenu() {
  static const CMenu none;
  return none;
}

AcceleratorTable mainAccelerators() {
  const unsigned C = kAccelControl, S = kAccelShift, A = kAccelAlt;
  return AcceleratorTable({
      {'C', C, 57634},   {VK_INSERT, C, 57634}, {'N', C, 57600},     {'O', C, 57601},
      {'P', C, 57607},   {'S', C, 57603},       {'V', C, 57637},     {VK_INSERT, S, 57637},
      {'X', C, 57635},   {VK_DELETE, S, 57635}, {'Z', C, 57643},     {VK_BACK, A, 57643},
      {'Y', C, 57644},   {VK_DELETE, 0, 32778}, {VK_BACK, 0, 32778}, {VK_ESCAPE, 0, 32793},
      {VK_F1, 0, 57670}, {VK_F1, S, 57669},     {VK_F5, 0, 33087},   {VK_F6, 0, 57680},
      {VK_F6, S, 57681},
  });
}

void fillStandardToolBar(CToolBar& bar) {
  const unsigned ids[] = {57600, 57601, 57603, 57607, 0,     57635, 57634, 57637,
                          0,     32778, 0,     33032, 33031, 0,     32962, 33135,
                          0,     32957, 0,     33169, 32956, 0,     57669};
  for (unsigned id : ids)
    bar.buttons().push_back(ToolBarButton{id, AString(), id == 33032 || id == 33031});
}

bool isEditClass(const AString& name) {
  std::wstring lower = name.wstr();
  for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
  return lower == L"edit" || lower == L"combobox" || lower == L"gxedit" || lower == L"combolbox";
}

} // namespace

bool ToolBarInfo::setTextLabels(bool on) {
  for (ToolBarButton& b : m_toolBar.buttons()) {
    b.label = AString();
    if (!on || b.id == 0) continue;
    const std::wstring text = AString::loadString(static_cast<int>(b.id)).wstr();
    const size_t lf = text.find(L'\n');
    if (lf != std::wstring::npos) b.label = AString(text.substr(lf + 1));
  }
  m_toolBar.m_showText = on;
  return on;
}

MFCMainFrame::MFCMainFrame(unsigned frameResourceId)
    : m_frameResourceId(frameResourceId), m_pMenu(&emptyMenu()), m_pToolBar(new ToolBarInfo) {}

MFCMainFrame::~MFCMainFrame() {
  m_pOwnBrowserFrame.reset();
  // Forgotten whether or not the window was destroyed already: the documents that close
  // after the frame ask for it.
  AfxForgetMainWnd(this);
  DestroyWindow();
}

bool MFCMainFrame::create(bool toScreen) {
  if (!Create(AString(L"MFCMainFrame"), AString::loadString(57344), nullptr, 0, false))
    return false;
  if (!m_statusBar.Create(AString(L"msctls_statusbar32"), AString(), this, 59393)) return false;
  m_toolBarWindow.Create(AString(L"ToolbarWindow32"), AString::loadString(10890), this, 59392);
  setMenuResource(m_frameResourceId);
  m_accelerators = mainAccelerators();
  fillStandardToolBar(m_pToolBar->m_toolBar);
  m_pToolBar->setTextLabels(true);
  // The design bar shows the project's set, its labels forced into their layout.
  m_pDesignBar.reset(new DesignBar);
  m_pDesignBar->create(16, 15);
  m_pDesignBar->buildStandardSets();
  m_pDesignBar->selectPaneSet(m_pDesignBar->findPaneSet(415));
  m_pDesignBar->showTextLabels(!m_textLabels);
  m_pDesignBar->showTextLabels(m_textLabels);

  onCommand(
      kDesignBarCommand,
      [this](unsigned) {
        m_pDesignBar->setVisible(!m_pDesignBar->isVisible());
        ++m_layoutRecalcs;
      },
      [this](CCmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(m_pDesignBar->isVisible() ? 1 : 0);
      });
  onCommand(
      kTextLabelsCommand,
      [this](unsigned) {
        m_textLabels = !m_textLabels;
        m_pDesignBar->showTextLabels(m_textLabels);
        m_pToolBar->setTextLabels(m_textLabels);
        ++m_layoutRecalcs;
      },
      [this](CCmdUI& ui) { ui.SetCheck(m_textLabels ? 1 : 0); });
  onCommand(kZoomMenuCommand, [this](unsigned) { onZoomMenu(); });
  onCommand(kTrainingCommand, [this](unsigned) { onTraining(); });
  onCommand(
      kNewWindowCommand, [this](unsigned) { onNewWindow(); },
      [this](CCmdUI& ui) { ui.Enable(isNewWindowEnabled()); });
  // Close is the frame's, not the document's: the document it closes is gone when the
  // handler returns.
  onCommand(
      kFileCloseCommand, [this](unsigned) { onFileClose(); },
      [this](CCmdUI& ui) { ui.Enable(dynamic_cast<MFCDoc*>(GetActiveDocument()) != nullptr); });
  onCommand(57667, [this](unsigned) { WinHelp(0, kHelpFinder); });
  onCommand(57671, [this](unsigned) { WinHelp(0, kHelpFinder); });
  onCommand(57670, [this](unsigned) { WinHelp(0, kHelpFinder); });
  // A lesson's emulator shows a command of the menu by opening the main window's menus
  // down to it; whichever frame is the main window when it asks.
  UIEmulator::getInstance(kPausePlaybackCommand)->setMenuOpener([](unsigned command) {
    if (MFCMainFrame* frame = MFCMainFrame::get()) frame->showMenuOf(command);
  });
  // And a command of a view's context menu by opening that menu on the active view window;
  // the item names the window, which must still be the active one.
  UIEmulator::getInstance(kPausePlaybackCommand)
      ->setContextMenuOpener([](uintptr_t window, unsigned command) {
        MFCView* view = getActiveMFCView();
        MFCMainFrame* frame = MFCMainFrame::get();
        if (frame && view && reinterpret_cast<uintptr_t>(view) == window)
          frame->showContextMenuOf(*view, command);
      });
  if (toScreen) sizeToScreen();
  return true;
}

void MFCMainFrame::sizeToScreen() {
  m_width = FrameEnvironment::screenWidth() * 95 / 100;
  m_height = FrameEnvironment::screenHeight() * 95 / 100;
}

void MFCMainFrame::setMenuResource(unsigned menuId) {
  if (menuId == m_menuId) return;
  m_menuId = menuId;
  m_pMenu = &frameMenuResource(menuId);
}

void MFCMainFrame::followActiveDocument() {
  auto* doc = dynamic_cast<MFCDoc*>(GetActiveDocument());
  const bool shown = doc && MFCDoc::isLive(doc) && doc->getADocument();
  setMenuResource(shown ? static_cast<unsigned>(doc->GetDefaultMenu()) : m_frameResourceId);
}

void MFCMainFrame::selectDesignBarPane(unsigned toolbarId) {
  if (toolbarId == m_currentPaneSet || !m_pDesignBar) return;
  m_pDesignBar->selectPaneSet(m_pDesignBar->findPaneSet(toolbarId));
  // Switching the labels off and on lays the new set's buttons out.
  m_pDesignBar->showTextLabels(!m_textLabels);
  m_pDesignBar->showTextLabels(m_textLabels);
  ++m_layoutRecalcs;
  m_currentPaneSet = toolbarId;
}

void selectDesignBarPane(unsigned toolbarId) {
  MFCMainFrame* frame = MFCMainFrame::get();
  DBG_ASSERT_MSG(frame != nullptr, "the main window is the main frame");
  if (frame) frame->selectDesignBarPane(toolbarId);
}

void MFCMainFrame::onZoomMenu() {
  ToolBarButton* button = m_pToolBar->m_toolBar.findButton(kZoomMenuCommand);
  const CMenu& menu = frameMenuResource(frameMenu::kZoom);
  const std::vector<MenuItem>& items = menu.items().front().popup;
  DialogQuestion question;
  question.kind = DialogQuestion::Dialog;
  question.id = frameMenu::kZoom;
  question.text = AString(L"Zoom menu");
  for (const MenuItem& entry : items)
    if (!entry.isSeparator())
      question.buttons.append(DialogButton{static_cast<int>(entry.id), entry.text});
  std::optional<int> chosen;
  {
    // The button stays down while its menu is open, whatever the answer does.
    struct Pressed {
      ToolBarButton* button;
      explicit Pressed(ToolBarButton* b) : button(b) {
        if (button) button->pressed = true;
      }
      ~Pressed() {
        if (button) button->pressed = false;
      }
    } pressed(button);
    if (AnswerSource* source = getAnswerSource()) chosen = source->answer(question);
  }
  // As a tracked menu does, the entry chosen is posted to the frame as a command of the
  // menu: it runs after the button's command, as a top-level command recorded on its own.
  if (chosen && question.offers(*chosen))
    PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(*chosen), 0), 0);
}

MFCMainFrame* MFCMainFrame::get() { return dynamic_cast<MFCMainFrame*>(AfxGetMainWnd()); }

bool MFCMainFrame::OnCmdMsg(unsigned id, int code, void* extra) {
  constexpr unsigned kHelp = 57670, kContextHelp = 57669;
  if (id != kHelp) {
    MFCDockableFrame* browser = m_pProjectBrowserFrame;
    const bool browserActive = browser && browser->isActive() && !browser->isClosed();
    if (id == kContextHelp && browserActive) return false;
    if (routeCommandToDialogBars(id, code, extra)) return true;
    if (browserActive && browser->getTreeView() &&
        browser->getTreeView()->OnCmdMsg(id, code, extra))
      return true;
  }
  return CFrameWnd::OnCmdMsg(id, code, extra);
}

bool MFCMainFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Toolbar buttons are recorded like the menu items of the same id.
  const LPARAM control = static_cast<HWND>(lParam) == getToolBarHandle() ? 0 : lParam;
  RecordingBracket bracket = RecordingBracket::message(wParam, control);
  return CFrameWnd::OnCommand(wParam, control);
}

LRESULT MFCMainFrame::WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_QUEUED_FUNCTION: return onQueuedFunction(wParam, lParam);
  case WM_ENTERMENULOOP:
    CFrameWnd::WindowProc(message, wParam, lParam);
    onEnterMenuLoop(wParam != 0);
    return 0;
  case WM_INITMENUPOPUP: {
    const LRESULT result = CFrameWnd::WindowProc(message, wParam, lParam);
    onInitMenuPopup(static_cast<HMENU>(wParam),
                    static_cast<int>(LOWORD(static_cast<uintptr_t>(lParam))),
                    HIWORD(static_cast<uintptr_t>(lParam)) != 0);
    return result;
  }
  case WM_EXITMENULOOP:
    CFrameWnd::WindowProc(message, wParam, lParam);
    onExitMenuLoop();
    return 0;
  case WM_ENTERIDLE:
    OnEnterIdle(static_cast<unsigned>(wParam), static_cast<HWND>(lParam));
    return 0;
  case WM_SYSCOMMAND: {
    // Closing the main window is Exit; the other system commands are the framework's.
    if ((static_cast<unsigned>(wParam) & 0xFFF0) != SC_CLOSE) return 0;
    RecordingBracket bracket = RecordingBracket::sysCommand(static_cast<unsigned>(wParam));
    return routeCommandWithUpdate(*this, 57665) ? 1 : 0;
  }
  case WM_DROPFILES: {
    DropFiles* drop = reinterpret_cast<DropFiles*>(wParam);
    Arr<AString> paths;
    bool tooLong = false;
    const unsigned count = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
    for (unsigned i = 0; i < count; ++i) {
      // A path past the system's limits names no file: it is refused with a message
      // instead of opened.
      const unsigned length = DragQueryFile(drop, i, nullptr, 0);
      std::wstring buffer(length + 1, L'\0');
      DragQueryFile(drop, i, buffer.data(), length + 1);
      buffer.resize(length);
      if (!MFCDocManager::pathFitsSystemLimits(AString(buffer))) {
        tooLong = true;
        MFCDocManager::reportPathTooLong(AString(buffer));
        continue;
      }
      paths.append(AString(buffer));
    }
    DragFinish(drop);
    if (!paths.isEmpty() || !tooLong) openDroppedFiles(&paths);
    return 0;
  }
  default: return CFrameWnd::WindowProc(message, wParam, lParam);
  }
}

bool MFCMainFrame::PreTranslateMessage(unsigned message, WPARAM wParam, LPARAM) {
  if (message != WM_KEYDOWN) return false;
  const unsigned key = static_cast<unsigned>(wParam);
  if (key != VK_DELETE && key != VK_BACK && key != VK_ESCAPE) return false;
  CWnd* focus = CWnd::GetFocus();
  if (!focus || !isEditClass(focus->GetClassName())) return false;
  if (key == VK_BACK)
    focus->SendMessage(WM_CHAR, 8, 0xE0001);
  else
    focus->SendMessage(WM_KEYDOWN, wParam, 0);
  return true;
}

bool MFCMainFrame::translateAccelerator(unsigned virtualKey, unsigned flags) {
  const unsigned id = m_accelerators.translate(virtualKey, flags);
  if (id == 0) return false;
  SendMessage(WM_COMMAND, MAKEWPARAM(id, 1), 0);
  return true;
}

void MFCMainFrame::openDroppedFiles(const Arr<AString>* given) {
  RecordingBracket bracket = RecordingBracket::dropFiles();
  Arr<AString> paths;
  if (shellJournalIsPlaying()) {
    paths = takeJournaledDroppedFiles();
  } else if (given) {
    for (const AString& path : *given) {
      recordDroppedFile(path);
      paths.append(path);
    }
  }
  if (paths.isEmpty()) return;
  BringWindowToTop();
  if (m_openDocument)
    for (const AString& path : paths) m_openDocument(path);
}

void MFCMainFrame::WinHelp(uintptr_t data, unsigned command) {
  SendMessage(WM_CANCELMODE);
  unsigned hh = HH_DISPLAY_SEARCH;
  switch (command) {
  case kHelpContext: hh = HH_HELP_CONTEXT; break;
  case kHelpFinder:
    hh = HH_DISPLAY_TOPIC;
    data = 0;
    break;
  default: dbgWarn(__LINE__, __FILE__, "Unkown help command"); break;
  }
  CWinApp* app = AfxGetApp();
  const AString file = app ? app->m_pszHelpFilePath : AString();
  HWND shown = HtmlHelp(0, file, hh, data);
  // A context that fails is retried as the help's first topic.
  if (!shown && hh == HH_HELP_CONTEXT) shown = HtmlHelp(0, file, HH_DISPLAY_TOPIC, 0);
  if (!shown) AfxMessageBox(AString(L"Unable to launch help."), MB_OK);
}

void MFCMainFrame::onTraining() {
  SendMessage(WM_CANCELMODE);
  if (!HtmlHelp(GetSafeHwnd(), m_installedFolder + AString(L"/Training.chm"), HH_DISPLAY_TOPIC, 0))
    AfxMessageBox(AString(L"Unable to launch help."), MB_OK);
}

void MFCMainFrame::onFileClose() {
  auto* doc = dynamic_cast<MFCDoc*>(GetActiveDocument());
  if (!doc || doc->SaveModified() == 0) return;
  if (GetActiveDocument() == doc) SetActiveView(nullptr, nullptr);
  doc->closeDocument();
  activateNextDocument();
}

void MFCMainFrame::onNewWindow() {
  CView* active = getActiveCView();
  MFCDoc* doc = active ? active->GetDocument() : nullptr;
  CanvasBase* canvas = active ? active->getCanvasBase() : nullptr;
  if (!doc || !canvas || !doc->getADocument()) {
    AfxMessageBox(AString(L"Command failed."), MB_OK);
    return;
  }
  doc->openViewWindow(canvas->getDBViewId(), canvas->getViewDataType());
}

bool MFCMainFrame::isNewWindowEnabled() const {
  CView* active = getActiveCView();
  CanvasBase* canvas = active ? active->getCanvasBase() : nullptr;
  MFCDoc* doc = active ? active->GetDocument() : nullptr;
  ADocument* model = doc ? doc->getADocument() : nullptr;
  if (!canvas || !model) return true;
  auto* view = dynamic_cast<DBView*>(model->getElement(canvas->getDBViewId()));
  return !view || view->getViewType() != kFamilyTypesViewType;
}

bool MFCMainFrame::onToolbarDropDown(unsigned buttonId) {
  if (buttonId != kUndoButton && buttonId != kRedoButton) return false;
  MFCView* view = getActiveMFCView();
  MFCDoc* doc = view ? view->GetDocument() : nullptr;
  DBG_ASSERT_MSG(!view || doc, "the active window has a document");
  if (!doc || !doc->getADocument()) return false;
  CToolBar& bar = m_pToolBar->m_toolBar;
  int index = 0;
  for (size_t i = 0; i < bar.buttons().size(); ++i)
    if (bar.buttons()[i].id == buttonId) index = static_cast<int>(i);
  // The headless toolbar lays its buttons out 24 pixels wide from the frame's left edge.
  const CRect button{index * 24, 0, index * 24 + 24, 24};
  return openShellUndoList(doc->getADocument(), buttonId == kUndoButton, &bar, index, button);
}

MFCDockableFrame* MFCMainFrame::openProjectBrowser(MFCDoc* doc, ElementId browserView) {
  MFCDockableFrame* shown = m_pProjectBrowserFrame;
  if (shown && !shown->isClosed() && shown->getTreeView() &&
      shown->getTreeView()->GetDocument() == doc) {
    // Another browser view of the document: the browser shows that one from now on.
    MFCTreeView* tree = shown->getTreeView();
    if (browserView.isValid() && browserView != tree->getBrowserViewId()) {
      tree->setBrowserView(browserView);
      tree->OnInitialUpdate();
      shown->OnUpdateFrameTitle();
    }
    return shown;
  }
  // One browser at a time: the one made for another document goes first.
  if (m_pOwnBrowserFrame) {
    forgetProjectBrowserFrame(m_pOwnBrowserFrame.get());
    m_pOwnBrowserFrame.reset();
  }
  m_pOwnBrowserFrame.reset(new MFCDockableFrame(Owner<MFCTreeView>(new MFCTreeView(doc))));
  setProjectBrowserFrame(m_pOwnBrowserFrame.get());
  MFCTreeView* tree = m_pOwnBrowserFrame->getTreeView();
  tree->setBrowserView(browserView);
  tree->OnInitialUpdate();
  m_pOwnBrowserFrame->OnUpdateFrameTitle();
  return m_pOwnBrowserFrame.get();
}

void MFCMainFrame::closeProjectBrowser(const MFCDoc* doc) {
  auto shows = [doc](const MFCDockableFrame* frame) {
    return frame && (!doc || (frame->getTreeView() && frame->getTreeView()->GetDocument() == doc));
  };
  if (shows(m_pProjectBrowserFrame)) m_pProjectBrowserFrame = nullptr;
  if (shows(m_pOwnBrowserFrame.get())) m_pOwnBrowserFrame.reset();
}

bool MFCMainFrame::isMenuOpen() { return s_menuOpen; }

void MFCMainFrame::onEnterMenuLoop(bool trackedPopup) {
  m_menuState = MenuTrackingState{};
  s_menuOpen = false;
  m_menuLoopKind = trackedPopup ? MenuTrackingState::TrackedPopup : MenuTrackingState::MenuBar;
  m_menuState.kind = m_menuLoopKind;
}

void MFCMainFrame::onInitMenuPopup(HMENU popup, int index, bool systemMenu) {
  m_menuState.menu = popup;
  m_menuState.owner = GetSafeHwnd();
  m_menuState.index = index;
  // The kind is the popup's own: a popup opened after the system menu in the same loop is
  // of the loop's kind again. A popup opened outside a loop is of none and is not shown.
  m_menuState.kind = systemMenu ? MenuTrackingState::SystemMenu : m_menuLoopKind;
  s_menuOpen = true;
}

void MFCMainFrame::onExitMenuLoop() {
  m_menuState = MenuTrackingState{};
  m_menuLoopKind = MenuTrackingState::None;
  s_menuOpen = false;
}

void MFCMainFrame::OnEnterIdle(unsigned reason, HWND) {
  if (reason != MSGF_MENU || !s_menuOpen) return;
  // The open menu is shown once, at the first wait after it opened.
  s_menuOpen = false;
  if (m_menuState.kind == MenuTrackingState::None) return;
  JournalFile* file = JournalMgr::playingFile();
  UIEmulator* emulator = file && file->getMode() != 0 ? file->getUIEmulator() : nullptr;
  if (!emulator) return;
  UIEmulatorItem item;
  item.kind = UIEmulatorItem::OpenMenu;
  item.window = m_menuState.owner;
  item.menu = m_menuState.menu;
  item.id = static_cast<unsigned>(m_menuState.index);
  item.flags = static_cast<unsigned>(m_menuState.kind);
  if (const MenuItem* open = openMenuOfHandle(static_cast<HMENU>(m_menuState.menu)))
    item.text = open->text;
  emulator->animate(item);
}

unsigned MFCMainFrame::trackFrameMenu(const MenuWalk& walk, const CMenu* popup) {
  if (walk.source == MenuWalk::Popup && !popup) return 0;
  return trackMenu(*this, walk.source == MenuWalk::Popup ? *popup : *m_pMenu, walk);
}

void MFCMainFrame::showMenuOf(unsigned command) {
  if (!IsWindow()) return;
  const std::vector<int> path = m_pMenu->findPath(command);
  if (path.empty()) return;
  // Shown, not chosen: the lesson's event runs the command itself.
  trackFrameMenu(MenuWalk{MenuWalk::MenuBar, {path}, false, {}});
}

void MFCMainFrame::showContextMenuOf(MFCView& view, unsigned command) {
  if (!IsWindow()) return;
  const CMenu popup(view.buildContextMenu());
  const std::vector<int> path = popup.findPath(command);
  if (path.empty()) return;
  // A tracked popup, shown and closed without a choice: the lesson's event runs the command.
  trackFrameMenu(MenuWalk{MenuWalk::Popup, {path}, false, {}}, &popup);
}

LRESULT MFCMainFrame::onQueuedFunction(WPARAM wParam, LPARAM lParam) {
  auto function = reinterpret_cast<void (*)(void*)>(wParam);
  if (!function) return 0;
  ++s_queuedRun;
  // Work that was posted runs one event level deeper: nothing it does is recorded as a
  // top-level event again.
  ++journalEventDepth;
  struct Restore {
    ~Restore() { --journalEventDepth; }
  } restore;
  function(reinterpret_cast<void*>(lParam));
  return 0;
}

long MFCMainFrame::queuedFunctionsRun() { return s_queuedRun; }

void runPostedCommand(void* commandId) {
  MFCMainFrame* frame = MFCMainFrame::get();
  DBG_ASSERT_MSG(frame != nullptr, "a posted command runs in the main frame");
  // The framework's own handling: the command is not recorded again.
  frame->CFrameWnd::OnCommand(
      MAKEWPARAM(static_cast<unsigned>(reinterpret_cast<uintptr_t>(commandId)), 0), 0);
}
