/// \file CBTPanel.h
/// The training panel: a small modeless window of the executable's own that drives the
/// training server as any client would (choose a journal, play it as a lesson, pause and
/// continue it) and shows the state the server's events report. It runs as the training
/// panel thread: here the thread is an object whose start and end run where they are
/// called, and whose window takes its messages from the application's queue.
#pragma once

#include "frame/Controls.h"
#include "shell/training/CBTServer.h"
#include "tarnel/AString.h"
#include "tarnel/Owner.h"

#include <memory>

class CBTPanelDlg;

/// The panel's sink of the server's events: it creates the server, connects to its events
/// and hands each event to the panel as its new state.
class CBTPanelEventSink : public ICBTServerEvents {
public:
  explicit CBTPanelEventSink(CBTPanelDlg* panel) : m_pPanel(panel) {}
  ~CBTPanelEventSink() override;

  /// Creates the server and connects to it; the failure of either.
  HRESULT connect();
  /// Disconnects from the server's events and lets the server go.
  void disconnect();
  /// 2 Playing, 3 Paused, 4 Ready (each answering E_NOTIMPL after); 1 does nothing.
  HRESULT Invoke(int dispid) override;

  CBTServer* getServer() const { return m_pServer.get(); }

private:
  CBTPanelDlg* m_pPanel;
  std::shared_ptr<CBTServer> m_pServer;
  unsigned m_cookie = 0;
};

class CBTPanelDlg : public CWnd {
public:
  enum State : int { Ready = 0, Playing = 1, Paused = 2 };
  static constexpr unsigned IDD = 456;
  static constexpr unsigned IDC_APP_ENABLED = 1550;
  static constexpr unsigned IDC_COMBOBOXEX_JOURNAL_FILE = 1551;
  static constexpr unsigned IDC_MSG = 1148;
  static constexpr unsigned IDC_BUTTON_SELECT_FILE = 1555;
  static constexpr unsigned IDC_BUTTON_PLAY = 1552;
  static constexpr unsigned IDC_BUTTON_PAUSE = 1553;
  static constexpr unsigned IDC_BUTTON_STOP = 1554;
  static constexpr unsigned IDOK_CLOSE = 1;

  CBTPanelDlg();
  ~CBTPanelDlg() override;

  /// Creates the sink (which creates and connects to the server), then the modeless
  /// window; false, and no window, when the server cannot be had.
  bool createPanel();
  int setState(int state);
  int getState() const { return m_state; }
  void updateStatusText();
  void setStatusText(const AString& text);
  /// Play, Pause and Stop as the state and the journal file allow; with `moveCursor` the
  /// mouse is put on the Pause (Continue) button, which takes the focus.
  void updateButtons(bool moveCursor);
  /// Fields from the controls (`save`) or the controls from the fields.
  void UpdateData(bool save);

  /// The window's end: the sink disconnects and the panel's thread ends (once).
  std::function<void()> m_onEnded;

  int m_bAppEnabled = 0;
  AString m_journalFile;
  AString m_statusText;

  CBTPanelEventSink* getSink() const { return m_pSink.get(); }
  CButton& appEnabledBox() { return m_appEnabled; }
  CComboBox& journalFileBox() { return m_journalFileBox; }
  CButton& button(unsigned id);

  LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) override;
  void OnDestroy() override;

private:
  void OnInitDialog();
  void addHandlers();
  /// The Close button and the close box: refused unless Ready.
  void onClose();
  void onPause();
  CWnd* mainWindow() const;

  Owner<CBTPanelEventSink> m_pSink;
  int m_state = Ready;
  CButton m_appEnabled{CButton::CheckBox};
  CComboBox m_journalFileBox;
  CStatic m_msg;
  CButton m_select;
  CButton m_play;
  CButton m_pause;
  CButton m_stop;
  CButton m_close;
};

/// The panel's thread: it owns the panel from its start to its end.
class CCBTDebugThread {
public:
  /// Starts OLE for the thread and opens the panel; false (the thread ends) when the
  /// panel cannot open.
  bool InitInstance();
  /// Tells the application the panel has gone (command 33364, sent to its main window).
  int ExitInstance();

  CBTPanelDlg* getPanel() const { return m_pPanel.get(); }
  bool hasEnded() const { return m_ended; }

  /// The running thread's panel, or null.
  static CBTPanelDlg* runningPanel();
  /// Ends a running thread (its panel is destroyed) and frees an ended one; the
  /// application calls it when it goes.
  static void reclaim();
  /// The thread's end: once, after its panel has gone or could not open.
  void end();

private:
  Owner<CBTPanelDlg> m_pPanel;
  bool m_ended = false;
};

/// Starts the panel's thread; true when it was created (one runs at a time).
bool startCBTDebugThread();
