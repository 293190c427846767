/// \file CBTServer.h
/// The training server: the object a lesson's client drives from outside the running
/// application (play a journal as an animated lesson, pause, continue, show or hide the
/// application) and whose events tell the client when playback starts, pauses, continues
/// and ends. Here it is an in-process object: its class object is registered with the
/// executable's server module, clients create it through `CBTServerModule::createInstance`,
/// and its events reach the clients' sinks as calls. Its methods never act at once: they
/// post commands to the application's main window, which runs them from its message loop.
#pragma once

#include "journal/JournalMgr.h"
#include "tarnel/AString.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class MFCApp;
class CBTServer;

/// The result codes of the server's interface.
using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
/// No class object of the server is registered.
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
/// The connection named by a cookie is not there.
constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200u);
inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline bool FAILED(HRESULT hr) { return hr < 0; }

/// A client's sink of the server's events: every event is a method call without arguments,
/// named by its dispatch id.
class ICBTServerEvents {
public:
  /// Dispatch ids: 1 is declared but never sent.
  enum : int { Reserved = 1, PlaybackStarted = 2, PlaybackPaused = 3, PlaybackEnded = 4 };
  virtual ~ICBTServerEvents() = default;
  virtual HRESULT Invoke(int dispid) = 0;
};

/// The journal manager the server puts into the application: it tells the server's clients
/// when playback starts and ends, and pauses and resumes a training lesson.
class CBTJournalMgr : public JournalMgr {
public:
  explicit CBTJournalMgr(CBTServer* server) : m_pServer(server) {}
  ~CBTJournalMgr() override;

  void onPlaybackStart() override;
  void onPlaybackEnd() override;
  /// A training lesson's emulator pauses and the clients hear event 3; a plain run has
  /// nothing to pause.
  void pausePlayback() override;
  /// A training lesson's emulator resumes and the clients hear event 2.
  void resumePlayback() override;

  CBTServer* getServer() const { return m_pServer; }
  /// The server has gone: the manager stays in the application and tells nobody.
  void detachServer() { m_pServer = nullptr; }

private:
  void fire(int dispid);
  CBTServer* m_pServer;
};

class CBTServer {
public:
  CBTServer() = default;
  ~CBTServer();
  CBTServer(const CBTServer&) = delete;
  CBTServer& operator=(const CBTServer&) = delete;

  /// Takes the application and installs a fresh training manager in it, in place of the
  /// one it had (whose recording, if any, is closed). S_OK; S_FALSE without an
  /// application. While a journal plays the manager playing it cannot go: the server is
  /// refused (E_FAIL) and the application keeps its manager.
  HRESULT FinalConstruct();

  // --- the server's interface, in its order --------------------------------------------------
  /// Plays the debug journal of the settings ("TrainingDebugJournal") in the manager's
  /// present mode, without asking for a file.
  HRESULT PlayDebugJournal();
  HRESULT get_AppVisible(int* visible) const;
  /// Shows or hides the application's main window when the value changes.
  HRESULT put_AppVisible(int visible);
  /// Plays the journal as a training lesson, without asking for a file.
  HRESULT PlayJournal(const AString& path);
  /// A method of the interface that does nothing.
  HRESULT PlayJournalRange(long first, long last);
  HRESULT PausePlayback();
  HRESULT ContinuePlayback();
  /// Not implemented: a lesson plays to its end.
  HRESULT StopPlayback();

  // --- the connection point of the events ----------------------------------------------------
  /// Connects a sink (not owned; it stays until unadvised or the server goes).
  HRESULT Advise(ICBTServerEvents* sink, unsigned* cookie);
  HRESULT Unadvise(unsigned cookie);
  /// Sends the event to every connected sink, each taken under the lock and called outside
  /// it, so that a sink may disconnect itself while it is called.
  void fireEvent(int dispid);

  MFCApp* getApp() const { return m_pApp; }
  CBTJournalMgr* getJournalMgr() const { return m_pJournalMgr; }
  /// The application has replaced or deleted the server's manager.
  void detachJournalMgr() { m_pJournalMgr = nullptr; }
  /// The application has ended: the server acts on nothing from now on.
  void detachApp();

  /// The control's drawing: its rectangle and, centred in it, this text.
  static const wchar_t* drawnText() { return L"ATL 3.0 : CBTServer"; }
  /// The control's extent in HIMETRIC units.
  static constexpr int kExtent = 5080;

private:
  /// Posts the command to the application's main window; E_FAIL when there is none.
  HRESULT postToMainWindow(unsigned command) const;

  MFCApp* m_pApp = nullptr;
  CBTJournalMgr* m_pJournalMgr = nullptr;
  int m_bVisible = 0;
  mutable std::mutex m_sinksLock;
  std::vector<std::pair<unsigned, ICBTServerEvents*>> m_sinks;
  unsigned m_nextCookie = 1;
};

/// The executable's server module: its object map holds the training server alone. The
/// application starts it (`ATLInit`), registers its class object when the registry may be
/// written (`ATLRegisterObjects`), writes its registry scripts (`ATLUpdateRegistry`) and
/// ends it at exit (`ATLExit`).
class CBTServerModule {
public:
  static CBTServerModule& instance();

  bool init();
  bool isInitialised() const { return m_initialised; }
  /// Registers the server's class object for clients (a local server, many uses).
  HRESULT registerClassObjects();
  bool isRegistered() const { return m_registered; }
  /// Writes the application's and the server's registry keys under the classes root, with
  /// `modulePath` as the server's executable. False when a key cannot be written.
  bool updateRegistry(const AString& modulePath);
  /// Revokes the class object; the servers still held act on nothing.
  void exit();

  /// A new server, as a client's creation gives it: REGDB_E_CLASSNOTREG while the class
  /// object is not registered, the construction's failure when it fails.
  HRESULT createInstance(std::shared_ptr<CBTServer>* server);

  /// The identities of the application, the server's class, its interfaces and its type
  /// library.
  static const char* const kAppId;
  static const char* const kClsid;
  static const char* const kTypeLibId;
  static const char* const kServerInterfaceId;
  static const char* const kEventsInterfaceId;

private:
  bool m_initialised = false;
  bool m_registered = false;
  std::vector<std::weak_ptr<CBTServer>> m_servers;
};
