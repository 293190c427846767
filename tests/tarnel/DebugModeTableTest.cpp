/*
 * Tests the table of numbered debug modes: switching, range checks, names in both directions and
 * scoped changes. The table is shared by the whole process, so the fixture clears every mode after
 * each test. Each test can therefore start from modes that are off.
 */
#include "tarnel/DebugModeTable.h"

#include "tarnel/Debug.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class DebugModeTableTest : public ::testing::Test {
protected:
  void TearDown() override { DebugModeTable::clearAll(); }
};

TEST_F(DebugModeTableTest, ModesAreOffUntilSet) {
  EXPECT_FALSE(DebugModeTable::isSet(19));
  DebugModeTable::setMode(19, true);
  EXPECT_TRUE(DebugModeTable::isSet(19));
  EXPECT_FALSE(DebugModeTable::isSet(21));
  DebugModeTable::setMode(19, false);
  EXPECT_FALSE(DebugModeTable::isSet(19));
}

TEST_F(DebugModeTableTest, NumbersOutsideTheTableAreNeverSet) {
  ScopedWarnCapture warnings;
  // Valid modes run from 0 to kModeCount - 1, so kModeCount is the first number past the end.
  for (int mode : {-1, DebugModeTable::kModeCount, 1000}) {
    DebugModeTable::setMode(mode, true);
    EXPECT_FALSE(DebugModeTable::isSet(mode));
    EXPECT_TRUE(DebugModeTable::getModeName(mode).isEmpty());
  }
  // Each of the three numbers goes through three calls, yet only three warnings are expected in
  // all, not nine.
  EXPECT_EQ(warnings.reports().size(), 3u);
}

TEST_F(DebugModeTableTest, EveryModeHasOneNameThatLeadsBackToIt) {
  std::set<std::wstring> names;
  for (int mode = 0; mode < DebugModeTable::kModeCount; ++mode) {
    AString name = DebugModeTable::getModeName(mode);
    ASSERT_FALSE(name.isEmpty()) << mode;
    // The insertion fails if an earlier mode already had this name.
    EXPECT_TRUE(names.insert(name.wstr()).second) << name.astr();
    EXPECT_EQ(DebugModeTable::getModeFromString(name), mode) << name.astr();
  }
  EXPECT_EQ(DebugModeTable::getModeFromString(AString(L"PASSEXCEPTIONS")), 19);
  EXPECT_EQ(DebugModeTable::getModeFromString(AString(L"mode2")), 2);
  // No match gives -1, because 0 is a mode itself.
  EXPECT_EQ(DebugModeTable::getModeFromString(AString(L"noSuchMode")), -1);
  EXPECT_EQ(DebugModeTable::getModeFromString(AString(L"")), -1);
  EXPECT_EQ(DebugModeTable::getModeFromString(AString(L"mode41")), -1);
}

TEST_F(DebugModeTableTest, AScopedModePutsBackWhatWasThere) {
  DebugModeTable::setMode(21, true);
  {
    // The two scopes end in reverse order: mode 19 goes back to off, then mode 21 back to on.
    DebugModeTable::ScopedMode off(21, false);
    EXPECT_FALSE(DebugModeTable::isSet(21));
    DebugModeTable::ScopedMode on(19, true);
    EXPECT_TRUE(DebugModeTable::isSet(19));
  }
  EXPECT_TRUE(DebugModeTable::isSet(21));
  EXPECT_FALSE(DebugModeTable::isSet(19));
}

} // namespace
