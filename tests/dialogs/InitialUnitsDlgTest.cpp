// "Select Inital Units" as a new project without a template file asks it: the answer
// chooses the model's unit system, and a played journal gives the recorded answer.

#include "dialogs/InitialUnitsDlg.h"
#include "DialogJournalKit.h"
#include "model/ADocument.h"
#include "shell/application/MFCDocTemplate.h"
#include "tarnel/AUnits.h"
#include "undo/UndoMgrInterface.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Puts the initial units question to scripted users, first through a project template with no
// usable file, then on the dialog itself, and last through a journal. The unit system of the
// document made is the measure: IDOK gives imperial, while IDCANCEL or no answer gives metric. For
// the journal, a kit command opens the project, so recording and replay go the same way.
UnitsType unitsOf(const MFCDoc* doc) { return doc->getADocument()->getAUnits().getUnitsType(); }

TEST(InitialUnits, TheAnswerChoosesTheUnitSystemOfAProjectWithoutTemplate) {
  const struct {
    std::optional<int> answer; // none: nobody answers, as a headless run
    UnitsType units;
  } rows[] = {{IDOK, UT_Imperial}, {IDCANCEL, UT_Metric}, {std::nullopt, UT_Metric}};
  for (const auto& row : rows) {
    MFCDocTemplate projects(126, 126, false);
    // A template file that has gone asks as if none were set.
    projects.assignTemplateFileName(AString(L"/nonexistent/zolmo-gone.zte"));
    ScriptedAnswerSource user;
    // With no answer pushed the question is still asked and counted, so the check for one question
    // holds for all three rows.
    if (row.answer) user.push(*row.answer);
    ScopedAnswerSource installed(&user);
    MFCDoc* made = projects.OpenDocumentFile(AString());
    ASSERT_NE(made, nullptr) << projects.getLastError();
    ASSERT_EQ(user.questions().size(), 1u);
    EXPECT_EQ(user.questions()[0].id, InitialUnitsDlg::kTemplateId);
    EXPECT_EQ(unitsOf(made), row.units) << (row.answer ? *row.answer : 0);
    // Undo must be on by the time the document is handed back, whichever answer was given.
    EXPECT_TRUE(made->getADocument()->getUndoMgr()->isUndoEnabled());
  }
}

TEST(InitialUnits, TheDialogShowsItsQuestionAndTwoButtons) {
  AString caption, prompt;
  ScriptedAnswerSource user;
  // The texts are copied while the question is being asked, because the dialog is local to the
  // inner scope and gone when they are checked.
  user.m_onQuestion = [&](const DialogQuestion& q) {
    auto* d = static_cast<const InitialUnitsDlg*>(q.dialog);
    caption = d->GetWindowText();
    prompt = d->getControlText(InitialUnitsDlg::kPrompt);
  };
  user.push(IDCANCEL);
  {
    ScopedAnswerSource installed(&user);
    InitialUnitsDlg dialog(nullptr);
    EXPECT_EQ(dialog.doModal(), IDCANCEL);
  }
  EXPECT_EQ(caption, AString(L"Select Inital Units")) << "journals name it so, spelling and all";
  EXPECT_EQ(prompt, AString(L"Please select initial unit system for the project:"));
  ASSERT_EQ(user.questions().size(), 1u);
  const DialogQuestion& q = user.questions()[0];
  ASSERT_EQ(q.buttons.size(), 2);
  EXPECT_EQ(q.captionOf(IDOK), AString(L"&Imperial"));
  // Metric is the cancel button, so dismissing the dialog and choosing Metric give the same
  // result.
  EXPECT_EQ(q.captionOf(IDCANCEL), AString(L"&Metric"));
}

TEST(InitialUnits, AJournaledAnswerIsReplayedWithNobodyToAnswer) {
  MFCDocTemplate projects(126, 126, false);
  std::vector<UnitsType> made;
  DialogJournalKit kit;
  // The command adds an entry each time it runs, so the list ends with one from the recording and
  // one from the replay.
  const unsigned command = kit.command([&] {
    if (MFCDoc* doc = projects.OpenDocumentFile(AString())) made.push_back(unitsOf(doc));
  });
  ScriptedAnswerSource user{IDOK};
  const std::string journal =
      DialogJournalKit::record(user, [&] { DialogJournalKit::give(command); });
  // The answer spans two journal lines joined by the continuation mark, so the line break and the
  // indent are part of what must match.
  const std::string answer =
      "Select Inital Units , 365 , 365\" _\r\n             , \"&Imperial, 1 , IDOK\"";
  EXPECT_NE(journal.find(answer), std::string::npos) << journal;
  std::string again;
  // No user is passed here. An unanswered question would give metric, so the second imperial entry
  // can only come from the journal.
  JournalPlaybackResult result = DialogJournalKit::replay(journal, &again);
  EXPECT_TRUE(result.finished) << "[" << result.message.astr() << "]\n" << journal;
  EXPECT_EQ(made, (std::vector<UnitsType>{UT_Imperial, UT_Imperial})) << journal;
  EXPECT_NE(again.find(answer), std::string::npos) << "the replay records the answer it played\n"
                                                   << again;
}

} // namespace
