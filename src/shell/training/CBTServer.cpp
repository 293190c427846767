// The training server, its journal manager and the executable's server module.

#include "shell/training/CBTServer.h"

#include "frame/FrameMessages.h"
#include "frame/SystemServices.h"
#include "journal/JournalFile.h"
#include "settings/KeyValueStore.h"
#include "shell/application/MFCApp.h"
#include "shell/application/MFCMainFrame.h"
#include "tarnel/Options.h"
#include "tarnel/UIEmulator.h"

#include <algorithm>

namespace {
// Lets a client play journals in the application and hear how playback goes. The module has to be
// initialised and its class objects registered before createInstance hands out servers; a new
// server puts its own journal manager into the application. Requests go out as commands posted to
// the main window, and progress comes back through the manager, which has the server call its
// connected sinks. Server and manager point at one another, so whichever goes first detaches the
// other.
constexpr unsigned kJournalPlayback = 33037;
constexpr unsigned kJournalPausePlayback = 33366;
constexpr unsigned kJournalContinuePlayback = 33367;
constexpr const char* kClassesRoot = "HKEY_CLASSES_ROOT";
// The name of a key's default value in the store.
constexpr const char* kDefault = "@";
} // namespace

const char* const CBTServerModule::kAppId = "{6F2D3A10-5B8E-4C21-9A47-0D3E5C7B1A01}";
const char* const CBTServerModule::kClsid = "{6F2D3A11-5B8E-4C21-9A47-0D3E5C7B1A01}";
const char* const CBTServerModule::kTypeLibId = "{6F2D3A12-5B8E-4C21-9A47-0D3E5C7B1A01}";
const char* const CBTServerModule::kServerInterfaceId = "{6F2D3A13-5B8E-4C21-9A47-0D3E5C7B1A01}";
const char* const CBTServerModule::kEventsInterfaceId = "{6F2D3A14-5B8E-4C21-9A47-0D3E5C7B1A01}";

// --- the manager -----------------------------------------------------------------------------

CBTJournalMgr::~CBTJournalMgr() {
  // The server no longer reaches a manager the application has let go.
  if (m_pServer && m_pServer->getJournalMgr() == this) m_pServer->detachJournalMgr();
}

void CBTJournalMgr::fire(int dispid) {
  if (m_pServer) m_pServer->fireEvent(dispid);
}

void CBTJournalMgr::onPlaybackStart() { fire(ICBTServerEvents::PlaybackStarted); }

void CBTJournalMgr::onPlaybackEnd() { fire(ICBTServerEvents::PlaybackEnded); }

// Without a playing file and its emulator nothing is paused and no event goes out, so clients keep
// the state they show.
void CBTJournalMgr::pausePlayback() {
  JournalFile* file = JournalMgr::playingFile();
  UIEmulator* emulator = file ? file->getUIEmulator() : nullptr;
  if (!emulator) return;
  emulator->pause();
  fire(ICBTServerEvents::PlaybackPaused);
}

void CBTJournalMgr::resumePlayback() {
  JournalFile* file = JournalMgr::playingFile();
  UIEmulator* emulator = file ? file->getUIEmulator() : nullptr;
  if (!emulator) return;
  emulator->resume();
  fire(ICBTServerEvents::PlaybackStarted);
}

// --- the server ------------------------------------------------------------------------------

CBTServer::~CBTServer() {
  // The manager outlives the server in the application; it must not call a server gone.
  if (m_pJournalMgr) m_pJournalMgr->detachServer();
}

HRESULT CBTServer::FinalConstruct() {
  m_pApp = MFCApp::get();
  // S_FALSE counts as success for FAILED, so createInstance still hands out this server. It has
  // neither application nor manager, and PlayJournal and PausePlayback answer E_FAIL.
  if (!m_pApp) return S_FALSE;
  Owner<JournalMgr> mgr(new CBTJournalMgr(this));
  auto* made = static_cast<CBTJournalMgr*>(mgr.get());
  if (!m_pApp->replaceJournalMgr(std::move(mgr))) {
    // The manager playing a journal is in the middle of its run: it stays, and the one
    // made here goes without a word to this server.
    made->detachServer();
    m_pApp = nullptr;
    return E_FAIL;
  }
  m_pJournalMgr = made;
  return S_OK;
}

// A client may still hold the server afterwards: PlayJournal, PausePlayback and ContinuePlayback
// then answer E_FAIL instead of reaching for the application. The manager is told first, while the
// pointer to it is still there.
void CBTServer::detachApp() {
  m_pApp = nullptr;
  if (m_pJournalMgr) m_pJournalMgr->detachServer();
  m_pJournalMgr = nullptr;
}

// S_OK says that the command was queued, not that playback started or paused; the main window
// handles it later from its message queue, and the outcome shows in the events.
HRESULT CBTServer::postToMainWindow(unsigned command) const {
  MFCMainFrame* frame = m_pApp ? m_pApp->getMainFrame() : nullptr;
  if (!frame || !frame->PostMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0)) return E_FAIL;
  return S_OK;
}

HRESULT CBTServer::PlayDebugJournal() {
  if (!m_pJournalMgr) return E_FAIL;
  AString fallback;
  if (m_pApp)
    fallback = AString(m_pApp->m_installedFolder.astr() + "/resources/sample-journal.txt");
  // Name and auto-play are set before the command is posted, so they are in place when it is
  // handled. Unlike PlayJournal, this leaves the playback mode as it was.
  m_pJournalMgr->setPlaybackFileName(
      Options::instance().getString("TrainingDebugJournal", fallback));
  m_pJournalMgr->setAutoPlay(true);
  return postToMainWindow(kJournalPlayback);
}

HRESULT CBTServer::get_AppVisible(int* visible) const {
  if (!visible) return E_POINTER;
  *visible = m_bVisible;
  return S_OK;
}

HRESULT CBTServer::put_AppVisible(int visible) {
  // The comparison is on the raw numbers: with 1 stored, 1 returns here, while 2 calls
  // showWindow(true) again and is what get_AppVisible then reports.
  if (visible == m_bVisible) return S_OK;
  if (m_pApp) m_pApp->showWindow(visible != 0);
  m_bVisible = visible;
  return S_OK;
}

HRESULT CBTServer::PlayJournal(const AString& path) {
  if (!m_pJournalMgr) return E_FAIL;
  m_pJournalMgr->setPlaybackMode(1);
  m_pJournalMgr->setPlaybackFileName(path);
  m_pJournalMgr->setAutoPlay(true);
  return postToMainWindow(kJournalPlayback);
}

HRESULT CBTServer::PlayJournalRange(long, long) { return E_NOTIMPL; }

HRESULT CBTServer::PausePlayback() { return postToMainWindow(kJournalPausePlayback); }

HRESULT CBTServer::ContinuePlayback() { return postToMainWindow(kJournalContinuePlayback); }

HRESULT CBTServer::StopPlayback() { return E_NOTIMPL; }

// The server keeps a plain pointer and does not own the sink, so a client has to call Unadvise
// with its cookie before the sink goes. A sink connected twice gets two cookies and two calls for
// an event.
HRESULT CBTServer::Advise(ICBTServerEvents* sink, unsigned* cookie) {
  if (!sink || !cookie) return E_POINTER;
  std::lock_guard<std::mutex> lock(m_sinksLock);
  *cookie = m_nextCookie++;
  m_sinks.emplace_back(*cookie, sink);
  return S_OK;
}

HRESULT CBTServer::Unadvise(unsigned cookie) {
  std::lock_guard<std::mutex> lock(m_sinksLock);
  auto it = std::find_if(m_sinks.begin(), m_sinks.end(),
                         [cookie](const auto& s) { return s.first == cookie; });
  if (it == m_sinks.end()) return CONNECT_E_NOCONNECTION;
  m_sinks.erase(it);
  return S_OK;
}

void CBTServer::fireEvent(int dispid) {
  // The sinks are taken under the lock and called outside it; one that a sink called before
  // it has disconnected is not called.
  std::vector<std::pair<unsigned, ICBTServerEvents*>> sinks;
  {
    std::lock_guard<std::mutex> lock(m_sinksLock);
    // The copy lets a sink call Advise or Unadvise from Invoke: the mutex is not recursive, and
    // changing m_sinks would upset a loop running over it. A sink connected during the round waits
    // for the next event.
    sinks = m_sinks;
  }
  for (const auto& [cookie, sink] : sinks) {
    {
      std::lock_guard<std::mutex> lock(m_sinksLock);
      // The cookie is looked up, not the pointer: if one sink has two connections and drops one in
      // mid-round, the other is still called.
      const bool connected =
          std::any_of(m_sinks.begin(), m_sinks.end(),
                      [cookie = cookie](const auto& s) { return s.first == cookie; });
      if (!connected) continue;
    }
    sink->Invoke(dispid);
  }
}

// --- the module ------------------------------------------------------------------------------

CBTServerModule& CBTServerModule::instance() {
  static CBTServerModule module;
  return module;
}

bool CBTServerModule::init() {
  m_initialised = true;
  recordSystemCall(AString(L"ATLInit"));
  return true;
}

HRESULT CBTServerModule::registerClassObjects() {
  if (!m_initialised) return E_FAIL;
  m_registered = true;
  KeyValueStore::instance().recordRegistration(AString(L"ATLRegisterObjects"));
  return S_OK;
}

bool CBTServerModule::updateRegistry(const AString& modulePath) {
  KeyValueStore& store = KeyValueStore::instance();
  store.recordRegistration(AString(L"ATLUpdateRegistry"));
  const std::string clsidKey = std::string("CLSID\\") + kClsid;
  const AString serverClass(L"CBTServer Class");
  struct Value {
    std::string key;
    const char* name;
    AString value;
  };
  const Value values[] = {
      // The application's script.
      {std::string("AppID\\") + kAppId, kDefault, AString(L"Zolmo")},
      {"AppID\\Zolmo.EXE", "AppID", AString(kAppId)},
      // The server's script.
      {"Zolmo.CBTServer.1", kDefault, serverClass},
      {"Zolmo.CBTServer.1\\CLSID", kDefault, AString(kClsid)},
      {"Zolmo.CBTServer", kDefault, serverClass},
      {"Zolmo.CBTServer\\CLSID", kDefault, AString(kClsid)},
      {"Zolmo.CBTServer\\CurVer", kDefault, AString(L"Zolmo.CBTServer.1")},
      {clsidKey, kDefault, serverClass},
      {clsidKey, "AppID", AString(kAppId)},
      {clsidKey + "\\ProgID", kDefault, AString(L"Zolmo.CBTServer.1")},
      {clsidKey + "\\VersionIndependentProgID", kDefault, AString(L"Zolmo.CBTServer")},
      {clsidKey + "\\LocalServer32", kDefault, modulePath},
      {clsidKey + "\\ToolboxBitmap32", kDefault, AString(modulePath.astr() + ", 103")},
      {clsidKey + "\\MiscStatus", kDefault, AString(L"0")},
      {clsidKey + "\\MiscStatus\\1", kDefault, AString(L"132497")},
      {clsidKey + "\\TypeLib", kDefault, AString(kTypeLibId)},
      {clsidKey + "\\Version", kDefault, AString(L"1.0")},
  };
  bool written = true;
  // setValue stands before && so that it runs for each entry even after a failure; with written
  // first, the rest would be skipped. One failure still makes the result false.
  for (const Value& v : values)
    written = store.setValue(kClassesRoot, v.key, v.name, v.value) && written;
  for (const char* empty : {"Programmable", "Control", "Insertable"})
    written = store.createKey(kClassesRoot, clsidKey + "\\" + empty) !=
                  KeyValueStore::CreateResult::Failed &&
              written;
  store.recordRegistration(AString(L"RegisterTypeLib Zolmo.tlb"));
  return written;
}

void CBTServerModule::exit() {
  if (!m_initialised) return;
  recordSystemCall(AString(L"ATLExit"));
  // New servers are refused from here on, before the living ones are cut off from the application.
  // Servers already gone give a null lock and are passed over.
  m_registered = false;
  for (const std::weak_ptr<CBTServer>& held : m_servers)
    if (std::shared_ptr<CBTServer> server = held.lock()) server->detachApp();
  m_servers.clear();
  m_initialised = false;
}

HRESULT CBTServerModule::createInstance(std::shared_ptr<CBTServer>* server) {
  if (!server) return E_POINTER;
  // Emptied first, so a caller that passes in an old pointer does not still hold it after a
  // failure.
  server->reset();
  if (!m_registered) return REGDB_E_CLASSNOTREG;
  auto made = std::make_shared<CBTServer>();
  const HRESULT hr = made->FinalConstruct();
  if (FAILED(hr)) return hr;
  // The list holds weak pointers, so a server's life stays with its clients. Entries of servers
  // already gone are dropped here, which keeps them from piling up.
  std::erase_if(m_servers, [](const std::weak_ptr<CBTServer>& s) { return s.expired(); });
  m_servers.push_back(made);
  *server = std::move(made);
  return hr;
}
