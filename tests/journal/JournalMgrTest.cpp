// The journal manager's state, its static queries with and without a manager, the version
// gate of old journals, and the mute guard.

#include "journal/JournalMgr.h"

#include <gtest/gtest.h>

namespace {

/// Installs a manager for the test and takes it away again.
class JournalMgrTest : public ::testing::Test {
protected:
  // Members are initialised in the order of their declaration, so m_mgr is complete before its
  // address is installed here, and the destructor puts the previous manager back before m_mgr
  // goes.
  JournalMgrTest() : m_previous(JournalMgr::setAppJournalMgr(&m_mgr)) {
    m_mgr.recordInto(&m_recorded);
  }
  ~JournalMgrTest() override { JournalMgr::setAppJournalMgr(m_previous); }

  // Declared before the manager that writes into it, so it outlives that manager.
  std::string m_recorded;
  JournalMgr m_mgr;
  JournalMgr* m_previous;
};

TEST(JournalMgrAbsent, WithoutAManagerNothingPlaysAndValuesAreMuted) {
  JournalMgr* previous = JournalMgr::setAppJournalMgr(nullptr);
  EXPECT_FALSE(JournalMgr::isNowPlaying());
  EXPECT_FALSE(JournalMgr::isNowRecording());
  EXPECT_TRUE(JournalMgr::isNowRunningInteractively());
  EXPECT_TRUE(JournalMgr::isMute());
  // Even a version far above any journal's gives false, since no file is playing.
  EXPECT_FALSE(JournalMgr::filePlayingIsOlderThan(AString(L"9.999")));
  { JournalMuteGuard mute(true); }
  JournalMgr::setAppJournalMgr(previous);
}

// Recording and playing are separate states that may be on together, but each changes only from or
// to Off. Setting the current state again does nothing, and a state of the other kind is refused
// without changing anything.
TEST_F(JournalMgrTest, StatesChangeOnlyThroughOff) {
  EXPECT_FALSE(JournalMgr::isMute());
  m_mgr.setRecordingState(JournalMgr::Recording);
  m_mgr.setRecordingState(JournalMgr::Recording); // the current state: nothing
  EXPECT_TRUE(JournalMgr::isNowRecording());
  EXPECT_THROW(m_mgr.setRecordingState(JournalMgr::Playing), InvalidJournalingOperation);
  EXPECT_THROW(m_mgr.setPlayingState(JournalMgr::Recording), InvalidJournalingOperation);
  EXPECT_FALSE(JournalMgr::isNowPlaying());
  m_mgr.setPlayingState(JournalMgr::Playing);
  EXPECT_TRUE(JournalMgr::isNowPlaying());
  EXPECT_FALSE(JournalMgr::isNowRunningInteractively());
  m_mgr.setPlayingState(JournalMgr::Off);
  m_mgr.setRecordingState(JournalMgr::Off);
  EXPECT_FALSE(JournalMgr::isNowPlaying() || JournalMgr::isNowRecording());
  try {
    m_mgr.setPlayingState(JournalMgr::Recording);
  } catch (const InvalidJournalingOperation& e) {
    EXPECT_EQ(e.getRequested(), 1);
  }
}

TEST_F(JournalMgrTest, OldJournalsKeepTheirOldBehaviour) {
  EXPECT_FALSE(JournalMgr::filePlayingIsOlderThan(AString(L"1.082"))) << "nothing plays";
  m_mgr.setPlayingState(JournalMgr::Playing);
  EXPECT_EQ(m_mgr.getPlayingDataVersion(), AString(L"0.000")) << "until the Version line";
  m_mgr.setPlayingDataVersion(AString(L"1.070"));
  struct Row {
    const wchar_t* version;
    bool older;
  };
  // The playing journal has data version 1.070, so it is older than 1.082 and 2.000 but not than
  // 1.070 itself.
  for (Row r :
       {Row{L"1.082", true}, Row{L"1.070", false}, Row{L"1.046", false}, Row{L"2.000", true}})
    EXPECT_EQ(JournalMgr::filePlayingIsOlderThan(AString(r.version)), r.older) << r.version;
  m_mgr.setPlayingState(JournalMgr::Off);
  EXPECT_FALSE(JournalMgr::filePlayingIsOlderThan(AString(L"1.082")));
}

TEST_F(JournalMgrTest, MuteGuardsNestAndUndoWhatTheyDid) {
  {
    JournalMuteGuard outer(true);
    // A guard made with false adds nothing and must take nothing away either. That is why the
    // count is 2 inside the inner guard and 1 after it.
    JournalMuteGuard ignored(false);
    EXPECT_TRUE(JournalMgr::isMute());
    {
      JournalMuteGuard inner(true);
      EXPECT_EQ(m_mgr.getMuteCount(), 2);
    }
    EXPECT_EQ(m_mgr.getMuteCount(), 1);
  }
  EXPECT_FALSE(JournalMgr::isMute());
}

TEST(JournalMgrLifetime, AManagerThatGoesIsNoLongerTheApplications) {
  JournalMgr* previous = JournalMgr::appJournalMgr();
  {
    JournalMgr mgr;
    JournalMgr::setAppJournalMgr(&mgr);
    mgr.setPlayingState(JournalMgr::Playing);
    // The manager is destroyed while installed and still playing, so its own destruction has to
    // clear the application's pointer for the static queries to stay valid.
    EXPECT_TRUE(JournalMgr::isNowPlaying());
  }
  EXPECT_EQ(JournalMgr::appJournalMgr(), nullptr);
  EXPECT_FALSE(JournalMgr::isNowPlaying());
  JournalMgr::setAppJournalMgr(previous);
}

} // namespace
