/*
 * Checks a settings store whose values are read by name and kind, with a default given at each
 * read; most cases use an Options object of their own, and the last one goes through the shared
 * instance.
 */
#include "tarnel/Options.h"

#include <gtest/gtest.h>

namespace {

TEST(Options, UnsetValuesAnswerTheDefault) {
  Options o;
  EXPECT_EQ(o.getString("TemplatePath", AString(L"C:\\t")).wstr(), L"C:\\t");
  EXPECT_EQ(o.getInt("NumberOfOpenViewsToWarn", 20), 20);
  EXPECT_TRUE(o.getBool("Monochrome", true));
  EXPECT_FALSE(o.contains("Monochrome"));
}

TEST(Options, SetValuesAreReadBackByNameWithoutRegardToCase) {
  Options o;
  o.setString("TemplatePath", AString(L"/templates"));
  o.setInt("NumberOfOpenViewsToWarn", 12);
  o.setBool("Monochrome", false);
  EXPECT_EQ(o.getString("templatepath").wstr(), L"/templates");
  EXPECT_EQ(o.getInt("NUMBEROFOPENVIEWSTOWARN", 0), 12);
  EXPECT_FALSE(o.getBool("monochrome", true));

  o.setInt("numberofopenviewstowarn", 3); // the same setting, not a second one
  EXPECT_EQ(o.getInt("NumberOfOpenViewsToWarn", 0), 3);

  EXPECT_TRUE(o.remove("Monochrome"));
  EXPECT_FALSE(o.remove("Monochrome"));
  EXPECT_TRUE(o.getBool("Monochrome", true));
}

// The stored kind has to match the getter: the text "12" is not parsed into 12, and the integer 1
// does not count as true, so both reads give the caller's default.
TEST(Options, AValueOfAnotherKindAnswersTheDefault) {
  Options o;
  o.setString("Count", AString(L"12"));
  EXPECT_EQ(o.getInt("Count", -1), -1);
  o.setInt("Flag", 1);
  EXPECT_FALSE(o.getBool("Flag", false));
  EXPECT_TRUE(o.getString("Flag").isEmpty());
}

TEST(Options, TheOpenViewsWarningCanBeSuppressedAndRestored) {
  Options& o = Options::instance();
  // The instance is shared by the whole process, so the flag is put back to its former value for
  // later tests.
  const bool saved = o.getSuppressOpenViewsWarning();
  o.setSuppressOpenViewsWarning(true);
  EXPECT_TRUE(o.getSuppressOpenViewsWarning());
  o.setSuppressOpenViewsWarning(saved);
  EXPECT_EQ(o.getSuppressOpenViewsWarning(), saved);
}

} // namespace
