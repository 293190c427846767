// The application object, the message loop, modal loops and the command-line parser.

#include "frame/WinApp.h"

#include "frame/MenuLoop.h"
#include "frame/MessageBox.h"
#include "frame/MessageQueue.h"
#include "tarnel/Debug.h"

#include <cwctype>
#include <filesystem>

namespace {
// Runs the message loop and the modal loops, routes a frame's commands and turns command-line
// words into a startup command. CWinApp::Run alternates between pumping the queue and idle passes
// until a quit is taken or nothing is left to do. RunModalLoop takes messages from the same queue
// and keeps one stack entry per running loop; EndModalLoop only marks an entry, and the loop
// notices on its next turn. The first application object constructed is the current one until it
// is destroyed.
CWinApp* s_pApp = nullptr;

// One running modal loop, the innermost last on the stack. The result counts only once ended is
// set.
struct ModalState {
  HWND hwnd;
  bool ended = false;
  int result = IDCANCEL;
};
std::vector<ModalState>& modalStack() {
  static std::vector<ModalState> stack;
  return stack;
}

bool equalsNoCase(const AString& a, const wchar_t* b) {
  const std::wstring& s = a.wstr();
  size_t n = wcslen(b);
  if (s.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::towlower(s[i]) != std::towlower(b[i])) return false;
  return true;
}
} // namespace

CWinApp* AfxGetApp() { return s_pApp; }

namespace {
CWnd* s_pThreadMainWnd = nullptr;
} // namespace

CWnd* AfxGetMainWnd() {
  // The application's main window goes before the thread's. If it is set but no longer a window,
  // the answer is null, not the thread's window.
  CWnd* wnd = s_pApp && s_pApp->m_pMainWnd ? s_pApp->m_pMainWnd : s_pThreadMainWnd;
  return wnd && wnd->IsWindow() ? wnd : nullptr;
}

void AfxSetMainWnd(CWnd* wnd) { s_pThreadMainWnd = wnd; }

void AfxForgetMainWnd(const CWnd* wnd) {
  if (s_pApp && s_pApp->m_pMainWnd == wnd) s_pApp->m_pMainWnd = nullptr;
  if (s_pThreadMainWnd == wnd) s_pThreadMainWnd = nullptr;
}

bool CFrameWnd::OnCmdMsg(unsigned id, int code, void* extra) {
  // The first to handle the command ends the route: view, document, the frame itself, then the
  // application. A handler in the view therefore hides one in the document.
  if (m_pActiveView && m_pActiveView->OnCmdMsg(id, code, extra)) return true;
  if (m_pActiveDocument && m_pActiveDocument->OnCmdMsg(id, code, extra)) return true;
  if (CWnd::OnCmdMsg(id, code, extra)) return true;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(id, code, extra);
}

void CFrameWnd::InitialUpdateFrame(CCmdTarget* document, bool makeVisible) {
  OnInitialUpdateViews(document);
  if (makeVisible) ActivateFrame();
}

void CFrameWnd::ActivateFrame(int showCommand) {
  ShowWindow(showCommand == -1 ? SW_SHOW : showCommand);
  BringWindowToTop();
}

LRESULT CFrameWnd::WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITMENUPOPUP) {
    // A high word of 1 means the system menu. Its items are left alone, as asking the route would
    // grey those nothing enables.
    if (HIWORD(static_cast<uintptr_t>(lParam)) == 0)
      updateMenuFromRoute(static_cast<HMENU>(wParam), *this);
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

CWinApp::CWinApp() {
  if (!s_pApp) s_pApp = this;
}

CWinApp::~CWinApp() {
  if (s_pApp == this) s_pApp = nullptr;
}

// True for count 0 only, so a quiet stretch gets two passes, 0 and 1, before Run stops asking.
bool CWinApp::OnIdle(long count) { return count < 1; }

int CWinApp::DoMessageBox(const AString& prompt, unsigned type, unsigned) {
  return showMessageBox(prompt, type, currentMessageBoxId());
}

int CWinApp::Run() {
  for (;;) {
    PumpMessages();
    int code = 0;
    if (isQuitPending(&code)) {
      m_exitCode = code;
      // Consumes the quit, since a flag left set would keep later pumps from running anything.
      // Messages still queued behind WM_QUIT are discarded too.
      resetMessageQueue();
      break;
    }
    long count = 0;
    while (!isMessagePending()) {
      ++m_idlePasses;
      if (!OnIdle(count++)) break;
    }
    // With the queue still empty after idling, the loop ends instead of waiting for input.
    if (!isMessagePending()) break;
  }
  return ExitInstance();
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info, const std::vector<AString>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::wstring& w = args[i].wstr();
    // "/" starts a switch as "-" does, but an absolute path starts with it too: a word with a
    // second "/" or naming an existing file is a path.
    std::error_code ec;
    // So "/p" is a switch unless a file of that name exists, and "/home/a" is a path. A failed
    // lookup answers false instead of throwing, which leaves the word a switch.
    const bool slashSwitch = !w.empty() && w[0] == L'/' && w.find(L'/', 1) == std::wstring::npos &&
                             !std::filesystem::exists(args[i].astr(), ec);
    bool flag = !w.empty() && (w[0] == L'-' || slashSwitch);
    info.ParseParam(flag ? AString(w.substr(1)) : args[i], flag, i + 1 == args.size());
  }
}

void CCommandLineInfo::ParseParam(const AString& param, bool flag, bool last) {
  if (flag) {
    if (equalsNoCase(param, L"pt")) {
      // From here m_printToArgs names the next field to fill. After "-pt a.txt P D X" the printer
      // is P, the driver D and the port X; the counter is then 4, and further words go to the
      // extra parameters.
      m_nShellCommand = FilePrintTo;
      m_printToArgs = 1;
    } else if (equalsNoCase(param, L"p"))
      m_nShellCommand = FilePrint;
    else if (equalsNoCase(param, L"Unregister") || equalsNoCase(param, L"Unregserver"))
      m_nShellCommand = AppUnregister;
    else if (equalsNoCase(param, L"dde"))
      m_nShellCommand = FileDDE;
    else if (equalsNoCase(param, L"Embedding")) {
      m_bRunEmbedded = true;
      m_bShowSplash = false;
    } else if (equalsNoCase(param, L"Automation")) {
      m_bRunAutomated = true;
      m_bShowSplash = false;
    }
  } else if (m_printToArgs >= 1 && m_printToArgs <= 3 && !m_strFileName.isEmpty()) {
    // After print-to's file come the printer, the driver and the port.
    AString* field[] = {&m_strPrinterName, &m_strDriverName, &m_strPortName};
    *field[m_printToArgs - 1] = param;
    ++m_printToArgs;
  } else if (m_strFileName.isEmpty()) {
    m_strFileName = param;
  } else {
    m_extraParams.push_back(param);
  }
  ParseLast(last);
}

void CCommandLineInfo::ParseLast(bool last) {
  // Runs after the last word is stored, so a lone file name turns FileNew into FileOpen, while "-p
  // a.txt" stays FilePrint. A file name also wins over embedding or automation, because the next
  // test no longer sees FileNew.
  if (last && m_nShellCommand == FileNew && !m_strFileName.isEmpty()) m_nShellCommand = FileOpen;
  if (last && m_nShellCommand == FileNew && (m_bRunEmbedded || m_bRunAutomated))
    m_nShellCommand = FileNothing;
}

int RunModalLoop(CWnd& window) {
  modalStack().push_back(ModalState{window.GetSafeHwnd()});
  // The entry is addressed by index because a nested loop's push may move the vector's elements.
  const size_t level = modalStack().size() - 1;
  // The loop's entry goes with it on every path: an exception thrown through the loop (a
  // playback that stops) must not leave a loop behind that nobody runs.
  struct Pop {
    size_t level;
    ~Pop() {
      if (modalStack().size() > level) modalStack().resize(level);
    }
  } pop{level};
  auto ended = [&] { return modalStack()[level].ended || !window.IsWindow(); };
  while (!ended()) {
    QueuedMessage m;
    if (!isQuitPending() && PeekMessage(m)) {
      if (m.message == WM_QUIT) {
        // The outer loop sees the quit.
        PostQuitMessage(static_cast<int>(m.wParam));
        // The pump runs what was queued before the quit, then takes it and raises the pending
        // flag, which ends the enclosing modal loops and finally Run.
        PumpMessages();
        break;
      }
      DispatchMessage(m);
      continue;
    }
    if (isQuitPending()) break;
    // A window whose idle processing did something asks for another turn.
    if (window.SendMessage(WM_KICKIDLE, 0, 0) != 0) continue;
    // The idle message may itself have ended the loop or closed the window; that must not be
    // reported as a box without an answer.
    if (ended()) break;
    if (!isMessagePending()) {
      dbgWarn(__LINE__, __FILE__, "a modal window has nothing to answer it", "it ends with Cancel");
      modalStack()[level].result = IDCANCEL;
      break;
    }
  }
  return modalStack()[level].ended ? modalStack()[level].result : IDCANCEL;
}

void EndModalLoop(CWnd& window, int result) {
  auto& stack = modalStack();
  // Searches from the innermost loop outward and skips entries already marked, so a second call
  // does not overwrite the first result. The entry stays on the stack until its own loop returns.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if (it->hwnd == window.GetSafeHwnd() && !it->ended) {
      it->ended = true;
      it->result = result;
      return;
    }
}

int modalLoopDepth() { return static_cast<int>(modalStack().size()); }
