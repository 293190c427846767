// The small dialogs as a user answers them: the file-size bounds, the debug modes that only
// OK changes, the don't-show-again box and the text editor.

#include "dialogs/SmallDialogs.h"
#include "frame/Controls.h"
#include "support/JournalTestKit.h"
#include "tarnel/AutoName.h"
#include "tarnel/DebugModeTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(SmallDialogs, TheFileSizeCheckHoldsStrictlyInsideItsBounds) {
  const fs::path folder(AutoName::startDirectory().wstr());
  const std::string name = "zolmo-size-check-" + std::to_string(::getpid()) + ".bin";
  struct Row {
    int bytes;
    bool holds;
  };
  for (Row r : {Row{100, false}, Row{101, true}, Row{199, true}, Row{200, false}, Row{-1, false}}) {
    std::error_code ec;
    fs::remove(folder / name, ec);
    if (r.bytes >= 0) std::ofstream(folder / name, std::ios::binary) << std::string(static_cast<size_t>(r.bytes), 'x');
    ScriptedAnswerSource user;
    user.type(CheckFileSizeDlg::kFileName, AString(name)).type(CheckFileSizeDlg::kMinimum, L"100");
    user.type(CheckFileSizeDlg::kMaximum, L"200").push(IDOK);
    ScopedAnswerSource installed(&user);
    ScopedJournalMgr journal;
    journal.startRecording();
    CheckFileSizeDlg d(nullptr);
    EXPECT_EQ(d.doModal(), IDOK) << "the program goes on either way";
    EXPECT_EQ(d.lastCheckHeld(), r.holds) << r.bytes << " bytes";
    const std::string recorded = journal.stopRecording();
    EXPECT_EQ(recorded.find("Assertion failed") != std::string::npos, !r.holds) << recorded;
    fs::remove(folder / name, ec);
  }
}

TEST(SmallDialogs, DebugModesChangeOnlyOnOk) {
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
  user.checkItem(DebugModeDlg::kModes, name, 0).checkItem(DebugModeDlg::kModes, DebugModeTable::getModeName(11), 1);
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
  user.m_onQuestion = [&](const DialogQuestion& q) {
    auto* d = static_cast<const DontShowAgainDlg*>(q.dialog);
    message = d->getControlText(DontShowAgainDlg::kMessage);
    label = d->getControlText(DontShowAgainDlg::kCheck);
  };
  user.check(DontShowAgainDlg::kCheck, 1).push(IDOK);
  ScopedAnswerSource installed(&user);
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
  e.m_text = AString(L"Level 1");
  EXPECT_EQ(e.doModal(), IDOK);
  EXPECT_EQ(e.m_text, AString(L"Level 2"));
}

} // namespace
