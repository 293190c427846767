// Recording and playing one journal.

#include "journal/JournalRunner.h"

#include "journal/JournalFile.h"
#include "journal/JournalMgr.h"
#include "tarnel/Debug.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace {
// Shared by the players of the whole process and raised before each use, so the first playback
// gets serial 1.
int s_playbackSerial = 0;
// Holds the one runner that setScriptRunner fills and play calls. As a function-local static it is
// built on first use, so it can be set during static initialisation too. Until then it is empty,
// which play tests for.
JournalMgr::ScriptRunner& scriptRunner() {
  static JournalMgr::ScriptRunner runner;
  return runner;
}

// A new numbered journal in `folder`, made exclusively so that no existing journal is
// ever overwritten; null (reported once) when the folder takes no file.
std::FILE* createNumberedJournal(const AString& folder, AString* path) {
  std::filesystem::path dir(folder.isEmpty() ? std::filesystem::path(".") : folder.wstr());
  // The lowest free number wins. Four digits are a minimum width: 7 gives journal0007.txt and
  // 12345 gives journal12345.txt.
  for (int n = 1; n < 100000; ++n) {
    std::filesystem::path candidate = dir / AString::format(L"journal%04d.txt", n).wstr();
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      *path = AString(candidate.wstring());
      return ::fdopen(fd, "wb");
    }
    // Only a name already taken is worth another number; a missing folder or a refused permission
    // would fail the same way for the rest.
    if (errno != EEXIST) break;
  }
  // The run goes on unrecorded rather than failing in whatever wrote first.
  dbgWarn(__LINE__, __FILE__, "journal file cannot be created; this run is not recorded",
          AString(dir.wstring()).astr().c_str());
  return nullptr;
}
} // namespace

void JournalMgr::setScriptRunner(ScriptRunner runner) { scriptRunner() = std::move(runner); }

JournalRunner::~JournalRunner() = default;
void JournalRunner::start() { throw InvalidJournalingOperation(-1); }
void JournalRunner::play(const AString&, int) { throw InvalidJournalingOperation(-1); }
void JournalRunner::stop() { throw InvalidJournalingOperation(-1); }

void JournalRecorder::start() {
  std::unique_ptr<JournalOutput> output;
  if (m_mgr.m_pMemory) {
    output = std::make_unique<JournalOutput>(m_mgr.m_pMemory);
  } else {
    // The folder is settled here although the file is made only at the first write, so a later
    // change of the current directory does not move the journal. If the current directory cannot
    // be read, the name stays empty and createNumberedJournal uses ".".
    AString folder = m_mgr.m_recordingFolder;
    if (folder.isEmpty()) {
      std::error_code ec;
      folder = AString(std::filesystem::current_path(ec).wstring());
    }
    // The opener runs later, at the first write, and fills in m_recordingPath then, so the manager
    // must still exist at that time.
    JournalMgr* mgr = &m_mgr;
    output = std::make_unique<JournalOutput>(
        [folder, mgr] { return createNumberedJournal(folder, &mgr->m_recordingPath); });
  }
  // Set before the message below is logged, because handleDiagnosticMessage drops messages while
  // there is no file.
  m_file = std::make_unique<JournalFile>(true, 0, std::move(output));
  Hook::logDiagnosticMessage(AString(L"started recording journal file"));
  m_file->begin(1);
}

void JournalRecorder::stop() {
  if (!m_file) return;
  m_file->writeReturn(2);
  m_file->end(1);
  Hook::logDiagnosticMessage(AString(L"finished recording journal file"));
  m_file.reset();
}

int JournalRecorder::handleDiagnosticMessage(const AString& message) {
  if (m_file) JournalFile::recordComment(message);
  return 0;
}

bool JournalPlayer::handleCancelCrash(bool cancel) {
  if (cancel && m_file) {
    // The playback stops for the fatal error: its report is the reason, unless the script
    // host names a better one on its way out.
    std::wstring reason = m_lastDiagnostic.wstr();
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r')) reason.pop_back();
    m_crashReason = reason.empty() ? AString(L"a fatal error was reported") : AString(reason);
    throw JournalAbortPlayback();
  }
  return true;
}

int JournalPlayer::handleDiagnosticMessage(const AString& message) {
  if (m_file) m_lastDiagnostic = message;
  return 0;
}

// The mouse is given back before the crash report, so that the user can answer it, and
// handlePostCrashMessage takes it away again.
int JournalPlayer::handlePreCrashMessage(int) {
  if (m_file) removeMouseHook();
  return 0;
}

int JournalPlayer::handlePostCrashMessage(int) {
  if (m_file) installMouseHook();
  return 0;
}

void JournalPlayer::installMouseHook() {
  if (m_mouseHookInstalled || !m_file) return;
  m_mouseHookInstalled = true;
  m_file->setHookActive(true);
}

void JournalPlayer::removeMouseHook() {
  if (!m_mouseHookInstalled) return;
  m_mouseHookInstalled = false;
  if (m_file) m_file->setHookActive(false);
}

void JournalPlayer::play(const AString& source, int mode) {
  if (m_mgr.m_isFileName)
    Hook::logDiagnosticMessage(AString(L"started journal file playback of \"") + source +
                               AString(L"\""));
  else
    Hook::logDiagnosticMessage(AString(L"started journal file playback"));
  m_file = std::make_unique<JournalFile>(false, mode);
  m_file->setSerial(++s_playbackSerial);
  m_lastDiagnostic = AString();
  m_crashReason = AString();
  installMouseHook();
  JournalPlaybackResult& result = m_mgr.m_result;
  result = JournalPlaybackResult();
  bool aborted = false;
  try {
    const JournalMgr::ScriptRunner& run = scriptRunner();
    if (!run) throw JournalScriptError(0, AString(L"no script host to play journals"));
    run(!m_mgr.m_isAutoPlay, source, m_mgr.m_isFileName);
    // An aborted run naturally leaves calls open, so an unfinished stack counts as an error only
    // when nothing aborted.
    if (!m_file->isStackEmpty() && !m_file->isAborted())
      throw JournalScriptError(
          0, AString(L"journal file was incomplete (missing one or more QelJrn.Returns)"));
  } catch (const JournalAbortPlayback&) {
    aborted = true;
    // A message already in the result is kept; the crash reason from handleCancelCrash only fills
    // a gap.
    if (result.message.isEmpty()) result.message = m_crashReason;
  } catch (const JournalScriptError& error) {
    aborted = true;
    if (result.message.isEmpty()) {
      result.message = error.describe();
      result.line = error.getLine();
    }
    Hook::logDiagnosticMessage(error.describe());
  }
  // A report during the last event's values stops the run even when no check followed.
  if (m_file->isAborted()) aborted = true;
  result.finished = !aborted;
  // Must come before the reset, since switching the hook off goes through m_file.
  removeMouseHook();
  m_file.reset();
  Hook::logDiagnosticMessage(AString(aborted ? L"aborted" : L"finished") +
                             AString(L" journal file playback"));
}
