// The small naming, choice and notice dialogs as a user answers them, reached through the
// shell's seam where the shell opens them.

#include "dialogs/DialogShellExtensions.h"
#include "dialogs/JournalErrorDlg.h"
#include "dialogs/NewProjectDlg.h"
#include "dialogs/ReplaceOrMergeDlg.h"
#include "dialogs/SheetTitleDialog.h"
#include "dialogs/SplashScreen.h"
#include "dialogs/VersionInfoDlg.h"
#include "frame/Controls.h"
#include "tarnel/Hook.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Keeps the order of asking and includes message boxes, so comparing with an exact list also
// proves that nothing else was asked.
std::vector<unsigned> idsAsked(const ScriptedAnswerSource& user) {
  std::vector<unsigned> ids;
  for (const DialogQuestion& q : user.questions()) ids.push_back(q.id);
  return ids;
}

TEST(SheetTitleDialog, ShowsThePresetTitleAndGivesBackWhatWasTyped) {
  DialogShellExtensions seam;
  ShellDialogData data;
  data.sheetName = L"Ground Floor";
  data.sheetNumber = L"A101";
  AString shownName, shownNumber;
  ScriptedAnswerSource user;
  // Called when the dialog asks and before the scripted typing is applied, which is why it sees
  // the preset title and number and not the new ones.
  user.m_onQuestion = [&](const DialogQuestion& q) {
    auto* d = static_cast<const SheetTitleDialog*>(q.dialog);
    shownName = d->getControlText(SheetTitleDialog::kName);
    shownNumber = d->getControlText(SheetTitleDialog::kNumber);
  };
  user.type(SheetTitleDialog::kName, L"First Floor")
      .type(SheetTitleDialog::kNumber, L"A102")
      .push(IDOK);
  ScopedAnswerSource installed(&user);
  // The same `data` carries values both ways: its presets fill the fields, and OK writes the typed
  // text back into it.
  EXPECT_EQ(seam.runDialog(ShellDialog::SheetTitle, data), IDOK);
  EXPECT_EQ(shownName, AString(L"Ground Floor"));
  EXPECT_EQ(shownNumber, AString(L"A101"));
  EXPECT_EQ(data.sheetName, AString(L"First Floor"));
  EXPECT_EQ(data.sheetNumber, AString(L"A102"));

  ScriptedAnswerSource cancels;
  cancels.type(SheetTitleDialog::kName, L"Lost").push(IDCANCEL);
  // The first source is still installed in this scope. This one takes over for the second run, and
  // the two are undone in reverse order when the test ends.
  ScopedAnswerSource again(&cancels);
  EXPECT_EQ(seam.runDialog(ShellDialog::SheetTitle, data), IDCANCEL);
  EXPECT_EQ(data.sheetName, AString(L"First Floor")) << "Cancel gives nothing back";
}

// Gives each test a real template file on disk, because OK refuses a template name that does not
// lead to a file. The process id in the folder name keeps test programs running side by side
// apart; tests within one process share the path, so each removes it when done.
class NewProjectTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_folder = fs::temp_directory_path() / ("zolmo-newproject-" + std::to_string(::getpid()));
    fs::create_directories(m_folder);
    m_template = m_folder / "Metric.zte";
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before a dialog looks for it.
    std::ofstream(m_template) << "template";
  }
  void TearDown() override {
    // With an error code, remove_all reports a failed removal there instead of throwing out of the
    // teardown.
    std::error_code ec;
    fs::remove_all(m_folder, ec);
  }
  fs::path m_folder, m_template;
  DialogShellExtensions m_seam;
};

TEST_F(NewProjectTest, LoadsTheRadiosFromTheFieldsAndOffersTheNameOnlyWithATemplate) {
  struct Row {
    bool useTemplate, asTemplate;
  };
  // Both flags flip between the rows, so two rows are enough to see each of the four radios both
  // set and clear.
  for (Row r : {Row{true, false}, Row{false, true}}) {
    // All start false and each row expects some of them to be true, so a hook that never ran
    // cannot pass unnoticed.
    bool use = false, none = false, project = false, projectTemplate = false, nameOffered = false,
         browseOffered = false;
    ScriptedAnswerSource user;
    user.m_onQuestion = [&](const DialogQuestion& q) {
      auto* d = static_cast<const NewProjectDlg*>(q.dialog);
      auto checked = [&](int id) {
        return static_cast<CButton*>(d->getControl(id))->GetCheck() == 1;
      };
      use = checked(NewProjectDlg::kUseTemplate);
      none = checked(NewProjectDlg::kNone);
      project = checked(NewProjectDlg::kProject);
      projectTemplate = checked(NewProjectDlg::kProjectTemplate);
      nameOffered = d->isControlOffered(NewProjectDlg::kTemplateName);
      browseOffered = d->isControlOffered(NewProjectDlg::kBrowse);
    };
    // Cancel is enough, since only the state the dialog loaded is of interest.
    user.push(IDCANCEL);
    ScopedAnswerSource installed(&user);
    ShellDialogData data;
    data.templateFile = AString(m_template.string());
    data.useTemplate = r.useTemplate;
    data.createProjectTemplate = r.asTemplate;
    EXPECT_EQ(m_seam.runDialog(ShellDialog::NewProject, data), IDCANCEL);
    EXPECT_EQ(use, r.useTemplate);
    EXPECT_EQ(none, !r.useTemplate);
    EXPECT_EQ(projectTemplate, r.asTemplate);
    EXPECT_EQ(project, !r.asTemplate);
    EXPECT_EQ(nameOffered, r.useTemplate);
    EXPECT_EQ(browseOffered, r.useTemplate);
  }
}

TEST_F(NewProjectTest, NoneAcceptsAnyTextAndAProjectTemplateCanBeChosen) {
  ScriptedAnswerSource user;
  // Choosing None comes before OK, so the name, which leads to no file, is not checked. With the
  // template option left on, a missing file would be refused.
  user.click(NewProjectDlg::kNone).click(NewProjectDlg::kProjectTemplate).push(IDOK);
  ScopedAnswerSource installed(&user);
  ShellDialogData data;
  data.templateFile = L"no such file.txt";
  data.useTemplate = true;
  EXPECT_EQ(m_seam.runDialog(ShellDialog::NewProject, data), IDOK);
  EXPECT_FALSE(data.useTemplate);
  EXPECT_TRUE(data.createProjectTemplate);
  EXPECT_EQ(idsAsked(user), std::vector<unsigned>{NewProjectDlg::kTemplateId})
      << "no message about the name";
}

TEST_F(NewProjectTest, AMissingTemplateIsRefusedWithItsMessageAndTheDialogStaysOpen) {
  ScriptedAnswerSource user;
  // The answers are used in turn: the missing name and OK, an OK for the message, then the good
  // name and OK when the dialog asks again. This yields three questions, with the message in the
  // middle.
  user.type(NewProjectDlg::kTemplateName, AString((m_folder / "Missing.zte").string())).push(IDOK);
  user.push(IDOK); // the message
  user.type(NewProjectDlg::kTemplateName, AString(m_template.string())).push(IDOK);
  ScopedAnswerSource installed(&user);
  ShellDialogData data;
  data.useTemplate = true;
  EXPECT_EQ(m_seam.runDialog(ShellDialog::NewProject, data), IDOK);
  EXPECT_EQ(idsAsked(user), (std::vector<unsigned>{NewProjectDlg::kTemplateId, 10926u,
                                                   NewProjectDlg::kTemplateId}));
  // Index 1 is the message box, between the two appearances of the dialog.
  EXPECT_NE(user.questions()[1].text.wstr().find(L"could not be found or is invalid"),
            std::wstring::npos);
  EXPECT_EQ(data.templateFile, AString(m_template.string()));
  EXPECT_TRUE(data.useTemplate);
}

// The dialog ends with command ids of its own, not with IDOK or IDCANCEL, and the seam turns those
// into the shell's enumeration. Each row checks both steps for the same button. IDCANCEL gives the
// same result as the dialog's own Cancel button, 32791.
TEST(ReplaceOrMergeDlg, EachButtonEndsWithItsOwnIdAndTheCloseBoxIsCancel) {
  struct Row {
    int press;
    int result;
    ShellExtensions::ReplaceOrMerge answer;
  };
  using R = ShellExtensions::ReplaceOrMerge;
  for (Row r :
       {Row{ReplaceOrMergeDlg::kReplace, 33156, R::Replace},
        Row{ReplaceOrMergeDlg::kMerge, 33155, R::Merge},
        Row{ReplaceOrMergeDlg::kSaveAs, 33157, R::SaveAs},
        Row{ReplaceOrMergeDlg::kCancel, 32791, R::Cancel}, Row{IDCANCEL, 32791, R::Cancel}}) {
    ScriptedAnswerSource user{r.press};
    ScopedAnswerSource installed(&user);
    ReplaceOrMergeDlg d(AString(L"a.zmo"), nullptr, nullptr);
    EXPECT_EQ(d.doModal(), r.result) << r.press;
    // The first source has already spent its single answer, so the run through the seam needs a
    // fresh one.
    ScriptedAnswerSource again{r.press};
    ScopedAnswerSource seamInstalled(&again);
    DialogShellExtensions seam;
    EXPECT_EQ(seam.askReplaceOrMerge(AString(L"question")), r.answer) << r.press;
    // at() throws when nothing was asked, so a seam that skips the dialog fails here instead of
    // reading past the end.
    EXPECT_EQ(again.questions().at(0).text, AString(L"question"));
  }
  ScriptedAnswerSource closes;
  // No answer is scripted; the message goes to the window while the dialog is asking, as the close
  // box would send it.
  closes.m_onQuestion = [](const DialogQuestion& q) { q.window->SendMessage(WM_CLOSE); };
  ScopedAnswerSource installed(&closes);
  ReplaceOrMergeDlg d(AString(L"a.zmo"), nullptr, nullptr);
  EXPECT_EQ(d.doModal(), 32791);
  // A null source leaves nobody to answer. The same dialog object is run a second time and must
  // again end as Cancel.
  ScopedAnswerSource nobody(nullptr);
  EXPECT_EQ(d.doModal(), 32791) << "unanswered";
}

TEST(ReplaceOrMergeDlg, NamesWhoChangedTheFileWhenKnown) {
  const AString who(L"another user");
  // The name is passed by pointer, and null selects the other wording. Only the first sentence
  // differs between the two; the question after it is the same. The text can be read without
  // running the dialog.
  ReplaceOrMergeDlg named(AString(L"House.zmo"), &who, nullptr);
  EXPECT_EQ(
      named.getText(),
      AString(L"The file House.zmo was last changed by another user.  Do you want to replace the "
              L"existing file, merge the file into your project, or save your file with a "
              L"different name?"));
  ReplaceOrMergeDlg unnamed(AString(L"House.zmo"), nullptr, nullptr);
  EXPECT_EQ(
      unnamed.getText(),
      AString(L"The file House.zmo already exists.  Do you want to replace the existing file, "
              L"merge the file into your project, or save your file with a different name?"));
}

TEST(NoticeDialogs, VersionInformationShowsItsTextAndTheJournalErrorTellsTheHooks) {
  AString shown;
  ScriptedAnswerSource user;
  user.m_onQuestion = [&](const DialogQuestion& q) { shown = q.text; };
  user.push(IDOK);
  ScopedAnswerSource installed(&user);
  ShellDialogData data;
  data.text = L"GL 4.5\r\n\r\nZolmo 1.0";
  DialogShellExtensions seam;
  EXPECT_EQ(seam.runDialog(ShellDialog::VersionInfo, data), IDOK);
  EXPECT_EQ(shown, data.text);

  // The watch is never handed to anything: being a Hook that exists is enough to be called. It
  // therefore has to be created before the dialog is shown and outlive it.
  struct Watch : Hook {
    std::vector<int> calls;
    int handlePreCrashMessage(int) override {
      calls.push_back(1);
      return 0;
    }
    int handlePostCrashMessage(int) override {
      calls.push_back(2);
      return 0;
    }
  };
  Watch watch;
  ScriptedAnswerSource enters{IDOK};
  ScopedAnswerSource again(&enters);
  EXPECT_EQ(showJournalErrorDialog(), IDOK);
  // The marks record order as well as count: one call before the dialog's message, then one after
  // it.
  EXPECT_EQ(watch.calls, (std::vector<int>{1, 2}));
  EXPECT_EQ(idsAsked(enters), std::vector<unsigned>{JournalErrorDlg::kTemplateId});
}

TEST(SplashScreen, ShowsAtOnceAndGoesWithItsOwner) {
  // Counted relative to what is already open, so windows left by other tests in the process do not
  // matter.
  const int before = CWnd::liveWindowCount();
  {
    SplashScreen splash;
    ASSERT_NE(splash.window(), nullptr);
    EXPECT_TRUE(splash.window()->IsWindowVisible());
    // The test runs no message loop, so the one paint has to happen during construction.
    EXPECT_EQ(splash.paintCount(), 1);
    EXPECT_EQ(CWnd::liveWindowCount(), before + 1);
  }
  EXPECT_EQ(CWnd::liveWindowCount(), before);
}

TEST(SplashScreen, StartUpShowsItAndEndsIt) {
  DialogShellExtensions dialogs;
  ShellDialogData none;
  const int before = CWnd::liveWindowCount();
  // Returns at once with the window still up, unlike the modal dialogs, and needs no answer
  // source. The window then stays until SplashEnd is run.
  EXPECT_EQ(dialogs.runDialog(ShellDialog::Splash, none), IDOK);
  EXPECT_EQ(CWnd::liveWindowCount(), before + 1);
  dialogs.runDialog(ShellDialog::SplashEnd, none);
  EXPECT_EQ(CWnd::liveWindowCount(), before) << "the splash window is gone";
  dialogs.runDialog(ShellDialog::SplashEnd, none);
  EXPECT_EQ(CWnd::liveWindowCount(), before) << "ending it again does nothing";
}

} // namespace
