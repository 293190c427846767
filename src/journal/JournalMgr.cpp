// The journal manager: its states, the static queries everyone asks, the paths and
// document variables of journals, and the report that stops a playback gone astray.

#include "journal/JournalMgr.h"

#include "frame/AnswerSource.h"
#include "journal/JournalFile.h"
#include "journal/JournalHost.h"
#include "journal/JournalRunner.h"
#include "tarnel/AutoName.h"
#include "tarnel/Debug.h"
#include "tarnel/Hook.h"

#include <filesystem>
#include <fstream>

namespace {
constexpr const wchar_t* kUnsetDataVersion = L"0.000";
JournalMgr* s_pAppJournalMgr = nullptr;
} // namespace

JournalMgr::JournalMgr() : m_playingDataVersion(kUnsetDataVersion) {}

// Both setters run first, while this is still the application's manager if it was installed, so
// the static queries keep working as the recorder and player stop. The global pointer is cleared
// only when it points here, which leaves another installed manager in place.
JournalMgr::~JournalMgr() {
  setRecordingState(Off);
  setPlayingState(Off);
  m_player.reset();
  m_recorder.reset();
  if (s_pAppJournalMgr == this) s_pAppJournalMgr = nullptr;
}

JournalMgr* JournalMgr::appJournalMgr() { return s_pAppJournalMgr; }

JournalMgr* JournalMgr::setAppJournalMgr(JournalMgr* mgr) {
  JournalMgr* previous = s_pAppJournalMgr;
  s_pAppJournalMgr = mgr;
  return previous;
}

bool JournalMgr::isNowPlaying() { return s_pAppJournalMgr && s_pAppJournalMgr->isPlaying(); }
bool JournalMgr::isNowRecording() { return s_pAppJournalMgr && s_pAppJournalMgr->isRecording(); }
bool JournalMgr::isNowRunningInteractively() { return !isNowPlaying(); }
bool JournalMgr::isMute() { return !s_pAppJournalMgr || s_pAppJournalMgr->m_muteCount > 0; }

bool JournalMgr::filePlayingIsOlderThan(const AString& version) {
  // Text order suffices because the form is fixed: "1.002" sorts before "1.005". The initial
  // "0.000" sorts before every higher version, so a journal counts as older than those until its
  // data version is set.
  if (!isNowPlaying()) return false;
  // Versions are all "d.ddd": as texts they order as the numbers do.
  return s_pAppJournalMgr->m_playingDataVersion.compare(version) < 0;
}

JournalFile* JournalMgr::recordingFile() {
  JournalMgr* mgr = s_pAppJournalMgr;
  return mgr && mgr->isRecording() && mgr->m_recorder ? mgr->m_recorder->getFile() : nullptr;
}

JournalFile* JournalMgr::playingFile() {
  JournalMgr* mgr = s_pAppJournalMgr;
  return mgr && mgr->isPlaying() && mgr->m_player ? mgr->m_player->getFile() : nullptr;
}

JournalFile* JournalMgr::fileRecording() const {
  // Unlike the static recordingFile, which answers null, this is for callers that require a
  // recorder with a file.
  if (!m_recorder || !m_recorder->getFile()) dbgCrash(__LINE__, __FILE__, "no journal records");
  return m_recorder->getFile();
}

JournalFile* JournalMgr::filePlaying() const {
  if (!m_player || !m_player->getFile()) dbgCrash(__LINE__, __FILE__, "no journal plays");
  return m_player->getFile();
}

void JournalMgr::setPlayingState(State state) {
  if (state == m_playingState) return;
  // Off is accepted from any state, Playing only from Off. Recording (1) is refused here even when
  // nothing plays, and the throw comes before any member changes.
  if (state != Off && (state != Playing || m_playingState != Off))
    throw InvalidJournalingOperation(state);
  if (state == Playing) {
    m_player = std::make_unique<JournalPlayer>(*this, true);
    m_playingDataVersion = AString(kUnsetDataVersion);
    // The state is set before the hook and the run, as isNowPlaying and playingFile depend on it.
    // play returns when the run is over, so onPlaybackEnd still sees the state as Playing and the
    // player alive.
    m_playingState = Playing;
    onPlaybackStart();
    // Nothing to play (a manager switched to playing by a test, say) runs nothing.
    if (!m_playbackSource.isEmpty()) m_player->play(m_playbackSource, m_playbackMode);
    onPlaybackEnd();
  } else {
    // The player stops before the state turns Off, so playingFile can still find its file during
    // the stop.
    if (m_player) m_player->stop();
    m_player.reset();
    m_playingState = Off;
  }
}

void JournalMgr::setRecordingState(State state) {
  if (state == m_recordingState) return;
  if (state != Off && (state != Recording || m_recordingState != Off))
    throw InvalidJournalingOperation(state);
  if (state == Recording) {
    m_recorder = std::make_unique<JournalRecorder>(*this);
    // The path of an earlier recording must not be taken for that of the new one, which has none
    // yet.
    m_recordingPath.clear();
    m_recordingState = Recording;
    m_recorder->start();
  } else {
    // stop runs while the state is still Recording, so recordingFile still answers while the last
    // lines are written.
    if (m_recorder) m_recorder->stop();
    m_recorder.reset();
    m_recordingState = Off;
  }
}

void JournalMgr::pausePlayback() {
  dbgWarn(__LINE__, __FILE__, "JournalMgr cannot pause playback");
}

void JournalMgr::resumePlayback() {
  dbgWarn(__LINE__, __FILE__, "JournalMgr cannot resume playback");
}

void JournalMgr::setPlaybackFileName(const AString& path) {
  // A file name and a script text share this one member; m_isFileName tells which it holds, so the
  // two are set together.
  m_playbackSource = path;
  m_isFileName = true;
}

bool JournalMgr::selectFileToPlay(AString* chosen) {
  DialogQuestion question;
  question.kind = DialogQuestion::FileChooser;
  question.id = 10150;
  question.text = AString::loadString(10150);
  AnswerSource* source = getAnswerSource();
  std::optional<AString> path = source ? source->answerValue(question) : std::nullopt;
  // No answer source, no answer and an empty path all count as no choice, and the earlier playback
  // source stays.
  if (!path || path->isEmpty()) return false;
  setPlaybackFileName(*path);
  if (chosen) *chosen = *path;
  return true;
}

void JournalMgr::setPlaybackScript(const AString& text) {
  m_playbackSource = text;
  m_isFileName = false;
}

bool JournalMgr::isJournalFile(const AString& path) {
  const std::wstring& p = path.wstr();
  size_t dot = p.rfind(L'.');
  // The text from the last dot on is compared, so "run.TXT" passes and a name without a dot fails.
  if (dot == std::wstring::npos || AString(p.substr(dot)).compareNoCase(AString(L".txt")) != 0)
    return false;
  std::ifstream in(std::filesystem::path(p), std::ios::binary);
  char first = 0;
  // An empty or unreadable file gives no first byte and answers false.
  return in && in.get(first) && first == '\'';
}

namespace {
AString startFolder() {
  // The playing journal comes before the recording one. With neither, the current folder is used;
  // the error code form does not throw, and a failure gives an empty folder.
  if (JournalFile* f = JournalMgr::playingFile()) return f->getStartFolder();
  if (JournalFile* f = JournalMgr::recordingFile()) return f->getStartFolder();
  std::error_code ec;
  return AString(std::filesystem::current_path(ec).wstring());
}
} // namespace

AString JournalMgr::relativizePath(const AString& path) {
  std::wstring folder = startFolder().wstr();
  const std::wstring& p = path.wstr();
  // With folder "/a/b", "/a/b/x.txt" becomes "x.txt", while "/a/bc/x.txt" stays whole because the
  // character after the prefix is not a slash. The size test keeps that index in range and leaves
  // the folder itself unchanged.
  if (!folder.empty() && p.size() > folder.size() && p.compare(0, folder.size(), folder) == 0 &&
      p[folder.size()] == L'/')
    return AString(p.substr(folder.size() + 1));
  return path;
}

AString JournalMgr::unrelativizePath(const AString& path) {
  std::wstring p = path.wstr();
  for (wchar_t& c : p)
    if (c == L'\\') c = L'/';
  // From start folder "/a/b", "sub\x.txt" becomes "/a/b/sub/x.txt". A path starting with a slash,
  // or an empty one, is not joined to the folder.
  AString resolved = p.empty() || p[0] == L'/'
                         ? AString(p)
                         : AString((std::filesystem::path(startFolder().wstr()) / p).wstring());
  // A file the journal names makes its folder the current one, as choosing it in a file
  // dialog would: what the run then opens or saves by a relative name lands beside it.
  if (isNowPlaying() && !resolved.isEmpty()) AutoName::currentDirectoryFromFile(resolved);
  return resolved;
}

void JournalMgr::postDocumentReference(const AString& pathName) {
  if (JournalFile* f = recordingFile()) f->setPendingDocumentReference(pathName);
}

void JournalMgr::unpostDocumentReference(const AString& pathName) {
  if (JournalFile* f = recordingFile()) f->clearPendingDocumentReference(pathName);
}

int JournalMgr::getDocumentReferenceIndex(const AString& pathName, bool add) {
  JournalMgr* mgr = s_pAppJournalMgr;
  if (!mgr || !mgr->m_recorder) return -1;
  std::vector<AString>& docs = mgr->m_recorder->m_documents;
  // The index is the position in the recorder's list, found by exact comparison. The first name
  // added gets 0, the next 1, and asking again for a known name adds nothing.
  for (size_t i = 0; i < docs.size(); ++i)
    if (docs[i] == pathName) return static_cast<int>(i);
  if (!add) return -1;
  docs.push_back(pathName);
  return static_cast<int>(docs.size() - 1);
}

AString JournalMgr::dereferenceDocumentReference(int index) {
  JournalMgr* mgr = s_pAppJournalMgr;
  // The inverse of getDocumentReferenceIndex; without a recorder, or with an index outside the
  // list, the answer is an empty text.
  if (!mgr || !mgr->m_recorder || index < 0 ||
      index >= static_cast<int>(mgr->m_recorder->m_documents.size()))
    return AString();
  return mgr->m_recorder->m_documents[static_cast<size_t>(index)];
}

void JournalMgr::reportOutOfSequenceAndStopPlayback(const AString& detail, int line) {
  JournalMgr* mgr = s_pAppJournalMgr;
  JournalFile* file = playingFile();
  // Outside playback a report does nothing, not even log, so callers need not ask first.
  if (!mgr || !file) return;
  AString message = AString::loadString(38769) + AString(L"\n\n") + detail;
  if (line > 0) message += AString::format(L"\n(journal line %d)", line);
  Hook::logDiagnosticMessage(message);
  // Only the first report fills the result and is shown, since later ones are often consequences
  // of it; those are just logged.
  if (!file->isAborted() && mgr->m_result.message.isEmpty()) {
    mgr->m_result.outOfSequence = true;
    mgr->m_result.message = message;
    mgr->m_result.line = line;
    JournalHost::get().showReport(message);
  }
  // This sets a flag and returns, so the code after a caller's report still runs.
  stopPlayback();
}

void JournalMgr::stopPlayback() {
  JournalMgr* mgr = s_pAppJournalMgr;
  JournalFile* file = playingFile();
  if (!mgr || !file) return;
  file->setAborted();
  // The player exists here, because playingFile gave a file only through it.
  mgr->m_player->removeMouseHook();
}

void JournalMgr::playModalIdle(JournalEvent* modalEvent) {
  if (JournalFile* file = playingFile()) file->playPendingChildren(modalEvent);
}

JournalMuteGuard::JournalMuteGuard(bool mute) {
  if (!mute) return;
  // The manager is remembered so that the destructor lowers the count that was raised. Guards nest
  // by counting: two of them make 2, and values stay muted until both are gone.
  m_pMgr = JournalMgr::appJournalMgr();
  if (m_pMgr) ++m_pMgr->m_muteCount;
}

JournalMuteGuard::~JournalMuteGuard() {
  // A manager's destructor clears the global pointer, so a guard that outlives its manager finds a
  // mismatch here and does not touch the destroyed object.
  if (m_pMgr && m_pMgr == JournalMgr::appJournalMgr()) --m_pMgr->m_muteCount;
}
