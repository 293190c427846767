// The canvases' message boxes, as the dialogs show them: the change confirmation's
// question and an editor's complaint about a typed value reach the answer source.

#include "canvas/CanvasMessage.h"
#include "canvas/ChangeConfirmation.h"
#include "dialogs/ADialog.h"
#include "dialogs/StdMessage.h"
#include "frame/AnswerSource.h"
#include "regen/GeomRef.h"
#include "support/ShellProject.h"

#include <gtest/gtest.h>

TEST(CanvasMessages, TheChangeConfirmationAsksYesOrNoWithTheText) {
  TestProject project = shellProject(UT_Metric);
  for (int answer : {IDYES, IDNO}) {
    ScriptedAnswerSource source{answer};
    ScopedAnswerSource installed(&source);
    EXPECT_EQ(proceedWithChangeDialog(project.doc, AString("Unjoin the walls?"), Arr<GeomRef>()),
              answer == IDYES);
    ASSERT_EQ(source.questions().size(), 1u);
    const DialogQuestion& q = source.questions()[0];
    EXPECT_EQ(q.id, 38626u);
    EXPECT_EQ(q.text.astr(), "Unjoin the walls?");
    ASSERT_EQ(q.buttons.size(), 2);
    EXPECT_EQ(q.buttons[0].id, IDYES);
    EXPECT_EQ(q.buttons[1].id, IDNO);
  }
}

TEST(CanvasMessages, AnEditorsComplaintShowsItsText) {
  ScriptedAnswerSource source{IDOK};
  ScopedAnswerSource installed(&source);
  EXPECT_EQ(CanvasMessage(10963).messageBox(MB_OK, 0), IDOK);
  ASSERT_EQ(source.questions().size(), 1u);
  EXPECT_EQ(source.questions()[0].text.astr(), "Please enter a non negative value.");
}
