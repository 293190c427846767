/// \file DialogJournalKit.h
/// Dialog tests driven as a user or a journal would: a command of the test main frame
/// opens the dialog; a run is recorded with a scripted user, then its journal is replayed
/// with nobody answering.
#pragma once

#include "frame/AnswerSource.h"
#include "frame/CmdTarget.h"
#include "frame/MessageQueue.h"
#include "journal/JournalHost.h"
#include "shell/document/MFCDoc.h"
#include "support/JournalTestKit.h"
#include "support/TestFrameHost.h"
#include "support/TestMainFrame.h"

#include <functional>
#include <string>

/// Commands 34001.. of the test frame run what the test gives them.
class DialogJournalKit {
public:
  DialogJournalKit() { JournalHost::install(&m_host); }
  ~DialogJournalKit() {
    for (unsigned id : m_commands) testMainFrame().removeCommand(id);
    JournalHost::install(nullptr);
    resetMessageQueue();
  }

  /// A command that runs `action` (a dialog's run, say).
  unsigned command(std::function<void()> action) {
    const unsigned id = 34001 + static_cast<unsigned>(m_commands.size());
    testMainFrame().onCommand(
        id, [action](unsigned) { action(); }, [](CCmdUI& ui) { ui.Enable(true); });
    m_commands.push_back(id);
    return id;
  }
  /// The user gives the command, as a menu would.
  static void give(unsigned id) {
    testMainFrame().SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    runQueuedFunctions();
  }

  /// Records `run` answered by `user`; the journal's text.
  static std::string record(ScriptedAnswerSource& user, const std::function<void()>& run) {
    ScopedAnswerSource installed(&user);
    ScopedJournalMgr journal;
    journal.startRecording();
    run();
    return journal.stopRecording();
  }
  /// Replays a journal with nobody to answer; how it ended.
  static JournalPlaybackResult replay(const std::string& text, std::string* rerecorded = nullptr) {
    ScopedAnswerSource nobody(nullptr);
    ScopedJournalMgr journal;
    if (rerecorded) journal.startRecording();
    JournalPlaybackResult r = journal.playText(text);
    if (rerecorded) *rerecorded = journal.stopRecording();
    return r;
  }

private:
  TestFrameHost m_host;
  std::vector<unsigned> m_commands;
};
