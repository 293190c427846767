// Property sheets and pages driven as a user would: opening records no page event, later
// tab clicks do, pages' controls are journaled as Page windows, a long title replays, and
// the wizard's buttons.

#include "DialogJournalKit.h"

#include "dialogs/APropertySheet.h"
#include "dialogs/DialogTemplate.h"
#include "dialogs/JournalControls.h"
#include "frame/Controls.h"

#include <gtest/gtest.h>

namespace {

// Tests here open a two-page property sheet, answer it from a script, and check both the journal
// it writes and what replaying that journal does. The fixture registers one command that builds
// the sheet, runs it and appends the outcome to a list; recording and replay both go through it,
// so a replay's values can be compared with the text typed. The wizard test opens its sheet
// directly and works on it from the question callback. Both pages use the same edit control id, so
// typed text goes to whichever page is active.
constexpr unsigned kPageA = 60201, kPageB = 60202;
constexpr int kScale = 1200;
// At 120 characters this is longer than the 99 that getPageTitle gives back, so the tests cover a
// title that gets cut.
const std::wstring kLongTitle = std::wstring(120, L'W');

// Runs during static initialisation, so both templates are registered before a test creates a page
// from them. The bool only gives the calls a place to run.
const bool templatesRegistered = [] {
  using K = DialogControlTemplate;
  registerDialogTemplate(DialogTemplate{kPageA, {{kScale, K::Edit, L""}}});
  registerDialogTemplate(DialogTemplate{kPageB, {{kScale, K::Edit, L""}}});
  return true;
}();

class TextPage : public APropertyPage {
public:
  TextPage(unsigned templateId, const AString& title, bool journaled)
      : APropertyPage(templateId, 0, journaled), m_title(title) {}
  bool OnInitDialog() override {
    SetWindowText(m_title);
    return APropertyPage::OnInitDialog();
  }
  // Copies the text between the edit control and m_value, in the direction dx asks for. The value
  // stays in the page object, which lets the command read it once doModal has returned.
  void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, kScale, m_value); }
  AString m_title;
  AString m_value;
};

// Holds copies of what one sheet left behind, because the sheet and its pages are locals of the
// command and are gone when it returns.
struct SheetRun {
  int result = 0;
  AString a, b;
  int activeAtEnd = -1;
};

class PropertySheets : public ::testing::Test {
protected:
  PropertySheets() {
    // The lambda captures this, so m_pagesJournaled is read when the command runs and a test may
    // still change it after construction. Each run adds an entry: in the first test, index 0 is
    // the recording and index 1 the replay.
    m_open = m_kit.command([this] {
      APropertySheet sheet(0);
      TextPage a(kPageA, AString(L"Model"), m_pagesJournaled),
          b(kPageB, AString(kLongTitle), m_pagesJournaled);
      sheet.addPage(&a);
      sheet.addPage(&b);
      SheetRun run;
      run.result = sheet.doModal();
      run.a = a.m_value;
      run.b = b.m_value;
      run.activeAtEnd = sheet.getActiveIndex();
      m_runs.push_back(run);
    });
  }
  DialogJournalKit m_kit;
  unsigned m_open = 0;
  bool m_pagesJournaled = true;
  std::vector<SheetRun> m_runs;
};

TEST_F(PropertySheets, TabClicksAfterTheFirstAreRecordedAndReplay) {
  ScriptedAnswerSource user;
  user.type(kScale, L"1:50").selectTab(AFX_IDC_TAB_CONTROL, 1).type(kScale, L"1:20");
  // Going to B, back to A and to B again makes three activations, and ending on B gives the replay
  // a final index of 1.
  user.selectTab(AFX_IDC_TAB_CONTROL, 0).selectTab(AFX_IDC_TAB_CONTROL, 1).push(IDOK);
  const std::string journal =
      DialogJournalKit::record(user, [&] { DialogJournalKit::give(m_open); });
  ASSERT_TRUE(user.failures().empty()) << user.failures()[0].astr();
  size_t pages = 0;
  // Each search restarts one character past the last hit; without the increment, find would return
  // the same match forever.
  for (size_t at = 0; (at = journal.find("QelJrn.PropPageActivate", at)) != std::string::npos; ++at)
    ++pages;
  EXPECT_EQ(pages, 3u) << "the page the sheet opens on is not recorded\n" << journal;
  EXPECT_NE(journal.find("QelJrn.Edit \"Page , Model , 60201 , 60201\""), std::string::npos)
      << journal;
  EXPECT_NE(journal.find("QelJrn.PushButton \"Modal , 0 , 0\""), std::string::npos) << journal;

  JournalPlaybackResult r = DialogJournalKit::replay(journal);
  EXPECT_TRUE(r.finished) << r.message.astr() << "\n" << journal;
  ASSERT_EQ(m_runs.size(), 2u);
  EXPECT_EQ(m_runs[1].result, IDOK);
  EXPECT_EQ(m_runs[1].a, AString(L"1:50"));
  EXPECT_EQ(m_runs[1].b, AString(L"1:20")) << "the 120-character title found its page";
  EXPECT_EQ(m_runs[1].activeAtEnd, 1);

  std::string other = journal;
  const size_t at = other.find("QelJrn.PropPageActivate \"Model\"");
  ASSERT_NE(at, std::string::npos);
  // The original text and both replacements are 31 characters long, so the position stays valid
  // and only the title changes. The one activation of Model comes from the click back to tab 0.
  other.replace(at, 31, "QelJrn.PropPageActivate \"mODEL\"");
  EXPECT_TRUE(DialogJournalKit::replay(other).finished) << "titles compare without case";
  other.replace(at, 31, "QelJrn.PropPageActivate \"Annot\"");
  r = DialogJournalKit::replay(other);
  EXPECT_NE(r.message.astr().find("No property page found with the title \"Annot\""),
            std::string::npos);
}

TEST_F(PropertySheets, PagesNotJournaledRecordNoActivationsAndNoControls) {
  // Has to be set before the command is given, since the pages are built then. The typing and the
  // tab click still happen; only their journal lines are absent.
  m_pagesJournaled = false;
  ScriptedAnswerSource user;
  user.type(kScale, L"1:50").selectTab(AFX_IDC_TAB_CONTROL, 1).push(IDOK);
  const std::string journal =
      DialogJournalKit::record(user, [&] { DialogJournalKit::give(m_open); });
  EXPECT_EQ(journal.find("PropPageActivate"), std::string::npos) << journal;
  EXPECT_EQ(journal.find("QelJrn.Edit"), std::string::npos) << journal;
  EXPECT_NE(journal.find("QelJrn.PushButton \"Modal , 0 , 0\""), std::string::npos)
      << "the sheet's own are";
}

TEST(PropertySheet, TitlesAreCutToTheTabBufferAndTheWizardButtons) {
  ScriptedAnswerSource user;
  APropertySheet* seen = nullptr;
  AString title;
  AString nextText;
  bool finishEnabledBefore = true, finishEnabledAfter = false;
  APropertySheet sheet(0);
  TextPage a(kPageA, AString(kLongTitle), true), b(kPageB, AString(L"B"), true);
  sheet.addPage(&a);
  sheet.addPage(&b);
  sheet.setWizardMode();
  // Runs when the sheet asks its question, before the scripted Finish is applied. The seen pointer
  // limits it to the first question, as its steps change the active page.
  user.m_onQuestion = [&](const DialogQuestion&) {
    if (seen) return;
    seen = &sheet;
    sheet.getPageTitle(0, &title);
    a.setWizardButtons(PSWIZB_NEXT);
    finishEnabledBefore = sheet.GetDlgItem(ID_WIZFINISH)->IsWindowEnabled();
    // Draining the queue delivers the posted message. Finish then goes grey, because PSWIZB_NEXT
    // was the only button asked for.
    runQueuedFunctions();
    PumpMessages();
    finishEnabledAfter = sheet.GetDlgItem(ID_WIZFINISH)->IsWindowEnabled();
    nextText = a.getNextText();
    a.pressButton(PSBTN_NEXT);
    // B is the active page by now. Its flags, delivered by the pump below, include Finish again
    // before the scripted answer presses it.
    b.setWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    PumpMessages();
  };
  user.push(ID_WIZFINISH);
  ScopedAnswerSource installed(&user);
  EXPECT_EQ(sheet.doModal(), static_cast<int>(ID_WIZFINISH));
  EXPECT_EQ(title.wstr(), std::wstring(99, L'W'));
  EXPECT_TRUE(finishEnabledBefore) << "the buttons' message is posted, not sent";
  EXPECT_FALSE(finishEnabledAfter);
  EXPECT_EQ(nextText, AString(L"&Next >"));
  EXPECT_EQ(sheet.getActiveIndex(), 1) << "pressing Next is sent at once";
}

} // namespace
