// The choosers with journaled answers, recorded with a scripted user and replayed with
// nobody answering; the filter list and the file type; Save As refusing a folder that is no
// place in the file system; colours as text; the "Add Scale" dialogs.

#include "DialogJournalKit.h"

#include "dialogs/ACommonDialogs.h"
#include "tarnel/AUnits.h"
#include "tarnel/Debug.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Checks the file, folder, colour and scale choosers, both when a scripted user answers and when a
// recorded journal does. The fixture makes two folders with a document of the same name and works
// from the first, so a test can move to the second and see where a recorded path leads. Tests with
// a journal wrap a chooser in a command, record it with a user and replay it without one; the same
// lambda runs both times, so its result vectors hold the recorded answers followed by the replayed
// ones. The remaining tests call doModal directly with journaling out of play.
class CommonDialogs : public ::testing::Test {
protected:
  CommonDialogs() {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folders.
    m_root = fs::temp_directory_path() / ("zolmo-choosers-" + std::to_string(::getpid()));
    fs::create_directories(m_root / "a");
    fs::create_directories(m_root / "b");
    for (const char* d : {"a", "b"}) std::ofstream(m_root / d / "doc.zmo") << "x";
    m_previousFolder = fs::current_path();
    fs::current_path(m_root / "a");
  }
  ~CommonDialogs() override {
    // The working directory moves out of the tree before the tree is deleted, since some systems
    // refuse to remove a current directory. The error_code overload keeps a failed removal from
    // throwing in the destructor.
    fs::current_path(m_previousFolder);
    std::error_code ec;
    fs::remove_all(m_root, ec);
  }
  AString in(const char* folder, const char* file) const {
    return AString((m_root / folder / file).string());
  }

  DialogJournalKit m_kit;
  fs::path m_root, m_previousFolder;
};

TEST_F(CommonDialogs, AJournalAndItsDocumentsMovedTogetherStillPlay) {
  std::vector<AString> chosen;
  std::vector<int> results;
  unsigned open = m_kit.command([&] {
    AFileDialog d(1, AString(L"zmo"), AString(), 0,
                  AString(L"Projects (*.zmo)|*.zmo|All Files (*.*)|*.*||"), nullptr);
    results.push_back(d.doModal());
    if (results.back() == IDOK) chosen.push_back(d.getPathName());
  });
  ScriptedAnswerSource user;
  // One value for two openings: the first chooser takes it and the second finds none and is
  // cancelled.
  user.value(in("a", "doc.zmo"));
  const std::string journal = DialogJournalKit::record(user, [&] {
    DialogJournalKit::give(open);
    DialogJournalKit::give(open); // cancelled: nobody chooses
  });
  EXPECT_NE(journal.find("\"FileDialog\""), std::string::npos) << journal;
  EXPECT_NE(journal.find("\"doc.zmo\""), std::string::npos) << "relative to the journal's folder\n"
                                                            << journal;
  EXPECT_NE(journal.find("\"IDCANCEL\""), std::string::npos) << journal;

  // Changing the folder stands for moving the journal. Its relative "doc.zmo" now has to resolve
  // in b, where a document of the same name exists.
  fs::current_path(m_root / "b");
  JournalPlaybackResult r = DialogJournalKit::replay(journal);
  EXPECT_TRUE(r.finished) << r.message.astr();
  // The first pair comes from recording and the second from the replay.
  EXPECT_EQ(results, (std::vector<int>{IDOK, IDCANCEL, IDOK, IDCANCEL}));
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_EQ(chosen[1], in("b", "doc.zmo")) << "the moved journal opens the moved document";
}

TEST_F(CommonDialogs, TheFilterListAndTheChosenFileType) {
  AFileDialog d(0, AString(L"b"), AString(), 0, AString(L"A|*.a|B|*.b||"), nullptr, false);
  // The filter string gives two descriptions and two patterns, and the closing bars add an empty
  // fifth entry.
  EXPECT_EQ(d.getFilterList().size(), 5);
  EXPECT_EQ(d.getFilterList()[4], AString());
  struct Row {
    const char* file;
    int index;
  };
  // The index counts types from 1: "x.a" matches the first and "x.b" the second. "x.c" matches
  // neither and gets 3, the position after the last type.
  for (Row r : {Row{"x.b", 2}, Row{"x.a", 1}, Row{"x.c", 3}}) {
    ScriptedAnswerSource user;
    user.value(in("a", r.file));
    ScopedAnswerSource installed(&user);
    ASSERT_EQ(d.doModal(), IDOK);
    EXPECT_EQ(d.getFileListboxIndex(), r.index)
        << r.file << ": no type matches, so the empty description";
  }
  // Turns the crash report into an exception, so that reading a path after a Cancel can be tested
  // without ending the process.
  ScopedThrowingCrashHandler crashes;
  ScopedAnswerSource nobody(nullptr);
  EXPECT_EQ(d.doModal(), IDCANCEL);
  EXPECT_THROW(d.getPathName(), DbgCrashException) << "nothing to read after a Cancel";
}

TEST_F(CommonDialogs, SaveAsIntoAFolderThatDoesNotExistIsRefusedAndStaysOpen) {
  ScriptedAnswerSource user;
  // The first path is answered by a refusal box, which takes the pushed OK. The second path then
  // goes to the chooser that is still open.
  user.value(in("missing", "x.zmo")).push(IDOK);
  user.value(in("a", "new.zmo"));
  ScopedAnswerSource installed(&user);
  AFileDialog d(0, AString(L"zmo"), AString(), 0, AString(L"Projects (*.zmo)|*.zmo||"), nullptr,
                false);
  ASSERT_EQ(d.doModal(), IDOK);
  EXPECT_EQ(d.getPathName(), in("a", "new.zmo"));
  // Chooser, refusal, chooser again: the refusal is the middle question.
  ASSERT_EQ(user.questions().size(), 3u);
  EXPECT_EQ(user.questions()[1].id, 38581u);
}

TEST_F(CommonDialogs, ColoursAndFoldersReplayAndABadColourStopsThePlayback) {
  std::vector<COLORREF> colors;
  std::vector<AString> folders;
  // One command opens both choosers, so a single replay has to supply the colour and the folder in
  // the right order.
  unsigned pick = m_kit.command([&] {
    QelColorDlg c(0x123456, 0, nullptr);
    if (c.doModal() == IDOK) colors.push_back(c.getColor());
    ADirSelectDlg f(true, AString(), AString(L"/"), nullptr, 0);
    if (f.doModal() == IDOK) folders.push_back(f.getPath());
  });
  ScriptedAnswerSource user;
  user.value(AString(L"255, 255, 255")).value(in("b", ""));
  const std::string journal = DialogJournalKit::record(user, [&] { DialogJournalKit::give(pick); });
  EXPECT_NE(journal.find("\"255, 255, 255\""), std::string::npos) << journal;
  JournalPlaybackResult r = DialogJournalKit::replay(journal);
  EXPECT_TRUE(r.finished) << r.message.astr();
  EXPECT_EQ(colors, (std::vector<COLORREF>{0x00FFFFFF, 0x00FFFFFF}));
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[1], folders[0]);

  std::string bad = journal;
  // The text "255, 255, 255" is 13 characters long, and only its first occurrence is spoiled.
  bad.replace(bad.find("255, 255, 255"), 13, "255, x");
  r = DialogJournalKit::replay(bad);
  EXPECT_TRUE(r.outOfSequence);
  EXPECT_NE(r.message.astr().find("the colour \"255, x\""), std::string::npos) << r.message.astr();
  // The 7 is a marker: a failed parse must leave the output untouched. The texts have too few
  // parts, a part above 255, a negative part and separators without spaces.
  COLORREF c = 7;
  for (const wchar_t* text : {L"1, 2", L"1, 2, 256", L"-1, 2, 3", L"1,2,3"})
    EXPECT_FALSE(JournalDataColorDialog::parseColor(AString(text), &c)) << AString(text).astr();
  EXPECT_EQ(c, 7u);
}

TEST_F(CommonDialogs, AddScaleRefusesWhatIsNoScale) {
  struct Row {
    const wchar_t* typed;
    int result;
    int denominator;
  };
  // A refused number is still stored before its range is checked, so 1000001 stays in
  // m_denominator after the Cancel.
  for (Row r :
       {Row{L"0", IDCANCEL, 0}, Row{L"1000001", IDCANCEL, 1000001}, Row{L"250", IDOK, 250}}) {
    ScriptedAnswerSource user;
    user.type(AddScaleMetricDlg::kScaleEdit, r.typed).push(IDOK);
    // For the accepted row the dialog closes at the first OK, and these two answers are left over.
    user.push(IDOK); // the refusal
    user.push(IDCANCEL);
    ScopedAnswerSource installed(&user);
    AddScaleMetricDlg d(nullptr);
    EXPECT_EQ(d.doModal(), r.result) << AString(r.typed).astr();
    EXPECT_EQ(d.m_denominator, r.denominator);
  }
  AUnits feet(UT_Imperial);
  // A quarter inch to the foot is 12 / 0.25 = 48.
  for (Row r : {Row{L"1/4\"", IDOK, 48}, Row{L"0\"", IDCANCEL, 48}, Row{L"wide", IDCANCEL, 48}}) {
    ScriptedAnswerSource user;
    user.type(AddScaleImperialDlg::kScaleEdit, r.typed).push(IDOK);
    user.push(IDOK);
    user.push(IDCANCEL);
    ScopedAnswerSource installed(&user);
    AddScaleImperialDlg d(&feet, nullptr);
    // Starting from 96 shows that an accepted entry really sets 48 and does not just keep a
    // default.
    d.m_denominator = 96;
    EXPECT_EQ(d.doModal(), r.result) << AString(r.typed).astr();
    if (r.result == IDOK) {
      EXPECT_EQ(d.m_denominator, r.denominator);
    } else {
      EXPECT_EQ(user.questions()[1].id, 10197u) << "Please enter a length";
    }
  }
}

} // namespace
