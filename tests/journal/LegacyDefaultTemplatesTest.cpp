/*
 * Checks which default template name is chosen for the data version of the journal being played.
 * The callback answers whether that journal is older than a given version, and the lookup returns
 * true with a name, or false with the name left as it was.
 */
#include "journal/LegacyDefaultTemplates.h"

#include <gtest/gtest.h>

TEST(LegacyDefaultTemplates, AnOldJournalStartsFromTheTemplateItWasRecordedWith) {
  struct Case {
    const char* playing;  // the data version of the journal playing; null: none plays
    const char* expected; // null: the configured default template
  };
  const Case cases[] = {
      {"1.000", "default19991104"}, {"1.015", "default19991104"}, {"1.016", "default19991105"},
      {"1.017", "default20000119"}, {"1.038", "default20000119"}, {"1.039", nullptr},
      {"1.082", nullptr},           {nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // A null version answers false to each question, which is how the last row stands for no
    // journal playing.
    auto olderThan = [&](const AString& version) {
      return c.playing && AString(c.playing).compare(version) < 0;
    };
    AString name(L"unchanged");
    bool found = findLegacyDefaultTemplate(&name, olderThan);
    EXPECT_EQ(found, c.expected != nullptr) << (c.playing ? c.playing : "none");
    EXPECT_EQ(name, AString(c.expected ? c.expected : "unchanged"))
        << (c.playing ? c.playing : "none");
    // A null name asks only for the yes or no, which must match the full lookup.
    EXPECT_EQ(findLegacyDefaultTemplate(nullptr, olderThan), found);
  }
}

TEST(LegacyDefaultTemplates, WithNoJournalPlayingNoneIsChosen) {
  AString name;
  EXPECT_FALSE(findLegacyDefaultTemplate(&name));
  EXPECT_TRUE(name.isEmpty());
  int count = 0;
  legacyDefaultTemplates(&count);
  EXPECT_EQ(count, 3);
}
