// The small dialogs as a user answers them: the file-size bounds, the debug modes that only
// OK changes, the don't-show-again box and the text editor.

#include "dialogs/SmallDialogs.h"
#include "frame/Controls.h"
#include "model/ADocument.h"
#include "shell/document/MFCDoc.h"
#include "support/JournalTestKit.h"
#include "tarnel/AutoName.h"
#include "tarnel/DebugModeTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The check reads its file from the start folder; the test gives it a fresh one of its own, so
// it holds whatever folder earlier tests of the program left behind.
class StartFolder {
public:
  // mkdtemp writes the real name over the X's, so the pattern has to be a writable array. If it
  // fails, m_dir stays empty, which the test checks through path().
  StartFolder() : m_saved(AutoName::startDirectory()) {
    char pattern[] = "/tmp/zolmo-size-check-XXXXXX";
    if (::mkdtemp(pattern) != nullptr) m_dir = pattern;
    AutoName::setStartDirectory(AString(m_dir));
  }
  // Puts the old folder back before deleting this one. The empty check skips a folder that was
  // never made, and the error_code form keeps the clean-up from throwing out of a destructor.
  ~StartFolder() {
    AutoName::setStartDirectory(m_saved);
    std::error_code ec;
    if (!m_dir.empty()) fs::remove_all(m_dir, ec);
  }
  // A copy would restore the start folder and delete the directory a second time.
  StartFolder(const StartFolder&) = delete;
  StartFolder& operator=(const StartFolder&) = delete;
  const std::string& path() const { return m_dir; }

private:
  AString m_saved;
  std::string m_dir;
};

// With bounds of 100 and 200 the check holds for 101 to 199. Each row makes its file, answers the
// dialog and compares both the dialog's verdict and the journal.
TEST(SmallDialogs, TheFileSizeCheckHoldsStrictlyInsideItsBounds) {
  StartFolder start;
  ASSERT_FALSE(start.path().empty());
  const fs::path folder(start.path());
  const std::string name = "zolmo-size-check.bin";
  struct Row {
    int bytes;
    bool holds;
  };
  // The first four rows sit on and just inside each bound; -1 stands for no file at all, which
  // does not hold either.
  for (Row r : {Row{100, false}, Row{101, true}, Row{199, true}, Row{200, false}, Row{-1, false}}) {
    std::error_code ec;
    fs::remove(folder / name, ec);
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before the dialog measures it.
    if (r.bytes >= 0)
      std::ofstream(folder / name, std::ios::binary)
          << std::string(static_cast<size_t>(r.bytes), 'x');
    ScriptedAnswerSource user;
    // Only the bare name is typed, so the file is found through the start folder.
    user.type(CheckFileSizeDlg::kFileName, AString(name)).type(CheckFileSizeDlg::kMinimum, L"100");
    user.type(CheckFileSizeDlg::kMaximum, L"200").push(IDOK);
    ScopedAnswerSource installed(&user);
    ScopedJournalMgr journal;
    journal.startRecording();
    CheckFileSizeDlg d(nullptr);
    EXPECT_EQ(d.doModal(), IDOK) << "the program goes on either way";
    EXPECT_EQ(d.lastCheckHeld(), r.holds) << r.bytes << " bytes";
    const std::string recorded = journal.stopRecording();
    // The journal mentions a failed assertion exactly when the check did not hold, hence the
    // comparison with !r.holds.
    EXPECT_EQ(recorded.find("Assertion failed") != std::string::npos, !r.holds) << recorded;
    fs::remove(folder / name, ec);
  }
}

TEST(SmallDialogs, MemoryLabelsShowTheSizeOnlyWhenThereIsOneAndTheNameAloneWithoutACount) {
  struct Row {
    // The order is count, size, total. {3, 96, 120} gives total 120, size 96 in brackets and 96 /
    // 3 = 32 after the @. A size of 0 drops the brackets, and a count of 0 drops both the count
    // and the average.
    ObjectMemoryUsageProfile::Statistics stats;
    const wchar_t* label;
  };
  for (const Row& r : {Row{{3, 96, 120}, L"    120[  96] 3 of Wall @ 32"},
                       Row{{2, 0, 40}, L"     40 2 of Wall @ 0"}, Row{{0, 0, 50}, L"     50 Wall"},
                       Row{{0, 8, 8}, L"      8[   8] Wall"}})
    EXPECT_EQ(MemoryUsageDlg::label(r.stats, AString(L"Wall")), AString(r.label));
}

TEST(SmallDialogs, TheMemoryTreeOpensItemsOnceLargestFirst) {
  MFCDoc shell;
  shell.OnNewDocument(UT_Metric);
  ADocument* doc = shell.getADocument();
  std::vector<AString> root, opened;
  int afterSecond = -1;
  ScriptedAnswerSource user;
  // Runs while the dialog is open, because the tree can be read and expanded only then.
  user.m_onQuestion = [&](const DialogQuestion& q) {
    auto* d = static_cast<const MemoryUsageDlg*>(q.dialog);
    auto* tree = static_cast<CTreeCtrl*>(d->getControl(MemoryUsageDlg::kTree));
    const std::vector<int> top = tree->GetChildren(-1);
    for (int item : top) root.push_back(tree->GetItemText(item));
    // Inside the lambda an ASSERT leaves only the lambda; opened then stays empty and the test
    // stops at the check further down.
    ASSERT_EQ(top.size(), 1u);
    tree->expandItem(top[0]);
    for (int item : tree->GetChildren(top[0])) opened.push_back(tree->GetItemText(item));
    // Children are filled in when an item is opened, so opening it again could list them twice;
    // the count taken next shows that it does not.
    tree->expandItem(top[0]);
    afterSecond = static_cast<int>(tree->GetChildren(top[0]).size());
  };
  user.push(IDOK);
  // Called on the spot, so that the dialog, the journal and the answer source are gone before the
  // results are checked.
  const std::string recorded = [&] {
    ScopedAnswerSource installed(&user);
    ScopedJournalMgr journal;
    journal.startRecording();
    MemoryUsageDlg d(doc, *doc->GetRuntimeClass());
    EXPECT_EQ(d.doModal(), IDOK);
    return journal.stopRecording();
  }();
  ASSERT_EQ(root.size(), 1u);
  EXPECT_NE(root[0].wstr().find(L" 1 of ADocument @ "), std::wstring::npos) << root[0].astr();
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(afterSecond, static_cast<int>(opened.size())) << "a second opening adds nothing";
  // Largest first: each label starts with its total.
  for (size_t i = 1; i < opened.size(); ++i)
    EXPECT_GE(std::stoi(opened[i - 1].astr()), std::stoi(opened[i].astr())) << opened[i].astr();
  EXPECT_NE(recorded.find("436"), std::string::npos) << "the dialog is journaled:\n" << recorded;
}

// Answers the dialog twice. Unchecking mode 4 has no effect on Cancel; on OK mode 4 goes off and
// mode 11 comes on.
TEST(SmallDialogs, DebugModesChangeOnlyOnOk) {
  // The table is shared by the whole program, so it is cleared before the test and again at its
  // end.
  DebugModeTable::clearAll();
  DebugModeTable::setMode(4, true);
  const AString name = DebugModeTable::getModeName(4);
  {
    ScriptedAnswerSource user;
    user.checkItem(DebugModeDlg::kModes, name, 0).push(IDCANCEL);
    ScopedAnswerSource installed(&user);
    DebugModeDlg d(nullptr);
    EXPECT_EQ(d.doModal(), IDCANCEL);
    EXPECT_TRUE(DebugModeTable::isSet(4)) << "Cancel leaves it on";
  }
  ScriptedAnswerSource user;
  user.checkItem(DebugModeDlg::kModes, name, 0)
      .checkItem(DebugModeDlg::kModes, DebugModeTable::getModeName(11), 1);
  user.push(IDOK);
  ScopedAnswerSource installed(&user);
  DebugModeDlg d(nullptr);
  EXPECT_EQ(d.doModal(), IDOK);
  EXPECT_FALSE(DebugModeTable::isSet(4));
  EXPECT_TRUE(DebugModeTable::isSet(11));
  DebugModeTable::clearAll();
}

TEST(SmallDialogs, DontShowAgainKeepsTheTemplatesTextsWhenGivenNone) {
  AString message, label;
  bool checked = false;
  ScriptedAnswerSource user;
  // Reads both texts while the dialog is open, as they belong to its controls.
  user.m_onQuestion = [&](const DialogQuestion& q) {
    auto* d = static_cast<const DontShowAgainDlg*>(q.dialog);
    message = d->getControlText(DontShowAgainDlg::kMessage);
    label = d->getControlText(DontShowAgainDlg::kCheck);
  };
  user.check(DontShowAgainDlg::kCheck, 1).push(IDOK);
  ScopedAnswerSource installed(&user);
  // No texts are passed, so those read above are the template's own.
  DontShowAgainDlg d(nullptr, false);
  EXPECT_EQ(d.doModal(), IDOK);
  checked = d.m_dontShowAgain;
  EXPECT_EQ(message, AString(L"Message"));
  EXPECT_EQ(label, AString(L"Don't show this message again"));
  EXPECT_TRUE(checked);

  ScriptedAnswerSource editor;
  editor.type(EditTextDlg::kText, L"Level 2").push(IDOK);
  ScopedAnswerSource second(&editor);
  EditTextDlg e(nullptr);
  // The text goes in and comes out by the same member: set before the run, replaced on OK.
  e.m_text = AString(L"Level 1");
  EXPECT_EQ(e.doModal(), IDOK);
  EXPECT_EQ(e.m_text, AString(L"Level 2"));
}

} // namespace
