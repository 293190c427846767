// The rendering library's sun settings and material choosers, answered as a user would.

#include "render/Ar3Choosers.h"
#include "frame/AnswerSource.h"
#include "render/CAr3Doc.h"
#include "render/CAr3Material.h"
#include "render/CAr3Sun.h"

#include <gtest/gtest.h>

namespace {

// An answer is time, date, latitude and longitude, parted by commas. Each row starts from the same
// known sun, so a refused answer can be told from one that was partly applied.
TEST(Ar3Choosers, TheSunSettingsTakeAValidAnswerAndRefuseTheRest) {
  struct Row {
    const wchar_t* answer; // null: the source has no value
    bool taken;
  };
  // Spaces around a number are accepted. Refused are a missing field, a time that is not whole or
  // reaches 1440, date 0, a latitude above 90, a value that is not a number, and characters left
  // over after one.
  const Row rows[] = {
      {L"600, 80, 45.5, -73.25", true}, {L" 0 ,1, -90, 180", true},  {nullptr, false},
      {L"600, 80, 45.5", false},        {L"600.5, 80, 0, 0", false}, {L"1440, 80, 0, 0", false},
      {L"600, 0, 0, 0", false},         {L"600, 80, 91, 0", false},  {L"600, 80, 0, nan", false},
      {L"600, 80, 0, 1x", false},
  };
  for (const Row& r : rows) {
    CAr3Doc doc;
    CAr3Sun* sun = doc.Sun();
    sun->SetTime(720);
    sun->SetDate(172);
    ScriptedAnswerSource user;
    if (r.answer) user.value(r.answer);
    // Declared after the source it points to, so it is uninstalled before that source is
    // destroyed.
    ScopedAnswerSource installed(&user);
    EXPECT_EQ(doc.UISunSettings(0) != 0, r.taken) << (r.answer ? AString(r.answer).astr() : "none");
    // Must stop the test on failure, since the next lines index the first question.
    ASSERT_EQ(user.questions().size(), 1u);
    EXPECT_EQ(user.questions()[0].kind, kAr3SunChooser);
    // The question shows the sun as it stood before the answer: the time and date set above, with
    // latitude and longitude still 0.
    EXPECT_EQ(user.questions()[0].text, AString(L"720, 172, 0, 0"));
    if (r.taken) {
      // Read by the parser itself, so this branch checks that the values reach the document, not
      // how the text is parsed.
      CAr3Sun expected(nullptr);
      ASSERT_TRUE(parseAr3Sun(AString(r.answer), &expected));
      EXPECT_EQ(doc.Sun()->GetTime(), expected.GetTime());
      EXPECT_EQ(doc.Sun()->GetLongitude(), expected.GetLongitude());
    } else {
      EXPECT_EQ(doc.Sun()->GetTime(), 720) << "a cancelled chooser leaves the sun";
      EXPECT_EQ(doc.Sun()->GetDate(), 172);
    }
  }
}

// With no source installed there is nobody to ask, so both calls return 0 instead of waiting.
TEST(Ar3Choosers, WithoutAnAnswerSourceBothChoosersCancel) {
  ScopedAnswerSource nobody(nullptr);
  CAr3Doc doc;
  EXPECT_EQ(doc.UISunSettings(0), 0);
  wchar_t entry[8] = L"", location[8] = L"";
  EXPECT_EQ(doc.UIMaterialLibrary(0, entry, 8, location, 8), 0);
}

TEST(Ar3Choosers, TheSunTextRoundTrips) {
  CAr3Sun sun(nullptr);
  sun.SetTime(615);
  sun.SetDate(45);
  sun.SetLatitude(51.4778);
  sun.SetLongitude(-0.0014);
  CAr3Sun back(nullptr);
  ASSERT_TRUE(parseAr3Sun(formatAr3Sun(sun), &back));
  EXPECT_EQ(back.GetTime(), 615);
  EXPECT_EQ(back.GetDate(), 45);
  // Exact equality is intended: the text must carry enough digits to give back the same double.
  EXPECT_EQ(back.GetLatitude(), 51.4778);
  EXPECT_EQ(back.GetLongitude(), -0.0014);
}

TEST(Ar3Choosers, TheMaterialLibraryFillsTheBuffersOnlyWithAWholePick) {
  struct Row {
    const wchar_t* answer;
    int entrySize;
    bool picked;
  };
  // A whole pick is a location, a line break and an entry. A missing half or a missing break
  // cancels, and so does a buffer that cannot take the entry with its closing null.
  const Row rows[] = {{L"Materials\\Stone\nGranite", 512, true},
                      {L"Materials\\Stone\n", 512, false},
                      {L"\nGranite", 512, false},
                      {L"Granite", 512, false},
                      {L"Materials\\Stone\nGranite", 7, false}}; // "Granite" needs 8
  for (const Row& r : rows) {
    CAr3Doc doc;
    ScriptedAnswerSource user;
    user.value(r.answer);
    ScopedAnswerSource installed(&user);
    wchar_t entry[512] = L"", location[260] = L"";
    // The size passed is the limit, even though the array itself has 512 places, so the last row
    // can test a short buffer.
    EXPECT_EQ(doc.UIMaterialLibrary(0, entry, r.entrySize, location, 260) != 0, r.picked)
        << AString(r.answer).astr();
    EXPECT_EQ(user.questions()[0].kind, kAr3MaterialChooser);
    if (r.picked) {
      EXPECT_EQ(std::wstring(entry), L"Granite");
      EXPECT_EQ(std::wstring(location), L"Materials\\Stone");
    }
  }
  CAr3Material material(nullptr);
  // An empty location is refused and leaves the material unloaded. The same object can still be
  // loaded afterwards.
  EXPECT_FALSE(material.LoadFromLibrary(L"", L"Granite"));
  EXPECT_FALSE(material.IsLoaded());
  EXPECT_TRUE(material.LoadFromLibrary(L"Materials\\Stone", L"Granite"));
  EXPECT_EQ(material.GetEntry(), L"Granite");
}

} // namespace

namespace {

TEST(Ar3Choosers, TheEnvironmentSettingsTakeAValidAnswerAndRefuseTheRest) {
  struct Row {
    const wchar_t* answer; // null: the source has no value
    bool taken;
  };
  // Red, green and blue are whole numbers from 0 to 255, and the ambient share lies between 0 and
  // 1. So 256, -1 and a blue of 0.5 are refused, as is a share of 1.5.
  const Row rows[] = {
      {L"0, 0, 0, 0.5", true},    {L" 255 ,128, 0, 1", true}, {nullptr, false},
      {L"0, 0, 0", false},        {L"256, 0, 0, 0.5", false}, {L"0, -1, 0, 0.5", false},
      {L"0, 0, 0.5, 0.5", false}, {L"0, 0, 0, 1.5", false},   {L"0, 0, 0, nan", false},
  };
  for (const Row& r : rows) {
    CAr3Doc doc;
    // A copy of the whole environment, so the refused rows compare every setting at once.
    const CAr3Environment before = doc.GetEnvironment();
    ScriptedAnswerSource user;
    if (r.answer) user.value(r.answer);
    ScopedAnswerSource installed(&user);
    const char* what = r.answer ? "answered" : "none";
    EXPECT_EQ(doc.UIEnvironment(0) != 0, r.taken) << what;
    ASSERT_EQ(user.questions().size(), 1u);
    EXPECT_EQ(user.questions()[0].kind, kAr3EnvironmentSettings);
    // The share 0.15 has no exact double. With 17 significant digits it prints as shown, and that
    // text reads back as the same value.
    EXPECT_EQ(user.questions()[0].text, AString(L"158, 184, 219, 0.14999999999999999"))
        << "shown: the current values";
    if (r.taken) {
      CAr3Environment expected;
      ASSERT_TRUE(parseAr3Environment(AString(r.answer), &expected));
      EXPECT_EQ(doc.GetEnvironment(), expected);
    } else {
      EXPECT_EQ(doc.GetEnvironment(), before) << "a cancelled window changes nothing";
    }
  }
  ScopedAnswerSource nobody(nullptr);
  CAr3Doc doc;
  EXPECT_EQ(doc.UIEnvironment(0), 0);
}

} // namespace
