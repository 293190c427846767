// The Light Management dialog over a document's point lights and a lighting fixture: the
// ambient percentage, the switches, and the transaction the first change opens.

#include "dialogs/LightMgrDialog.h"
#include "frame/CmdTarget.h"
#include "frame/Controls.h"
#include "model/ADocument.h"
#include "model/AppInfo.h"
#include "model/ControlledDocAccess.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/LightElement.h"
#include "views/LightMgr.h"

#include <gtest/gtest.h>

/// A fixture type: only its name is read.
class FixtureType : public Element {
  DECLARE_SERIAL(FixtureType)
public:
  FixtureType() = default;
  explicit FixtureType(const ControlledDocAccess& access) : Element(access) {}
  void move(const double* const, Arr<Atom>*) override {}
  // Writes into the caller's string and returns that same string. The dialog shows this name in
  // brackets after the fixture's label.
  const AString& getName(AString* name) const override { return *name = AString(L"Downlight"); }
};
IMPLEMENT_SERIAL(FixtureType, Element)
ADDTable FixtureType::describe() { return ADDTable(1); }

/// A lighting fixture instance: its label and on switch are parameters. It joins the
/// category once it is in the document (its addition would ask a building module).
class FakeFixture : public Element {
  DECLARE_SERIAL(FakeFixture)
public:
  FakeFixture() = default;
  explicit FakeFixture(const ControlledDocAccess& access) : Element(access) {}
  void move(const double* const, Arr<Atom>*) override {}
  ElementId getCategoryId() const override { return ElementId(m_category); }
  ElementId getSymbolId() const override { return m_type; }
  Err getParamAString(ElementId id, AString* value) override {
    // Serves a single parameter id. Any other id fails, and so does this one when a test has made
    // the label unreadable.
    if (id.asInt() != -1001203 || !m_labelReadable) return ErrFailure;
    *value = m_label;
    return ErrSuccess;
  }
  Err getParamInt(ElementId id, int* value) override {
    if (id.asInt() != -1010502 || !m_onReadable) return ErrFailure;
    *value = m_on;
    return ErrSuccess;
  }
  // Does not look at m_onReadable: a switch that cannot be read can still be set.
  Err setParamInt(ElementId id, int value) override {
    if (id.asInt() != -1010502) return ErrFailure;
    // Comes before the assignment, so that the open transaction meets the element with its old
    // value.
    preTouchElement();
    m_on = value;
    return ErrSuccess;
  }
  int m_category = -2000011;
  ElementId m_type;
  AString m_label;
  bool m_labelReadable = true;
  bool m_onReadable = true;
  int m_on = 1;
};
IMPLEMENT_SERIAL(FakeFixture, Element)
ADDTable FakeFixture::describe() { return ADDTable(1); }

namespace {

class LightManagement : public ::testing::Test {
protected:
  LightManagement() {
    m_shell.OnNewDocument(UT_Metric);
    m_doc = m_shell.getADocument();
    m_doc->beginUndoTransaction(33041, ElementId(), false);
    const double a[3] = {0, 3, 0}, b[3] = {2, 3, 0};
    m_first = createLightElement(m_doc, a);
    m_second = createLightElement(m_doc, b);
    // One light is off, so the list has both states to show: 1, 0, 1 with the fixture last.
    m_second->setOn(false);
    auto* type = new FixtureType(ControlledDocAccess(m_doc));
    m_doc->addElement(type);
    m_fixture = new FakeFixture(ControlledDocAccess(m_doc));
    m_doc->addElement(m_fixture);
    m_fixture->m_category = -2001120;
    m_fixture->m_type = type->id();
    // The fixture is made known to the light manager by id here; the two point lights need no such
    // call.
    lights()->addLight(m_fixture->id());
    // 25.7 percent tells cutting off from rounding: the dialog must show 25, not 26.
    lights()->setAmbientLight(0.257);
    m_doc->regenerate();
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
    // Taken after the setup's own transaction, so tests count only the steps the dialog adds.
    m_steps = undoCount();
  }
  LightMgr* lights() const { return getAppInfoAs<LightMgr>(m_doc, AIT_LightMgr); }
  int undoCount() const { return m_doc->getUndoMgr()->getNumUndoItems(); }

  /// Runs the dialog as the Lighting command does.
  void run(ScriptedAnswerSource& user) {
    ScopedAnswerSource installed(&user);
    // Goes through command dispatch and not straight to the dialog, so the undo step carries the
    // command's number, 33197.
    m_shell.OnCmdMsg(33197, CN_COMMAND, nullptr);
  }

  MFCDoc m_shell;
  ADocument* m_doc = nullptr;
  LightElement* m_first = nullptr;
  LightElement* m_second = nullptr;
  FakeFixture* m_fixture = nullptr;
  int m_steps = 0;
};

TEST_F(LightManagement, ListsEachLightWithItsSwitchAndShowsTheLevelAsAWholePercentage) {
  std::vector<AString> labels;
  std::vector<int> checks;
  AString level;
  // Starts true, so the check below also fails if the question was never asked.
  bool okOffered = true;
  ScriptedAnswerSource user;
  user.m_onQuestion = [&](const DialogQuestion& q) {
    auto* d = static_cast<const LightMgrDialog*>(q.dialog);
    auto* list = static_cast<CCheckListBox*>(d->getControl(LightMgrDialog::kLights));
    for (int i = 0; i < list->GetCount(); ++i) {
      labels.push_back(list->GetText(i));
      checks.push_back(list->GetCheck(i));
    }
    level = d->getControlText(LightMgrDialog::kAmbient);
    okOffered = d->isControlOffered(IDOK) || d->isControlOffered(LightMgrDialog::kApply);
  };
  user.push(IDCANCEL);
  m_fixture->m_label = L"Hall";
  run(user);
  ASSERT_EQ(labels.size(), 3u);
  AString firstName, secondName;
  m_first->getName(&firstName);
  m_second->getName(&secondName);
  EXPECT_EQ(labels[0], firstName);
  EXPECT_EQ(labels[1], secondName);
  EXPECT_EQ(labels[2], AString(L"Hall (Downlight)"));
  EXPECT_EQ(checks, (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(level, AString(L"25"));
  EXPECT_FALSE(okOffered) << "nothing changed yet: only Cancel";
  EXPECT_EQ(undoCount(), m_steps);

  // Labels of a fixture that cannot be read; an unreadable switch shows as on.
  struct Row {
    bool labelReadable;
    const wchar_t* label;
    const wchar_t* shown;
  };
  // The stored switch is 0 and cannot be read, so the 1 expected below cannot have come from the
  // fixture.
  m_fixture->m_onReadable = false;
  m_fixture->m_on = 0;
  // An empty label that can be read is kept, leaving a blank before the bracket. Only a label that
  // cannot be read is replaced by "light".
  for (Row r : {Row{true, L"", L" (Downlight)"}, Row{false, L"Hall", L"light (Downlight)"}}) {
    m_fixture->m_labelReadable = r.labelReadable;
    m_fixture->m_label = r.label;
    labels.clear();
    checks.clear();
    ScriptedAnswerSource again;
    // The callback still refers to the vectors outside the loop, which is why they are cleared
    // before each run.
    again.m_onQuestion = user.m_onQuestion;
    again.push(IDCANCEL);
    run(again);
    EXPECT_EQ(labels.at(2), AString(r.shown));
    EXPECT_EQ(checks.at(2), 1);
  }
}

TEST_F(LightManagement, TheLevelKeepsItsPercentThroughOkAndApplyUsesTheLastExchangedLevel) {
  // In floating point 0.29 times 100 is just under 29, so plain cutting off would give 28, while
  // rounding would turn 0.257 into 26. The expected values rule out both.
  for (auto [level, percent] : {std::pair{0.29, 29}, {0.257, 25}, {0.2, 20}, {1.0, 100}, {0.0, 0}})
    EXPECT_EQ(LightMgrDialog::percentOf(level), percent) << level;
  AString firstName;
  m_first->getName(&firstName);
  ScriptedAnswerSource user;
  // The steps are played in this order: type, uncheck, Apply, Cancel. The typed 60 has not been
  // exchanged when Apply is clicked, so only the switch changes.
  user.type(LightMgrDialog::kAmbient, L"60").checkItem(LightMgrDialog::kLights, firstName, 0);
  user.click(LightMgrDialog::kApply).push(IDCANCEL);
  run(user);
  EXPECT_DOUBLE_EQ(lights()->getAmbientLight(), 0.257)
      << "Apply applies the level as last exchanged";
  EXPECT_FALSE(m_first->getOn()) << "the applied switch stays after Cancel";
  // Apply commits one step, and the Cancel after it neither takes that step back nor adds another.
  EXPECT_EQ(undoCount(), m_steps + 1);
  // Index 0 is the newest step; the setup's own step has the number 33041.
  EXPECT_EQ(m_doc->getUndoMgr()->getUndoTransactionNameId(0), 33197);

  // OK stores 0.257's percentage as 0.25: one more step.
  ScriptedAnswerSource ok;
  // The typed 25 is what the box shows already, but OK reads it back as 0.25, which differs from
  // the stored 0.257 and so counts as a change.
  ok.type(LightMgrDialog::kAmbient, L"25").push(IDOK);
  run(ok);
  EXPECT_DOUBLE_EQ(lights()->getAmbientLight(), 0.25);
  EXPECT_EQ(undoCount(), m_steps + 2);
  EXPECT_FALSE(m_doc->getUndoMgr()->isInATransaction());
}

TEST_F(LightManagement, ARefusedLevelKeepsTheDialogOpenAndAppliesNothing) {
  ScriptedAnswerSource user;
  // The answers are used in order: OK on the dialog with 140, OK on the range message, then Cancel
  // on the dialog that is still open. That makes three questions.
  user.type(LightMgrDialog::kAmbient, L"140").push(IDOK);
  user.push(IDOK); // the range message
  size_t asked = 0;
  bool inTransactionWhileAsked = false;
  user.m_onQuestion = [&](const DialogQuestion& q) {
    // The third question is the dialog asking again. The state has to be taken inside the
    // callback, since the Cancel that follows closes the transaction.
    if (++asked == 3) inTransactionWhileAsked = m_doc->getUndoMgr()->isInATransaction();
    (void)q;
  };
  user.push(IDCANCEL);
  run(user);
  ASSERT_EQ(user.questions().size(), 3u);
  EXPECT_EQ(user.questions()[1].kind, DialogQuestion::MessageBox);
  EXPECT_TRUE(inTransactionWhileAsked) << "the edit is still open after the refusal";
  EXPECT_DOUBLE_EQ(lights()->getAmbientLight(), 0.257);
  EXPECT_EQ(undoCount(), m_steps) << "nothing was committed behind the error";
  EXPECT_FALSE(m_doc->getUndoMgr()->isInATransaction()) << "Cancel took back what was open";
}

TEST_F(LightManagement, TheLightingMenuItemIsAlwaysGrey) {
  CCmdUI ui(33197);
  // The item is handled but left disabled. The command itself still runs when it is sent directly,
  // as run does.
  ASSERT_TRUE(m_shell.OnCmdMsg(33197, CN_UPDATE_COMMAND_UI, &ui));
  EXPECT_FALSE(ui.m_bEnabled) << "a model with lights does not enable it";
}

TEST_F(LightManagement, TheFixturesSwitchIsItsParameter) {
  ScriptedAnswerSource user;
  // The fixture's label is empty here, so its entry in the list begins with a blank.
  user.checkItem(LightMgrDialog::kLights, L" (Downlight)", 0).push(IDOK);
  run(user);
  // The dialog writes through setParamInt, so the change lands in the fixture itself and makes one
  // undo step.
  EXPECT_EQ(m_fixture->m_on, 0);
  EXPECT_EQ(undoCount(), m_steps + 1);
}

} // namespace
