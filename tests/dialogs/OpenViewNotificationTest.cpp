// The many-open-views notification: the threshold test when a window opens, the dialog's
// choices, and a threshold the settings file would not take.

#include "dialogs/OpenViewNotificationDlg.h"
#include "frame/Controls.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsStore.h"
#include "shell/document/MFCDoc.h"
#include "shell/view/CView.h"
#include "support/JournalTestKit.h"
#include "tarnel/Options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

/// A settings file in a folder of its own, installed as the options' store.
class OpenViewNotification : public ::testing::Test {
protected:
  // The order of initialisation matters: the folder is created before the store gets its path, and
  // the store is installed before any option is set. The setters write through to the installed
  // store, so the values below land in the temporary file and not in the one used before.
  OpenViewNotification()
      : m_folder(fs::temp_directory_path() / ("zolmo-openviews-" + std::to_string(::getpid()))),
        m_store((fs::create_directories(m_folder), (m_folder / "Zolmo.ini").string())),
        m_previous(Options::setStore(&m_store)) {
    Options& o = Options::instance();
    // Options is one shared instance, so the values found here are put back by the destructor for
    // later tests.
    m_savedNumber = o.getNumberOfOpenViewsToWarn();
    m_savedSuppress = o.getBool("SuppressOpenViewsWarning");
    // With a threshold of 3, three windows stay silent and the fourth is notified.
    o.setNumberOfOpenViewsToWarn(3);
    o.setSuppressOpenViewsWarning(false);
    m_doc.OnNewDocument(UT_Metric);
  }
  ~OpenViewNotification() override {
    // Cleared first, because a test may have installed a writer that throws and the setters below
    // write to the file. They run while the temporary store is still installed, so the earlier
    // store is put back without being written to.
    SettingsFile::setWriter(nullptr);
    Options& o = Options::instance();
    o.setNumberOfOpenViewsToWarn(m_savedNumber);
    o.setSuppressOpenViewsWarning(m_savedSuppress);
    Options::setStore(m_previous);
    std::error_code ec;
    fs::remove_all(m_folder, ec);
  }

  // Adds to the windows already open, so repeated calls accumulate. The document takes ownership
  // of each view.
  void openWindows(int count) {
    for (int i = 0; i < count; ++i) m_doc.addView(Owner<CView>(new CView(&m_doc)));
  }
  // Loads the file afresh, so it reports what reached the disk and not what Options holds in
  // memory. The result reads like "12/false": the number, then the suppress flag.
  std::string settingsText() const {
    SettingsFile file;
    file.load(m_store.path());
    return file.getString("Options", "NumberOfOpenViewsToWarn").astr() + "/" +
           file.getString("Options", "SuppressOpenViewsWarning").astr();
  }

  // Members are initialised in this order, and both the store and the saved pointer depend on it.
  fs::path m_folder;
  SettingsFileStore m_store;
  OptionsStore* m_previous;
  int m_savedNumber = 0;
  bool m_savedSuppress = false;
  MFCDoc m_doc;
};

TEST_F(OpenViewNotification,
       TheFourthWindowOverAThresholdOfThreeIsNotifiedButNotWhileAJournalPlays) {
  ScriptedAnswerSource user;
  ScopedAnswerSource installed(&user);
  for (int windows = 1; windows <= 4; ++windows) {
    openWindows(1);
    OpenViewNotificationDlg::warnIfManyOpenViews(&m_doc);
    // The count is the total so far: 0, 0, 0, then 1. No answer is scripted, but the question is
    // recorded all the same.
    EXPECT_EQ(user.questions().size(), windows == 4 ? 1u : 0u) << windows << " windows";
  }
  EXPECT_EQ(user.questions().at(0).id, OpenViewNotificationDlg::kTemplateId);

  ScopedJournalMgr journal;
  // Four windows are still open, so the same call would notify here if no journal were playing.
  journal.onTestEvent([&](int) { OpenViewNotificationDlg::warnIfManyOpenViews(&m_doc); });
  journal.play({"QelJrn.TestEvent 1"});
  EXPECT_EQ(user.questions().size(), 1u) << "a playing journal is never interrupted";

  // Paused while a document opens its saved windows, and stopped for good by the user.
  Options::instance().pauseOpenViewsWarning(true);
  OpenViewNotificationDlg::warnIfManyOpenViews(&m_doc);
  // Lifted again before the next step, so the silence that follows is due to the suppress option
  // alone.
  Options::instance().pauseOpenViewsWarning(false);
  Options::instance().setSuppressOpenViewsWarning(true);
  OpenViewNotificationDlg::warnIfManyOpenViews(&m_doc);
  EXPECT_EQ(user.questions().size(), 1u);
}

TEST_F(OpenViewNotification, RaisingTheNumberOrStoppingTheNotificationIsKept) {
  openWindows(4);
  {
    ScriptedAnswerSource user;
    AString shown;
    user.m_onQuestion = [&](const DialogQuestion& q) { shown = q.text; };
    user.type(OpenViewNotificationDlg::kNumber, L"12").push(IDOK);
    ScopedAnswerSource installed(&user);
    OpenViewNotificationDlg::warnIfManyOpenViews(&m_doc);
    // The question carries the current threshold as its text, read before 12 is typed.
    EXPECT_EQ(shown, AString(L"3"));
    EXPECT_EQ(Options::instance().getNumberOfOpenViewsToWarn(), 12);
    EXPECT_EQ(settingsText(), "12/false");
  }
  // Back to 3, so that "3/true" below shows the number was kept and is not a leftover 12.
  Options::instance().setNumberOfOpenViewsToWarn(3);
  {
    // The box disables the number; OK stops the notification and keeps the number.
    bool numberOffered = true;
    ScriptedAnswerSource user;
    user.click(OpenViewNotificationDlg::kDontNotify).push(IDOK);
    user.m_onQuestion = [&](const DialogQuestion& q) {
      numberOffered =
          static_cast<const ADialog*>(static_cast<const OpenViewNotificationDlg*>(q.dialog))
              ->getControl(OpenViewNotificationDlg::kNumber)
              ->IsWindowEnabled();
    };
    ScopedAnswerSource installed(&user);
    // Run directly, without the count of open windows deciding whether it appears.
    OpenViewNotificationDlg dialog(nullptr);
    EXPECT_EQ(dialog.doModal(), IDOK);
    EXPECT_TRUE(dialog.doNotNotify());
    EXPECT_TRUE(Options::instance().getSuppressOpenViewsWarning());
    EXPECT_EQ(settingsText(), "3/true");
  }
  // Closed any other way, nothing is stored.
  Options::instance().setSuppressOpenViewsWarning(false);
  ScriptedAnswerSource user;
  user.type(OpenViewNotificationDlg::kNumber, L"40");
  // The window is closed from within the question, so the dialog ends without an OK and the
  // threshold must still be 3.
  user.m_onQuestion = [](const DialogQuestion& q) { q.window->SendMessage(WM_CLOSE); };
  ScopedAnswerSource installed(&user);
  OpenViewNotificationDlg::warnIfManyOpenViews(&m_doc);
  EXPECT_EQ(Options::instance().getNumberOfOpenViewsToWarn(), 3);
}

TEST_F(OpenViewNotification, ANumberTheSettingsFileRefusesIsReportedOnceAndKeptForTheRun) {
  openWindows(4);
  // Installed after the constructor has already saved "3/false"; from here on each write fails.
  SettingsFile::setWriter([](const std::string& path, std::string_view, const SafeWriteRules&) {
    throw FileWriteError(path + ": read-only");
  });
  struct Row {
    const wchar_t* typed;
    int number;
    size_t messages;
  };
  // A changed number that cannot be saved is reported; an unchanged one, or text that
  // reads as 0 the second time, follows the same rule.
  for (Row r : {Row{L"8", 8, 1}, Row{L"8", 8, 0}, Row{L"lots", 0, 1}}) {
    ScriptedAnswerSource user;
    user.type(OpenViewNotificationDlg::kNumber, r.typed).push(IDOK);
    // In the second row no message appears and this answer is simply left over.
    user.push(IDOK); // the message, if any
    ScopedAnswerSource installed(&user);
    OpenViewNotificationDlg dialog(nullptr);
    EXPECT_EQ(dialog.doModal(), IDOK);
    size_t messages = 0;
    for (const DialogQuestion& q : user.questions())
      if (q.kind == DialogQuestion::MessageBox) {
        ++messages;
        EXPECT_EQ(q.id, 10931u);
        EXPECT_EQ(
            q.text,
            AString(L"Error saving options.  Please ensure that Zolmo.ini is not read only."));
      }
    EXPECT_EQ(messages, r.messages) << r.typed;
    EXPECT_EQ(Options::instance().getNumberOfOpenViewsToWarn(), r.number) << "kept in memory";
  }
  EXPECT_EQ(settingsText(), "3/false") << "the file kept what it had";
}

} // namespace
