// The journal's open tables once every layer has registered: the automation object's verbs
// and the registry of value classes, against the lists journals are written in.

#include "journal/JournalData.h"
#include "journal/JournalMgr.h"
#include "journal/XJournal.h"
#include "support/JournalTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

namespace {

// Folds case one wide character at a time. Both the written list and the registered names go
// through it, so a verb registered in another case still matches.
std::wstring lowered(const AString& text) {
  std::wstring s = text.wstr();
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
  return s;
}

// Compares two sorted, lower-cased lists, so neither the order nor the case of registration
// matters, while a missing verb, an extra one or one listed twice fails.
TEST(JournalTables, TheJournalObjectAnswersEveryVerbOfTheJournalsAndNoOther) {
  const std::vector<std::wstring> members = {L"DebugBreak",
                                             L"Version",
                                             L"Command",
                                             L"Return",
                                             L"ModelPosition",
                                             L"ModelOrientation",
                                             L"LButtonDblClk",
                                             L"RButtonDblClk",
                                             L"LButtonDown",
                                             L"LButtonUp",
                                             L"RButtonDown",
                                             L"RButtonUp",
                                             L"MButtonDblClk",
                                             L"MButtonUp",
                                             L"MButtonDown",
                                             L"MouseMove",
                                             L"CheckBox",
                                             L"ComboBox",
                                             L"RadioButton",
                                             L"PushButton",
                                             L"Edit",
                                             L"ListBox",
                                             L"ViewActivate",
                                             L"ViewPageScale",
                                             L"ViewPageOrigin",
                                             L"ViewProjection",
                                             L"GridRow",
                                             L"ViewPageRect",
                                             L"MessageBox",
                                             L"FileName",
                                             L"Attribute",
                                             L"ActiveDocument",
                                             L"ViewResolution",
                                             L"Data",
                                             L"Key",
                                             L"Activate",
                                             L"Size",
                                             L"Scroll",
                                             L"Close",
                                             L"PropPageActivate",
                                             L"Grid",
                                             L"Browser",
                                             L"Wheel",
                                             L"DesignBar",
                                             L"Directive",
                                             L"DropFiles"};
  // Guards the list above: a row lost or added by an edit stops the test here, before the
  // comparison could blame the registered verbs. A new verb needs both its row and this count
  // changed.
  ASSERT_EQ(members.size(), 46u);
  std::vector<std::wstring> expected;
  for (const std::wstring& m : members) expected.push_back(lowered(AString(m)));
  // The kit's verb is filtered after lowering, so the literal it is compared with has to be in
  // lower case.
  std::vector<std::wstring> registered;
  // The test kit's own verb aside.
  for (const AString& name : XJournal::verbNames())
    if (lowered(name) != L"testevent") registered.push_back(lowered(name));
  // Vectors compare position by position, so both sides need the same order. Sorting keeps
  // duplicates, which a set would hide.
  std::sort(expected.begin(), expected.end());
  std::sort(registered.begin(), registered.end());
  EXPECT_EQ(registered, expected);
}

// Checks the registry in both directions: each row is looked up for its flag and version, then the
// full name lists are compared, which catches a registered value that has no row here. Unlike the
// verbs, these names are not lower-cased first.
TEST(JournalTables, TheValueRegistryHoldsEveryValueWithItsSkipFlagAndVersion) {
  // The version is text, not a number, so it is written out with its trailing zeros, as in 1.070.
  struct Row {
    const wchar_t* name;
    const wchar_t* version;
    bool skip;
  };
  // The flag tells whether playback may pass over a recorded value that nobody asked for. PageRect
  // has it and Resolution does not, and the playback test below relies on that difference.
  const Row rows[] = {{L"FileDialog", L"0.0", false},
                      {L"FileType", L"1.008", false},
                      {L"ColorDialog", L"1.019", false},
                      {L"DirSelectDialog", L"1.070", false},
                      {L"AccuRenderMaterial", L"1.038", false},
                      {L"AccuRenderTDP", L"1.044", false},
                      {L"PageScale", L"0.0", true},
                      {L"PageOrigin", L"0.0", true},
                      {L"Position", L"0.0", false},
                      {L"Orientation", L"0.0", false},
                      {L"Control", L"1.006", false},
                      {L"Selection", L"1.006", false},
                      {L"EditText", L"1.063", false},
                      {L"ViewManipPanFlag", L"1.005", false},
                      {L"ViewManipZoomFlag", L"1.005", false},
                      {L"ViewManipRotateFlag", L"1.005", false},
                      {L"ViewManipRotate", L"1.005", false},
                      {L"Transaction Successful", L"1.002", false},
                      {L"NumberUndoRedoOps", L"1.005", false},
                      {L"CommandOrigin", L"0.0", true},
                      {L"MessageBox", L"0.0", false},
                      {L"MRUFileName", L"1.008", false},
                      {L"File Name", L"0.0", false},
                      {L"BrowserStateFlag", L"1.035", false},
                      {L"Dropped File Name", L"0.0", true},
                      {L"PageRect", L"0.0", true},
                      {L"Resolution", L"1.000", false}};
  const auto& registry = JournalDataClass::registry();
  std::vector<std::wstring> expectedNames, registeredNames;
  for (const Row& row : rows) {
    // The name is noted before the look-up, so an unregistered value also shows up as a difference
    // in the final comparison of names.
    expectedNames.push_back(row.name);
    auto it = registry.find(AString(row.name));
    if (it == registry.end()) {
      // Records the failure and goes on to the next row, because the end iterator must not be
      // dereferenced below and the remaining rows should still be checked.
      ADD_FAILURE() << AString(row.name).astr() << " is not registered";
      continue;
    }
    EXPECT_EQ(it->second.getMayBeSkipped(), row.skip) << AString(row.name).astr();
    EXPECT_EQ(it->second.getVersion(), AString(row.version)) << AString(row.name).astr();
  }
  // Gathers what is really registered, whether or not a row exists for it; the loop above only
  // sees the names it looks up.
  for (const auto& [name, cls] : registry) registeredNames.push_back(name.wstr());
  std::sort(expectedNames.begin(), expectedNames.end());
  std::sort(registeredNames.begin(), registeredNames.end());
  EXPECT_EQ(registeredNames, expectedNames);
}

// The printed page's values as the registry makes them play: a resolution nobody asked for
// is a departure that stops the playback, a page rectangle is passed over, and either one
// ends the look ahead for another value.
TEST(JournalTables, AnUnaskedResolutionStopsThePlaybackAndAPageRectanglePassesSilently) {
  // The version line opens each journal played below, so it is shared by all of them.
  const std::string v = "QelJrn.Version \"0.500 (alpha)\" , \"1.082\"";
  {
    // Each case has a block of its own, so this manager is destroyed before the next case makes
    // another.
    ScopedJournalMgr journal;
    // No test event handler is set, so nothing asks for the PageRect line. Its skip flag is true,
    // and the playback runs on to the end.
    auto r = journal.play({v, "  QelJrn.TestEvent 1",
                           "    QelJrn.Data \"PageRect\" , 0, -600, 0, 800, 0, 0",
                           "  QelJrn.Return", "QelJrn.Return"});
    EXPECT_TRUE(r.finished) << r.message.astr();
  }
  {
    ScopedJournalMgr journal;
    // The same journal shape with a value whose skip flag is false: the unread line now ends the
    // playback early.
    auto r = journal.play({v, "  QelJrn.TestEvent 1", "    QelJrn.Data \"Resolution\" , 271, 1024",
                           "  QelJrn.Return", "QelJrn.Return"});
    EXPECT_FALSE(r.finished);
    // An unfinished run alone could have another cause, so the message must name the skipped
    // value. Searching for a part of it leaves the surrounding text free.
    EXPECT_NE(r.message.astr().find("JournalData \"Resolution\" from file was skipped"),
              std::string::npos)
        << r.message.astr();
  }
  // One value that may be skipped and one that may not: the flag decides how playback treats an
  // unread line, but must make no difference to looking ahead.
  for (const char* first : {"Resolution", "PageRect"}) {
    ScopedJournalMgr journal;
    // Starts as true so that the test fails if the handler never runs, instead of passing on an
    // untouched false.
    bool peeked = true;
    // Runs while the TestEvent line is played, when the next recorded data line is the Resolution
    // or PageRect one and Position comes only after it. The look ahead must answer false although
    // a Position line does follow.
    journal.onTestEvent([&](int) { peeked = JournalData::peekAhead(AString(L"Position")); });
    // The result of the play is not checked, since the handler only peeks and leaves the data
    // lines unread; what counts is the answer stored in peeked, which is written before play
    // returns.
    journal.play({v, "  QelJrn.TestEvent 1",
                  std::string("    QelJrn.Data \"") + first + "\" , 1, 2",
                  "    QelJrn.Data \"Position\" , 1, 2, 3", "  QelJrn.Return", "QelJrn.Return"});
    EXPECT_FALSE(peeked) << "a pending \"" << first << "\" line stands before the position";
  }
}

} // namespace
