/// \file WinApp.h
/// The application object of the headless framework, its message loop with the idle pass,
/// modal loops, the frame window that routes commands, and the command-line parser.
#pragma once

#include "frame/CmdTarget.h"
#include "frame/Wnd.h"
#include "tarnel/AString.h"

#include <vector>

class CWinApp;

/// The application, or null.
CWinApp* AfxGetApp();
/// The main window of the user-interface thread: the application's, or, in a program
/// without an application object (the layers' tests), the one set here; null when none.
CWnd* AfxGetMainWnd();
/// Sets the thread's main window for a program without an application object (not owned).
void AfxSetMainWnd(CWnd* wnd);
/// A window that is being deleted stops being the main window, the application's or the
/// thread's, so that no later look-up reaches it.
void AfxForgetMainWnd(const CWnd* wnd);

/// A frame window: commands route to the active view, then the active document, then the
/// frame's own map, then the application. Only the active chain is asked, whatever the
/// number of windows.
class CFrameWnd : public CWnd {
public:
  bool OnCmdMsg(unsigned id, int code, void* extra) override;
  /// A popup of the frame's menu about to open (WM_INITMENUPOPUP) takes the state of each
  /// of its items from the command route: what nothing enables is greyed. The system menu
  /// is left as it is.
  LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) override;

  /// The active view and its document (either may be null); not owned.
  void SetActiveView(CCmdTarget* view, CCmdTarget* document = nullptr) {
    m_pActiveView = view;
    m_pActiveDocument = document;
  }
  CCmdTarget* GetActiveView() const { return m_pActiveView; }
  CCmdTarget* GetActiveDocument() const { return m_pActiveDocument; }

  /// The frame's first update once its document is ready (the framework's): its views get
  /// their first update, then, with `makeVisible`, the frame is shown and activated.
  virtual void InitialUpdateFrame(CCmdTarget* document, bool makeVisible);
  /// Shows the frame (SW_SHOW unless a command is given) on top of its siblings.
  virtual void ActivateFrame(int showCommand = -1);

protected:
  /// The first update of the frame's views for their document; nothing by default.
  virtual void OnInitialUpdateViews(CCmdTarget* /*document*/) {}

private:
  CCmdTarget* m_pActiveView = nullptr;
  CCmdTarget* m_pActiveDocument = nullptr;
};

/// The framework's command-line parser: "-", or "/" in a word that is no path (no second
/// "/" and no such file), starts a flag (stripped before ParseParam sees it); the
/// framework's own flags and the file argument are set here.
class CCommandLineInfo {
public:
  enum ShellCommand {
    FileNew,
    FileOpen,
    FilePrint,
    FilePrintTo,
    FileDDE,
    AppUnregister,
    FileNothing = -1
  };

  virtual ~CCommandLineInfo() = default;
  /// One word; `flag` when it began with "/" or "-"; `last` for the last word.
  virtual void ParseParam(const AString& param, bool flag, bool last);
  /// The end-of-line step: a file argument without a command opens it.
  void ParseLast(bool last);

  bool m_bShowSplash = true;
  bool m_bRunEmbedded = false;
  bool m_bRunAutomated = false;
  ShellCommand m_nShellCommand = FileNew;
  AString m_strFileName;
  AString m_strPrinterName;
  AString m_strDriverName;
  AString m_strPortName;
  /// The words the framework took as further parameters (after the file argument).
  std::vector<AString> m_extraParams;

private:
  int m_printToArgs = 0;
};

/// The application. Run is the message loop: it dispatches the queued messages and, when
/// the queue is empty, runs the idle pass (OnIdle with a growing count while it asks for
/// more). Headless, nothing arrives from outside: the loop ends at WM_QUIT, or when the
/// idle pass has run out and nothing is queued. Run returns ExitInstance's result.
class CWinApp : public CCmdTarget {
public:
  CWinApp();
  ~CWinApp() override;

  virtual bool InitInstance() { return true; }
  virtual int Run();
  /// The idle pass; true asks for another pass. The framework's own asks for one more after
  /// the first (count 0).
  virtual bool OnIdle(long count);
  virtual int ExitInstance() { return m_exitCode; }
  /// The hook every message box passes through (AfxMessageBox).
  virtual int DoMessageBox(const AString& prompt, unsigned type, unsigned helpId);

  /// Splits the arguments into words and hands them to the parser, the last one marked.
  void ParseCommandLine(CCommandLineInfo& info, const std::vector<AString>& args);

  CWnd* m_pMainWnd = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;
  AString m_pszHelpFilePath;

  /// Idle passes run so far (statistics for tests and benchmarks).
  long getIdlePasses() const { return m_idlePasses; }

protected:
  int m_exitCode = 0;

private:
  long m_idlePasses = 0;
};

/// Runs the queued messages for a modal window until EndModalLoop ends it. Each time the
/// queue is empty the window is sent WM_KICKIDLE: its idle processing is where a playing
/// journal or the answer source answers, and it returns non-zero when it did something and
/// wants another turn. When it leaves the window open with nothing queued and asks for no
/// other turn, nobody will answer: the loop ends with IDCANCEL and says so (a warning). WM_QUIT
/// ends the loop too (IDCANCEL), and is left for the outer loop.
int RunModalLoop(CWnd& window);
/// Ends the innermost modal loop of the window with the result.
void EndModalLoop(CWnd& window, int result);
/// The number of modal loops running.
int modalLoopDepth();
