// A journal played as a training lesson: before each event acts, the emulator is shown what
// the event uses (the command's menu item, the control), while the run ends as a plain
// replay does; a plain replay shows nothing.

#include "DialogJournalKit.h"

#include "dialogs/ADialog.h"
#include "dialogs/DialogTemplate.h"
#include "frame/Controls.h"
#include "tarnel/UIEmulator.h"

#include <gtest/gtest.h>

namespace {

constexpr unsigned kTemplate = 60125;
// The emulator's strings carry these ids, so the replay tests expect "edit 1000" for kName and
// "radio button 1003" for kImperial; renumbering a control means changing those strings too.
constexpr int kName = 1000, kVisible = 1001, kMetric = 1002, kImperial = 1003, kLevels = 1004;

// The lambda runs while static variables are initialized, so the template is registered before a
// test builds a LessonDialog; the bool only gives the call a place to run.
const bool templateRegistered = [] {
  using K = DialogControlTemplate;
  // WS_GROUP starts a new group of controls. Imperial goes without it to share Metric's group, and
  // the flag on the list ends that group.
  registerDialogTemplate(DialogTemplate{kTemplate,
                                        {
                                            {kName, K::Edit, L""},
                                            {kVisible, K::CheckBox, L"&Visible", WS_GROUP},
                                            {kMetric, K::RadioButton, L"&Metric", WS_GROUP},
                                            {kImperial, K::RadioButton, L"&Imperial"},
                                            {kLevels, K::ListBox, L"", WS_GROUP},
                                            {IDOK, K::Button, L"OK", WS_GROUP},
                                            {IDCANCEL, K::Button, L"Cancel"},
                                        }});
  return true;
}();

// The defaults mark a run that never reached OnOK. An empty list selection reads as -1, so level
// starts at -2 to stay distinct from it.
struct Outcome {
  AString name;
  int visible = -1, imperial = -1, level = -2;
  bool operator==(const Outcome&) const = default;
};

class LessonDialog : public ADialog {
public:
  explicit LessonDialog(Outcome* out) : ADialog(kTemplate, nullptr), m_pOut(out) {}
  // The list has to be filled here on every run, replays included, because the recorded selection
  // of "Level 2" needs that string to be present.
  bool OnInitDialog() override {
    for (const wchar_t* t : {L"Level 1", L"Level 2"})
      static_cast<CListBox*>(getControl(kLevels))->AddString(t);
    static_cast<CButton*>(getControl(kMetric))->SetCheck(1);
    return ADialog::OnInitDialog();
  }
  // The controls are read before the base class handles OK. A dialog closed in another way leaves
  // the Outcome at its defaults.
  void OnOK() override {
    m_pOut->name = getControlText(kName);
    m_pOut->visible = static_cast<CButton*>(getControl(kVisible))->GetCheck();
    m_pOut->imperial = static_cast<CButton*>(getControl(kImperial))->GetCheck();
    m_pOut->level = static_cast<CListBox*>(getControl(kLevels))->GetCurSel();
    ADialog::OnOK();
  }
  // Not owned: it points at the command's local Outcome, which is declared before the dialog and
  // so outlives it.
  Outcome* m_pOut;
};

class TrainingLesson : public ::testing::Test {
protected:
  // Each run of the command appends one Outcome, whether or not OK was pressed, so indexes in
  // m_runs follow the order of recording and replays. The emulator instance is shared between
  // tests, hence the clearing here and in the destructor.
  TrainingLesson() {
    m_open = m_kit.command([this] {
      Outcome out;
      LessonDialog d(&out);
      d.doModal();
      m_runs.push_back(out);
    });
    emulator().clear();
  }
  ~TrainingLesson() override { emulator().clear(); }
  static UIEmulator& emulator() { return *UIEmulator::getInstance(33366); }
  // Playing the script runs the command once, so a test that calls this already has m_runs[0], the
  // user's own result, to compare replays against.
  std::string recordRun() {
    ScriptedAnswerSource user;
    user.type(kName, L"Wall")
        .check(kVisible, 1)
        .click(kImperial)
        .select(kLevels, L"Level 2")
        .push(IDOK);
    return DialogJournalKit::record(user, [&] { DialogJournalKit::give(m_open); });
  }
  /// Replays with nobody answering, as a lesson (mode 1) or plainly (0).
  JournalPlaybackResult replay(const std::string& text, int mode) {
    // With a null source installed, the dialog's input during a replay can come only from the
    // journal text.
    ScopedAnswerSource nobody(nullptr);
    ScopedJournalMgr journal;
    journal.mgr().setPlaybackMode(mode);
    return journal.playText(text);
  }
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    for (const AString& a : emulator().animated()) out.push_back(a.astr());
    return out;
  }

  DialogJournalKit m_kit;
  unsigned m_open = 0;
  std::vector<Outcome> m_runs;
};

TEST_F(TrainingLesson, EachEventShowsWhatItUsesBeforeItActs) {
  const std::string journal = recordRun();
  ASSERT_EQ(m_runs.size(), 1u);

  // The emulator was last cleared in the constructor, so the empty list below covers the recording
  // as well as the plain replay.
  JournalPlaybackResult plain = replay(journal, 0);
  EXPECT_TRUE(plain.finished) << plain.message.astr();
  EXPECT_TRUE(shown().empty()) << "a plain replay shows nothing";

  JournalPlaybackResult lesson = replay(journal, 1);
  EXPECT_TRUE(lesson.finished) << lesson.message.astr() << "\n" << journal;
  const std::string open = "menu " + std::to_string(m_open);
  // The command comes first, then the five scripted actions in order; "button 1" is IDOK, whose
  // value is 1.
  EXPECT_EQ(shown(),
            (std::vector<std::string>{open, "edit 1000 \"Wall\"", "check box 1001",
                                      "radio button 1003", "list 1004 \"Level 2\"", "button 1"}));
  ASSERT_EQ(m_runs.size(), 3u);
  EXPECT_EQ(m_runs[2], m_runs[0]) << "the lesson ends where the user's run did";
  EXPECT_EQ(m_runs[1], m_runs[0]);
}

TEST_F(TrainingLesson, TheCommandsOriginSaysHowItIsShown) {
  const std::string journal = recordRun();
  // The lesson names the origin inside the command's scope, before its dialog's events.
  const size_t command = journal.find("QelJrn.Command ");
  ASSERT_NE(command, std::string::npos) << journal;
  // One past the newline, so the inserted text becomes the line directly after the command's own.
  const size_t lineEnd = journal.find('\n', command) + 1;
  const std::string open = std::to_string(m_open);
  struct {
    const char* origin;
    std::string first;
  } cases[] = {
      {"MenuBar", "menu " + open},
      {"ShortCut", "context menu " + open},
      {"ToolBar", "edit 1000 \"Wall\""}, // a toolbar button is not shown
      {"Nonsense", "edit 1000 \"Wall\""},
  };
  for (const auto& c : cases) {
    std::string lesson = journal;
    lesson.insert(lineEnd,
                  std::string("    QelJrn.Data \"CommandOrigin\" , \"") + c.origin + "\"\r\n");
    // The plain replay at the end of the previous pass and the earlier lesson must not count,
    // since shown()[0] has to be this case's first item.
    emulator().clear();
    JournalPlaybackResult r = replay(lesson, 1);
    EXPECT_TRUE(r.finished) << c.origin << ": " << r.message.astr() << "\n" << lesson;
    ASSERT_FALSE(shown().empty()) << c.origin;
    // When the origin shows no menu, the first item is the dialog's first event, the typing of
    // "Wall".
    EXPECT_EQ(shown()[0], c.first) << c.origin;
    // A plain replay passes over the lesson's value.
    EXPECT_TRUE(replay(lesson, 0).finished) << c.origin;
  }
}

} // namespace
