// Journaled values and the headless journal's value lines.

#include "journal/JournalData.h"

#include "journal/JournalMgr.h"
#include "tarnel/Debug.h"

#include <deque>

namespace {
Arr<JournalValueLine>& recordedLines() {
  static Arr<JournalValueLine> lines;
  return lines;
}
std::deque<JournalValueLine>& playbackLines() {
  static std::deque<JournalValueLine> lines;
  return lines;
}
} // namespace

void JournalValueLog::record(const JournalValueLine& line) { recordedLines().append(line); }

const Arr<JournalValueLine>& JournalValueLog::recorded() { return recordedLines(); }

void JournalValueLog::queueForPlayback(const JournalValueLine& line) {
  playbackLines().push_back(line);
}

bool JournalValueLog::takeForPlayback(const std::string& name, JournalValueLine* line) {
  auto& lines = playbackLines();
  if (lines.empty() || lines.front().name != name) return false;
  if (line) *line = lines.front();
  lines.pop_front();
  return true;
}

int JournalValueLog::queuedForPlayback() { return static_cast<int>(playbackLines().size()); }

void JournalValueLog::clear() {
  recordedLines().clear();
  playbackLines().clear();
}

bool JournalData::lookAhead(int criteria) {
  if (JournalMgr::isMute()) return false;
  if (JournalMgr::isNowRecording()) JournalValueLog::record({m_name, m_version, toText()});
  if (!JournalMgr::isNowPlaying()) return false;
  JournalValueLine line;
  if (!JournalValueLog::takeForPlayback(m_name, &line)) return false;
  if (criteria == MC_Replace) return fromText(line.value);
  if (line.value != toText()) {
    // The replay no longer does what the recorded session did: it cannot go on.
    dbgWarn(__LINE__, __FILE__, "journal value mismatch", m_name.c_str());
    if (JournalMgr* mgr = JournalMgr::appJournalMgr()) mgr->setPlayingState(JournalMgr::Off);
  }
  return true;
}

AString JournalDataDouble::toText() const { return AString::format(L"%.17g", m_value); }

bool JournalDataDouble::fromText(const AString& text) {
  double value = 0.0;
  if (!text.toDouble(value)) return false;
  m_value = value;
  return true;
}
