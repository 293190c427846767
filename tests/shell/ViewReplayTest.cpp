// End to end through a view window of a new project: a user's wheel zoom, a scroll, a pick
// with the modify tool and a display command from the menu are recorded, and the journal
// replayed on the window put back as it was gives the same view, selection and settings.

#include "ViewReplayFixture.h"

using namespace view_replay;

TEST_F(ViewReplayTest, ARecordedSessionReplaysToTheSameViewSelectionAndSettings) {
  std::string recorded;
  ViewState user{};
  {
    ScopedJournalMgr journal;
    journal.startRecording();
    startTool();
    userRun();
    recorded = journal.stopRecording();
    user = state();
  }
  ASSERT_TRUE(user.selected) << "the click picked the element";
  ASSERT_TRUE(user.openGL) << "the menu's command reached the window";
  EXPECT_NE(recorded.find("QelJrn.Wheel"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("Scroll"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("QelJrn.LButtonDown"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("ID_DEBUG_OPENGL_USE"), std::string::npos) << recorded;

  restore();
  const ViewState before = state();
  EXPECT_NE(before.lb[0], user.lb[0]) << "the replay starts from the first view";
  JournalPlaybackResult replayed;
  {
    ScopedJournalMgr journal;
    replayed = journal.playText(recorded);
  }
  EXPECT_TRUE(replayed.finished) << replayed.message.astr();
  const ViewState again = state();
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(again.lb[i], user.lb[i], 1e-9) << i;
    EXPECT_NEAR(again.rt[i], user.rt[i], 1e-9) << i;
  }
  EXPECT_TRUE(again.selected);
  EXPECT_TRUE(again.openGL);
}
