// The Options dialog against the settings file: what counts as a change, and a refused
// write reported once.

#include "dialogs/OptionsDialog.h"
#include "frame/Controls.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsStore.h"
#include "tarnel/Options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each test starts from known options saved in a temporary settings file and drives the dialog
// through the ok helper, which returns the ids of the message boxes asked. The shared Options
// object is copied whole beforehand and assigned back afterwards.
class OptionsDialogTest : public ::testing::Test {
protected:
  OptionsDialogTest()
      : m_folder(fs::temp_directory_path() / ("zolmo-options-" + std::to_string(::getpid()))),
        m_store((fs::create_directories(m_folder), (m_folder / "Zolmo.ini").string())),
        m_previous(Options::setStore(&m_store)), m_saved(Options::instance()) {
    // Set only after the temporary store is installed and the copy is taken, so neither the
    // earlier file nor the saved state picks up these values.
    Options& o = Options::instance();
    o.setAccuRenderRoot(L"C:\\Render\\Lib");
    o.setSuppressAccuRenderWarning(true);
    o.setTemplatePath(L"C:\\Templates");
    o.setMonochrome(false);
    o.setNumberOfOpenViewsToWarn(10);
  }
  ~OptionsDialogTest() override {
    // A test may leave a writer that throws, and it would otherwise stay in force for later tests.
    // The earlier store must be back before m_store is destroyed, which happens after this body.
    SettingsFile::setWriter(nullptr);
    Options::instance() = m_saved;
    Options::setStore(m_previous);
    std::error_code ec;
    fs::remove_all(m_folder, ec);
  }

  /// Runs the dialog with the user's actions and OK; the message boxes it asked.
  std::vector<unsigned> ok(ScriptedAnswerSource& user, OptionsDialog& d) {
    // Appended after the caller's own actions, so those must be scripted before the call. OK comes
    // last in the dialog, and the second OK is used only if a message follows.
    user.push(IDOK);
    user.push(IDOK); // a message, if one is asked
    ScopedAnswerSource installed(&user);
    EXPECT_EQ(d.doModal(), IDOK);
    std::vector<unsigned> messages;
    for (const DialogQuestion& q : user.questions())
      if (q.kind == DialogQuestion::MessageBox) messages.push_back(q.id);
    return messages;
  }

  fs::path m_folder;
  SettingsFileStore m_store;
  OptionsStore* m_previous;
  Options m_saved;
};

TEST_F(OptionsDialogTest, ATrailingBackslashOrTheCaseOfTheRenderingFolderIsNoChange) {
  struct Row {
    const wchar_t* typed;
    bool changed;
  };
  // Case and any number of trailing backslashes are ignored in the comparison, so the first three
  // rows name the same folder as the one stored. Only the last is a real change.
  for (Row r : {Row{L"C:\\Render\\Lib\\", false}, Row{L"c:\\render\\LIB", false},
                Row{L"C:\\Render\\Lib\\\\", false}, Row{L"C:\\Render\\Other", true}}) {
    // Reset on each pass, since the previous dialog has stored its own values.
    Options::instance().setSuppressAccuRenderWarning(true);
    Options::instance().setAccuRenderRoot(L"C:\\Render\\Lib");
    ScriptedAnswerSource user;
    user.type(OptionsDialog::kAccuRenderRoot, r.typed);
    OptionsDialog d(nullptr);
    EXPECT_TRUE(ok(user, d).empty());
    EXPECT_EQ(d.m_accuRenderChanged, r.changed) << AString(r.typed).astr();
    // A changed folder switches the warning back on by clearing the suppress flag; an unchanged
    // one leaves it set.
    EXPECT_EQ(Options::instance().getSuppressAccuRenderWarning(), !r.changed)
        << AString(r.typed).astr();
  }
  EXPECT_EQ(Options::instance().getAccuRenderRoot(), AString(L"C:\\Render\\Other"));
}

TEST_F(OptionsDialogTest, ShowsTheOptionsAndStoresTheTemplatePathWithoutItsTrailingBackslashes) {
  AString shownPath, shownViews;
  bool hardware = false;
  ScriptedAnswerSource user;
  user.m_onQuestion = [&](const DialogQuestion& q) {
    auto* d = static_cast<const OptionsDialog*>(q.dialog);
    shownPath = d->getControlText(OptionsDialog::kTemplatePath);
    shownViews = d->getControlText(OptionsDialog::kOpenViews);
    hardware = static_cast<CButton*>(d->getControl(OptionsDialog::kHardware))->GetCheck() == 1;
  };
  // Both trailing backslashes are dropped, leaving D:\Lib, and "25x" is read up to the first
  // character that is no digit, giving 25.
  user.type(OptionsDialog::kTemplatePath, L"D:\\Lib\\\\").type(OptionsDialog::kOpenViews, L"25x");
  // Monochrome starts off in the fixture, so one click turns it on.
  user.click(OptionsDialog::kMonochrome);
  OptionsDialog d(nullptr);
  EXPECT_TRUE(ok(user, d).empty());
  EXPECT_EQ(shownPath, AString(L"C:\\Templates"));
  EXPECT_EQ(shownViews, AString(L"10"));
  EXPECT_TRUE(hardware);
  const Options& o = Options::instance();
  EXPECT_EQ(o.getTemplatePath(), AString(L"D:\\Lib"));
  EXPECT_EQ(o.getNumberOfOpenViewsToWarn(), 25) << "leading digits";
  EXPECT_TRUE(o.getMonochrome());
  SettingsFile file;
  // Loaded anew from disk to show that the option was saved and not just changed in memory.
  ASSERT_TRUE(file.load(m_store.path()));
  EXPECT_EQ(file.getString("Options", "Monochrome"), AString(L"true"));
}

TEST_F(OptionsDialogTest, ARefusedWriteIsReportedOnceAndOnlyWhenSomethingChanged) {
  // Set after the fixture has saved its starting values, so only writes made by the dialog fail.
  SettingsFile::setWriter([](const std::string& path, std::string_view, const SafeWriteRules&) {
    throw FileWriteError(path + ": read-only");
  });
  {
    ScriptedAnswerSource user;
    OptionsDialog d(nullptr);
    EXPECT_TRUE(ok(user, d).empty()) << "no change: nothing to report";
  }
  {
    ScriptedAnswerSource user;
    // Three options change and each would need saving, yet the user sees a single message.
    user.click(OptionsDialog::kInvert)
        .type(OptionsDialog::kTemplatePath, L"E:\\T")
        .type(OptionsDialog::kOpenViews, L"4");
    OptionsDialog d(nullptr);
    EXPECT_EQ(ok(user, d), std::vector<unsigned>{10931u});
  }
  EXPECT_TRUE(Options::instance().getInvertBackground()) << "kept in memory for the run";
  EXPECT_EQ(Options::instance().getNumberOfOpenViewsToWarn(), 4);
  {
    // Only the number changes and its write fails.
    ScriptedAnswerSource user;
    // The previous block left 4 in memory although its write failed, so 5 counts as a change.
    user.type(OptionsDialog::kOpenViews, L"5");
    OptionsDialog d(nullptr);
    EXPECT_EQ(ok(user, d), std::vector<unsigned>{10931u});
  }
  {
    // Cancel stores nothing.
    ScriptedAnswerSource user;
    // Not run through the ok helper, which appends an OK and expects the dialog to end with it.
    user.type(OptionsDialog::kOpenViews, L"7").push(IDCANCEL);
    ScopedAnswerSource installed(&user);
    OptionsDialog d(nullptr);
    EXPECT_EQ(d.doModal(), IDCANCEL);
    // The 5 is what the previous block left in memory.
    EXPECT_EQ(Options::instance().getNumberOfOpenViewsToWarn(), 5);
  }
}

} // namespace
