// Failed saves and opens, told to the user through one journaled message box each.

#include "shell/application/SaveLoadReport.h"

#include "frame/MessageBox.h"
#include "model/MessageIds.h"
#include "shell/application/ShellJournal.h"
#include "shell/application/ShellRecording.h"

namespace {
int s_unanswered = 0;
AString s_lastUnanswered;

std::string shortNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

void reportSaveLoadFailure(const AString& path, const std::string& reason, SaveLoadCause cause,
                           bool saving, unsigned defaultMessage) {
  unsigned id = defaultMessage;
  AString argument(reason.empty() ? shortNameOf(path.astr()) : reason);
  if (saving && cause == SaveLoadCause::kAccessDenied) {
    id = msg::kFailedAccessWrite;
    argument = AString(shortNameOf(path.astr()));
  } else if (cause == SaveLoadCause::kMediumFull) {
    id = msg::kFileDiskFull;
    argument = AString(shortNameOf(path.astr()));
  }
  const AString text =
      AString::format(AString::loadString(static_cast<int>(id)).c_str(), argument.c_str());
  const bool playing = shellJournalIsPlaying();
  bool fromJournal = false;
  MessageBoxIdScope named(id);
  journaledMessageBox(text, MB_OK | MB_ICONEXCLAMATION, &fromJournal);
  // Nobody saw the box (the playing journal did not answer it): the playback does not
  // count as a success.
  if (playing && !fromJournal) {
    ++s_unanswered;
    s_lastUnanswered = text;
  }
}

int unansweredSaveLoadReports() { return s_unanswered; }

const AString& lastUnansweredSaveLoadReport() { return s_lastUnanswered; }

void resetUnansweredSaveLoadReports() {
  s_unanswered = 0;
  s_lastUnanswered = AString();
}
