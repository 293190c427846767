// The change confirmation: the references it highlights in each graphic window while the
// question is up, the answer, and the alarm highlighting each window had before, which
// it gets back.

#include "CanvasFixture.h"

#include "canvas/CanvasBase.h"
#include "canvas/CanvasMessage.h"
#include "canvas/ChangeConfirmation.h"
#include "canvas/Selection.h"
#include "regen/GeomRef.h"

#include <functional>
#include <stdexcept>

namespace {

/// A window that is no graphic view (a schedule, the browser).
class PlainWindow : public CView {
public:
  // Creates a bare CanvasBase instead of a Canvas, so the document lists a window that has no
  // alarm highlighting to set or give back.
  explicit PlainWindow(MFCDoc* doc) : CView(doc) {
    createCanvas(Owner<CanvasBase>(new CanvasBase(doc->getADocument(), this)));
  }
};

// One call of the message box. The text is copied, so it can be checked after the message is gone.
struct Question {
  unsigned id;
  std::wstring text;
  unsigned style;
};
// The message box hook is a free function with no state of its own, so its record and its scripted
// answer are globals, reset for each test.
std::vector<Question> g_questions;
std::function<int()> g_onQuestion;

// Records the question before running the callback, so it is counted even if the callback throws.
// Without a callback the answer is 7, which makes proceedWithChangeDialog return false.
int answerQuestion(const CanvasMessage& message, unsigned style, unsigned) {
  g_questions.push_back({message.m_messageId, message.getText().wstr(), style});
  return g_onQuestion ? g_onQuestion() : 7;
}

/// What an alarm selection holds: "whole N" or "part N" for each pick, in order.
std::vector<std::string> describe(const Selection* selection) {
  // No selection and an empty selection both give an empty list. Tests that must tell them apart
  // compare the pointer with null.
  std::vector<std::string> out;
  if (!selection) return out;
  for (const Pick* pick : selection->getPicksArr())
    out.push_back((pick->isWholeElement() ? "whole " : "part ") +
                  std::to_string(pick->getElementId().asInt()));
  return out;
}

class ChangeConfirmationTest : public CanvasFixture {
protected:
  ChangeConfirmationTest() {
    g_questions.clear();
    g_onQuestion = nullptr;
    CanvasMessage::setMessageBox(&answerQuestion);
    // A second graphic window on a second view, and one window that draws nothing.
    m_doc->beginUndoTransaction(33041, ElementId(), false);
    auto* second = new FixtureView(m_doc);
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
    m_doc->setDBViewIdForNextWindow(second->id());
    m_second = static_cast<MFCView*>(m_shell.addView(Owner<CView>(new MFCView(&m_shell))));
    // The second window used up its reservation, so the plain window needs one of its own.
    m_doc->setDBViewIdForNextWindow(m_view->id());
    m_shell.addView(Owner<CView>(new PlainWindow(&m_shell)));
    m_a = addMovable(m_doc, 0, 0);
    m_b = addMovable(m_doc, 1, 0);
  }
  ~ChangeConfirmationTest() override {
    // The callback may hold references to locals of a test that has ended, so neither it nor the
    // hook may stay installed.
    CanvasMessage::setMessageBox(nullptr);
    g_onQuestion = nullptr;
  }
  std::string id(const Element* e) const { return std::to_string(e->id().asInt()); }

  // Owned by the shell, so it dangles once a test removes that window.
  MFCView* m_second = nullptr;
  MovableElem* m_a = nullptr;
  MovableElem* m_b = nullptr;
};

} // namespace

TEST_F(ChangeConfirmationTest, HighlightsTheReferencesWhileAskingAndGivesBackEachWindowsAlarms) {
  Canvas* first = m_canvas;
  Canvas* second = m_second->getCanvas();
  Arr<GeomRef> refs{GeomRef(m_a->id(), 3, GeomRef::NoPoint),
                    // A reference into a symbol makes no pick: the whole element shows.
                    GeomRef(m_b->id(), 2, true, GeomRef::NoPoint),
                    // The element is gone: nothing shows for it.
                    GeomRef(ElementId(987654), 1, GeomRef::NoPoint)};
  // The picks follow the order of the references, and the missing element leaves no gap.
  const std::vector<std::string> shown = {"part " + id(m_a), "whole " + id(m_b)};
  // 6 is yes and 7 is no. The highlighting has to be given back after either answer.
  for (int answer : {6, 7}) {
    // The first window shows the warning dialog's alarms; the second none.
    auto* warningAlarm = new Selection;
    warningAlarm->addSelected(m_b->id(), first->getDBViewId());
    first->setAlarmHiliting(warningAlarm);
    g_questions.clear();
    std::vector<std::string> duringFirst, duringSecond;
    // Runs while the question is up. It copies the picks out as text, because the highlighting is
    // replaced again before the checks below.
    g_onQuestion = [&] {
      duringFirst = describe(first->getAlarmHiliting());
      duringSecond = describe(second->getAlarmHiliting());
      return answer;
    };
    // Setup may already have updated the views, so only the difference is checked.
    int updates = m_shell.getUpdateAllViewsCount();
    EXPECT_EQ(proceedWithChangeDialog(m_doc, AString("Break the references?"), refs), answer == 6);
    EXPECT_EQ(duringFirst, shown) << answer;
    EXPECT_EQ(duringSecond, shown) << answer;
    ASSERT_EQ(g_questions.size(), 1u);
    EXPECT_EQ(g_questions[0].id, 38626u);
    EXPECT_EQ(g_questions[0].text, L"Break the references?");
    // 36 is 4 for the Yes and No buttons plus 32 for the question icon.
    EXPECT_EQ(g_questions[0].style, 36u) << "Yes and No with the question mark";
    // Compares pointers: the very same selection must return, so it has to be kept alive during
    // the question and not rebuilt.
    EXPECT_EQ(first->getAlarmHiliting(), warningAlarm)
        << answer << ": the warning's alarms are back";
    EXPECT_EQ(second->getAlarmHiliting(), nullptr) << answer;
    // Two updates in all with three windows open, so the count does not grow with the number of
    // windows.
    EXPECT_EQ(m_shell.getUpdateAllViewsCount() - updates, 2) << answer;
    first->setAlarmHiliting(nullptr);
  }
}

TEST_F(ChangeConfirmationTest, WithNothingToHighlightTheQuestionIsStillAsked) {
  // Starts non-empty, so an empty list afterwards proves that the callback ran and saw no picks.
  std::vector<std::string> during = {"unset"};
  g_onQuestion = [&] {
    during = describe(m_canvas->getAlarmHiliting());
    return 6;
  };
  EXPECT_TRUE(proceedWithChangeDialog(
      m_doc, AString("Go on?"), Arr<GeomRef>{GeomRef(ElementId(987654), 1, GeomRef::NoPoint)}));
  EXPECT_EQ(g_questions.size(), 1u);
  EXPECT_TRUE(during.empty());
  EXPECT_EQ(m_canvas->getAlarmHiliting(), nullptr);
}

// The exception must reach the caller, and the alarms must be given back on that path as well as
// on a normal return.
TEST_F(ChangeConfirmationTest, TheAlarmsComeBackWhenTheQuestionFails) {
  auto* warningAlarm = new Selection;
  warningAlarm->addSelected(m_a->id(), m_canvas->getDBViewId());
  m_canvas->setAlarmHiliting(warningAlarm);
  g_onQuestion = []() -> int { throw std::runtime_error("the box broke"); };
  Arr<GeomRef> refs{GeomRef(m_b->id(), 1, GeomRef::NoPoint)};
  EXPECT_THROW(proceedWithChangeDialog(m_doc, AString("Go on?"), refs), std::runtime_error);
  EXPECT_EQ(m_canvas->getAlarmHiliting(), warningAlarm);
  EXPECT_EQ(m_second->getCanvas()->getAlarmHiliting(), nullptr);
  m_canvas->setAlarmHiliting(nullptr);
}

TEST_F(ChangeConfirmationTest, AWindowClosedDuringTheQuestionIsLeftAlone) {
  g_onQuestion = [&] {
    // The second canvas goes away after its highlighting was set, so giving back must not rely on
    // canvas pointers kept from before the question.
    m_shell.removeView(m_second);
    return 6;
  };
  Arr<GeomRef> refs{GeomRef(m_a->id(), 1, GeomRef::NoPoint)};
  EXPECT_TRUE(proceedWithChangeDialog(m_doc, AString("Go on?"), refs));
  EXPECT_EQ(m_canvas->getAlarmHiliting(), nullptr);
}

TEST_F(ChangeConfirmationTest, WithoutDialogsNobodyAnswersYes) {
  // Removes the hook that the fixture installed. With no box to show, the result is no, and the
  // highlighting is still taken away.
  CanvasMessage::setMessageBox(nullptr);
  Arr<GeomRef> refs{GeomRef(m_a->id(), 1, GeomRef::NoPoint)};
  EXPECT_FALSE(proceedWithChangeDialog(m_doc, AString("Go on?"), refs));
  EXPECT_EQ(m_canvas->getAlarmHiliting(), nullptr);
}
