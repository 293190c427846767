#include "shell/application/CommandClassification.h"
#include "frame/CmdTarget.h"
#include "support/PlayingJournal.h"
#include "tarnel/Debug.h"

#include <gtest/gtest.h>

namespace {

// One row per id: the view tool and document editor ends, then disabled in failure, merge,
// raytrace and perspective modes.
struct Row {
  int id;
  bool killView, killDoc, failure, merge, raytrace, perspective;
};

TEST(CommandClassification, EveryListGivesItsAnswerAndEveryOtherIdIsDisabled) {
  const Row rows[] = {
      // id       view   doc    fail   merge  ray    persp
      {57665, true, false, false, false, false,
       false},                                        // Exit: allowed everywhere, keeps the editor
      {33032, true, false, true, false, true, false}, // Undo button keeps the editor
      {33031, true, true, true, false, true, false},  // Redo button ends it
      {32921, true, true, true, true, false, false},  // Wireframe: ends the editor
      {65280, false, false, true, true, true, false}, // window list: allowed in perspective
      {65535, false, false, true, true, true, false},
      {57650, false, false, true, true, true, false},  // Cascade
      {61536, false, false, true, true, true, false},  // system Close
      {57664, true, false, true, true, true, false},   // About: a help command
      {57616, true, true, true, false, true, true},    // first recent file
      {57631, true, true, true, false, true, true},    // the last one
      {57632, true, true, true, true, true, true},     // one past it
      {1388, true, true, true, false, true, true},     // merge select all
      {33169, true, true, false, true, true, true},    // default 3D view: only in failure mode
      {33217, true, true, true, true, false, false},   // raytrace
      {32780, true, false, false, false, true, false}, // zoom in region
      {57856, true, false, true, true, true, true},    // insert new object keeps the editor
      {59393, true, true, true, true, true, false},    // status bar: perspective only
      {40000, true, true, true, true, true, true},     // no menu uses it
  };
  for (const Row& r : rows) {
    EXPECT_EQ(killViewCommand(r.id), r.killView) << r.id;
    EXPECT_EQ(killDocCommand(r.id), r.killDoc) << r.id;
    EXPECT_EQ(isFailureModeDisabledCommand(r.id), r.failure) << r.id;
    EXPECT_EQ(isMergeDisabledCommand(r.id), r.merge) << r.id;
    EXPECT_EQ(isRaytraceDisabledCommand(r.id), r.raytrace) << r.id;
    EXPECT_EQ(isPerspectiveDisabledCommand(r.id), r.perspective) << r.id;
  }
  for (int id : {1388, 1418, 32776, 33288, 33291, 33326, 33358, 33359, 33362})
    EXPECT_TRUE(isMergeDialogCommand(id)) << id;
  for (int id : {1392, 32780, 57600, 33325}) EXPECT_FALSE(isMergeDialogCommand(id)) << id;
  int system = 0;
  for (int id = 61000; id < 62000; ++id) system += isSystemMenuCommand(id);
  EXPECT_EQ(system, 20);
}

TEST(CommandClassification, DisplayCommandsKeepTheEditorOnlyWhileAnOldJournalPlays) {
  struct {
    const wchar_t* version;
    bool playing;
    bool kills;
  } cases[] = {{L"1.028", true, false}, {L"1.029", true, true}, {L"1.000", false, true}};
  for (const auto& c : cases) {
    PlayingJournal journal;
    journal.m_version = AString(c.version);
    journal.m_playing = c.playing;
    for (int id : {32921, 32922, 32923, 32924, 33041}) EXPECT_EQ(killDocCommand(id), c.kills) << id;
    EXPECT_TRUE(killDocCommand(40000)) << "the gate holds for the display commands alone";
  }
}

TEST(CommandClassification, DisableCommandSwallowsCommandsAndGreysUpdatesOnly) {
  EXPECT_TRUE(disableCommand(33100, CN_COMMAND, nullptr));
  CCmdUI ui(33100);
  EXPECT_TRUE(disableCommand(33100, CN_UPDATE_COMMAND_UI, &ui));
  EXPECT_FALSE(ui.m_bEnabled);
  EXPECT_FALSE(disableCommand(33100, 5, nullptr)) << "a notification routes on";
  ScopedThrowingCrashHandler crash;
  EXPECT_THROW(disableCommand(33100, CN_UPDATE_COMMAND_UI, nullptr), DbgCrashException);
}

} // namespace
