// The journal manager's state and its static queries. The queries read the application's
// manager, so that code anywhere can ask them without holding the manager.

#include "journal/JournalMgr.h"

namespace {
// The data version a journal reads until its Version line says otherwise.
constexpr const wchar_t* kUnsetDataVersion = L"0.000";

JournalMgr* s_pAppJournalMgr = nullptr;
} // namespace

JournalMgr::JournalMgr() : m_playingDataVersion(kUnsetDataVersion) {}

JournalMgr::~JournalMgr() {
  // The application's pointer must never outlive the manager it names.
  if (s_pAppJournalMgr == this) s_pAppJournalMgr = nullptr;
}

JournalMgr* JournalMgr::appJournalMgr() { return s_pAppJournalMgr; }

JournalMgr* JournalMgr::setAppJournalMgr(JournalMgr* mgr) {
  JournalMgr* previous = s_pAppJournalMgr;
  s_pAppJournalMgr = mgr;
  return previous;
}

bool JournalMgr::isNowPlaying() { return s_pAppJournalMgr && s_pAppJournalMgr->isPlaying(); }

bool JournalMgr::isNowRecording() {
  return s_pAppJournalMgr && s_pAppJournalMgr->isRecording();
}

bool JournalMgr::isNowRunningInteractively() { return !isNowPlaying(); }

bool JournalMgr::isMute() { return !s_pAppJournalMgr || s_pAppJournalMgr->m_muteCount > 0; }

bool JournalMgr::filePlayingIsOlderThan(const AString& version) {
  if (!isNowPlaying()) return false;
  // Versions are all "d.ddd": as texts they order as the numbers do.
  return s_pAppJournalMgr->m_playingDataVersion.compare(version) < 0;
}

void JournalMgr::setPlayingState(State state) {
  if (state == m_playingState) return;
  if (state != Off && state != Playing) throw InvalidJournalingOperation(state);
  if (state == Playing) {
    m_playingDataVersion = AString(kUnsetDataVersion);
    m_playingState = Playing;
    // The player runs the journal between these two; it comes with the script engine.
    onPlaybackStart();
    onPlaybackEnd();
  } else {
    m_playingState = Off;
  }
}

void JournalMgr::setRecordingState(State state) {
  if (state == m_recordingState) return;
  if (state != Off && state != Recording) throw InvalidJournalingOperation(state);
  m_recordingState = state;
}

JournalMuteGuard::JournalMuteGuard(bool mute) {
  if (!mute) return;
  m_pMgr = JournalMgr::appJournalMgr();
  if (m_pMgr) ++m_pMgr->m_muteCount;
}

JournalMuteGuard::~JournalMuteGuard() {
  // A manager that went meanwhile has nothing left to lower.
  if (m_pMgr && m_pMgr == JournalMgr::appJournalMgr()) --m_pMgr->m_muteCount;
}
