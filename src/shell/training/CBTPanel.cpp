// The training panel, its sink of the server's events and its thread.

#include "shell/training/CBTPanel.h"

#include "frame/Environment.h"
#include "frame/SystemServices.h"
#include "journal/JournalMgr.h"
#include "shell/application/MFCApp.h"
#include "shell/application/MFCMainFrame.h"
#include "tarnel/Debug.h"

namespace {
// Runs a small window that plays training journals through a server and shows what the server
// reports. A button press calls the server, whose events come back through the sink; setState then
// rewrites the status text and the buttons, so Play and Pause do not change the state themselves.
// The window's end disconnects the sink and, through m_onEnded, ends the thread object. That
// object is freed later, by reclaim, because its end can run inside one of the panel's own
// handlers.
constexpr unsigned kCloseCBTPanel = 33364;
Owner<CCBTDebugThread> s_pThread;
} // namespace

// --- the sink --------------------------------------------------------------------------------

CBTPanelEventSink::~CBTPanelEventSink() { disconnect(); }

// On failure m_pServer is left empty, which disconnect and the button handlers take as not
// connected. S_FALSE passes the FAILED test, so a server made without an application still gets
// its sink.
HRESULT CBTPanelEventSink::connect() {
  HRESULT hr = CBTServerModule::instance().createInstance(&m_pServer);
  if (FAILED(hr)) return hr;
  hr = m_pServer->Advise(this, &m_cookie);
  if (FAILED(hr)) m_pServer.reset();
  return hr;
}

// Runs from OnDestroy and again from the destructor; the emptied pointer makes the second call do
// nothing. Unadvise has to come before the release, since the server keeps a plain pointer to this
// sink and may live on with another holder.
void CBTPanelEventSink::disconnect() {
  if (!m_pServer) return;
  m_pServer->Unadvise(m_cookie);
  m_pServer.reset();
}

HRESULT CBTPanelEventSink::Invoke(int dispid) {
  switch (dispid) {
  // This event also follows a resume, so it takes the panel from Paused back to Playing. fireEvent
  // drops the returned value, so E_NOTIMPL does not stop the round.
  case PlaybackStarted: m_pPanel->setState(CBTPanelDlg::Playing); return E_NOTIMPL;
  case PlaybackPaused: m_pPanel->setState(CBTPanelDlg::Paused); return E_NOTIMPL;
  case PlaybackEnded: m_pPanel->setState(CBTPanelDlg::Ready); return E_NOTIMPL;
  default: return S_OK;
  }
}

// --- the panel -------------------------------------------------------------------------------

CBTPanelDlg::CBTPanelDlg() : m_statusText(L"Ready.") { addHandlers(); }

CBTPanelDlg::~CBTPanelDlg() {
  // The controls are members: the window and its children go before they do.
  DestroyWindow();
}

CWnd* CBTPanelDlg::mainWindow() const {
  MFCApp* app = MFCApp::get();
  return app ? app->getMainFrame() : nullptr;
}

CButton& CBTPanelDlg::button(unsigned id) {
  switch (id) {
  case IDC_BUTTON_SELECT_FILE: return m_select;
  case IDC_BUTTON_PLAY: return m_play;
  case IDC_BUTTON_PAUSE: return m_pause;
  case IDC_BUTTON_STOP: return m_stop;
  default: return m_close;
  }
}

bool CBTPanelDlg::createPanel() {
  m_pSink.reset(new CBTPanelEventSink(this));
  if (FAILED(m_pSink->connect())) {
    m_pSink.reset();
    return false;
  }
  if (!Create(AString(L"#32770"), AString(L"CBT Panel"))) return false;
  MoveWindow({100, 100, 400, 260});
  struct Control {
    CWnd* window;
    const wchar_t* className;
    const wchar_t* text;
    unsigned id;
    CRect rect;
  };
  const Control controls[] = {
      {&m_appEnabled, L"Button", L"Application Enabled", IDC_APP_ENABLED, {10, 10, 150, 24}},
      {&m_journalFileBox, L"ComboBoxEx32", L"", IDC_COMBOBOXEX_JOURNAL_FILE, {10, 40, 250, 60}},
      {&m_select, L"Button", L"...", IDC_BUTTON_SELECT_FILE, {260, 40, 290, 60}},
      {&m_play, L"Button", L"Play", IDC_BUTTON_PLAY, {10, 80, 80, 104}},
      {&m_pause, L"Button", L"Pause", IDC_BUTTON_PAUSE, {90, 80, 160, 104}},
      {&m_stop, L"Button", L"Stop", IDC_BUTTON_STOP, {170, 80, 240, 104}},
      {&m_msg, L"Static", L"", IDC_MSG, {10, 120, 290, 136}},
      {&m_close, L"Button", L"&Close", IDOK_CLOSE, {220, 130, 290, 154}},
  };
  for (const Control& c : controls) {
    c.window->Create(AString(c.className), AString(c.text), this, c.id);
    c.window->MoveWindow(c.rect);
  }
  OnInitDialog();
  ShowWindow(SW_SHOWNORMAL);
  return true;
}

void CBTPanelDlg::OnInitDialog() {
  UpdateData(false);
  // m_bAppEnabled starts at 0, so opening the panel disables the main window. This comes before
  // updateButtons, which would otherwise find window and flag in disagreement and flip the flag.
  if (CWnd* main = mainWindow()) main->EnableWindow(m_bAppEnabled != 0);
  updateButtons(false);
}

void CBTPanelDlg::UpdateData(bool save) {
  if (save) {
    m_bAppEnabled = m_appEnabled.GetCheck() ? 1 : 0;
    m_journalFile = m_journalFileBox.GetWindowText();
    m_statusText = m_msg.GetWindowText();
  } else {
    m_appEnabled.SetCheck(m_bAppEnabled ? 1 : 0);
    m_journalFileBox.SetWindowText(m_journalFile);
    m_msg.SetWindowText(m_statusText);
  }
}

void CBTPanelDlg::addHandlers() {
  onCommand(IDC_APP_ENABLED, [this](unsigned) {
    UpdateData(true);
    if (CWnd* main = mainWindow()) main->EnableWindow(m_bAppEnabled != 0);
  });
  onCommand(IDC_BUTTON_SELECT_FILE, [this](unsigned) {
    JournalMgr* mgr = JournalMgr::appJournalMgr();
    AString chosen;
    if (!mgr || !mgr->selectFileToPlay(&chosen)) return;
    m_journalFile = chosen;
    UpdateData(false);
    updateButtons(false);
  });
  onNotification(IDC_COMBOBOXEX_JOURNAL_FILE, CBN_EDITCHANGE, [this] {
    UpdateData(true);
    updateButtons(false);
  });
  // The server's answers are ignored: what happens comes back as its events.
  onCommand(IDC_BUTTON_PLAY, [this](unsigned) {
    if (CBTServer* server = m_pSink ? m_pSink->getServer() : nullptr)
      server->PlayJournal(m_journalFile);
  });
  onCommand(IDC_BUTTON_PAUSE, [this](unsigned) { onPause(); });
  onCommand(IDC_BUTTON_STOP, [this](unsigned) {
    if (CBTServer* server = m_pSink ? m_pSink->getServer() : nullptr) server->StopPlayback();
  });
  onCommand(IDOK_CLOSE, [this](unsigned) { onClose(); });
}

void CBTPanelDlg::onPause() {
  CBTServer* server = m_pSink ? m_pSink->getServer() : nullptr;
  if (!server) return;
  // The state changes when the event arrives, not on the click, so a second click before that
  // repeats the same request.
  if (m_state == Playing)
    server->PausePlayback();
  else if (m_state == Paused)
    server->ContinuePlayback();
  else
    // The button is disabled while Ready: a click that reaches it anyway changes nothing.
    dbgWarn(__LINE__, __FILE__, "CBT panel: Pause pressed while nothing plays");
}

void CBTPanelDlg::onClose() {
  if (m_state != Ready) return;
  DestroyWindow();
}

LRESULT CBTPanelDlg::WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    onClose();
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CBTPanelDlg::OnDestroy() {
  if (m_pSink) m_pSink->disconnect();
  m_pSink.reset();
  // The callback is moved into a local and the member emptied before the call, so a second destroy
  // finds nothing to call and the running function does not depend on the member.
  if (std::function<void()> ended = std::move(m_onEnded)) {
    m_onEnded = nullptr;
    ended();
  }
}

int CBTPanelDlg::setState(int state) {
  const int old = m_state;
  m_state = state;
  updateStatusText();
  updateButtons(state == Paused);
  return old;
}

void CBTPanelDlg::updateStatusText() {
  switch (m_state) {
  case Ready: setStatusText(AString(L"Ready")); break;
  case Playing: setStatusText(AString(L"Playing...")); break;
  case Paused: setStatusText(AString(L"Paused")); break;
  default: setStatusText(AString()); break;
  }
}

void CBTPanelDlg::setStatusText(const AString& text) {
  m_statusText = text;
  m_msg.SetWindowText(text);
}

void CBTPanelDlg::updateButtons(bool moveCursor) {
  // The main window can be enabled or disabled from elsewhere, so its actual state wins: with the
  // flag at 0 and the window found enabled, the flag becomes 1 and the box is ticked. The window
  // itself is not touched.
  if (CWnd* main = mainWindow(); main && main->IsWindowEnabled() != (m_bAppEnabled != 0)) {
    m_bAppEnabled = m_bAppEnabled ? 0 : 1;
    m_appEnabled.SetCheck(m_bAppEnabled);
  }
  if (!m_play.IsWindow() || !m_pause.IsWindow() || !m_stop.IsWindow())
    dbgCrash(__LINE__, __FILE__, "CBT panel without its Play, Pause and Stop buttons");
  const bool running = m_state == Playing || m_state == Paused;
  if (!m_journalFile.isEmpty() && running) {
    m_pause.SetWindowText(AString(m_state == Playing ? L"Pause" : L"Continue"));
    if (moveCursor) {
      // The button's rectangle is taken as relative to the panel's corner, so the two are added.
      // With the panel at 100, 100 and Pause from 90, 80 to 160, 104 the cursor goes to 100 + 125
      // = 225, 100 + 92 = 192.
      const CRect& panel = GetWindowRect();
      const CRect& r = m_pause.GetWindowRect();
      FrameEnvironment::setCursorPos(panel.left + (r.left + r.right) / 2,
                                     panel.top + (r.top + r.bottom) / 2);
      m_pause.SetFocus();
    }
    m_play.EnableWindow(false);
    m_pause.EnableWindow(true);
    m_stop.EnableWindow(true);
  } else {
    m_play.EnableWindow(!m_journalFile.isEmpty());
    m_pause.EnableWindow(false);
    m_stop.EnableWindow(false);
  }
}

// --- the thread ------------------------------------------------------------------------------

bool CCBTDebugThread::InitInstance() {
  // The thread's own OLE start is a recorded call here, and it always starts.
  recordSystemCall(AString(L"AfxOleInit"));
  m_pPanel.reset(new CBTPanelDlg);
  m_pPanel->m_onEnded = [this] { end(); };
  if (!m_pPanel->createPanel()) {
    // With the callback cleared, ending the thread after a failed start is left to
    // startCBTDebugThread.
    m_pPanel->m_onEnded = nullptr;
    return false;
  }
  return true;
}

int CCBTDebugThread::ExitInstance() {
  if (MFCApp* app = MFCApp::get())
    if (MFCMainFrame* frame = app->getMainFrame())
      frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCloseCBTPanel, 0), 0);
  return 0;
}

void CCBTDebugThread::end() {
  if (m_ended) return;
  // Set before ExitInstance, whose message is handled before it returns: code reached from there
  // already gets null from runningPanel, and a nested end stops at the test above.
  m_ended = true;
  ExitInstance();
}

CBTPanelDlg* CCBTDebugThread::runningPanel() {
  return s_pThread && !s_pThread->hasEnded() ? s_pThread->getPanel() : nullptr;
}

void CCBTDebugThread::reclaim() {
  if (!s_pThread) return;
  // The thread's object goes only from outside its panel's handlers.
  if (CBTPanelDlg* panel = s_pThread->getPanel()) {
    // Without the callback DestroyWindow does not reach end, so the main window is not sent
    // command 33364 on this path.
    panel->m_onEnded = nullptr;
    panel->DestroyWindow();
  }
  s_pThread.reset();
}

bool startCBTDebugThread() {
  // False means a panel is already running. A panel that fails to open still gives true, and its
  // ended thread object stays until the next start or reclaim.
  if (CCBTDebugThread::runningPanel()) return false;
  CCBTDebugThread::reclaim();
  s_pThread.reset(new CCBTDebugThread);
  // A thread whose panel cannot open ends at once.
  if (!s_pThread->InitInstance()) s_pThread->end();
  return true;
}
