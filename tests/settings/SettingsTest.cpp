/*
 * Writes settings, reads them back through a fresh or emptied object and compares, for the
 * settings file, the options, the recent file list and the key store. Each test works in a
 * temporary directory of its own, set as the SettingsRoot under which the code finds its files.
 * Some tests take away write permission to see that a failed write is reported.
 */
#include "settings/KeyValueStore.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsStore.h"
#include "tarnel/FileName.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The process id and the test's name make up the directory name, so parallel runs do not share
// files. SettingsRoot is shared by the whole process, which is why its old value is kept and put
// back at the end.
struct SettingsTest : ::testing::Test {
  SettingsTest() {
    root = fs::temp_directory_path() /
           ("zolmo-settings-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
    previous = SettingsRoot::get();
    SettingsRoot::set(root.string());
  }
  ~SettingsTest() override {
    std::error_code ec;
    // A test that stops early may leave the directory read-only, and its contents could not be
    // removed then. The error_code overloads keep the destructor from throwing.
    fs::permissions(root, fs::perms::owner_all, ec);
    fs::remove_all(root, ec);
    SettingsRoot::set(previous);
  }
  fs::path root;
  std::string previous;
};

TEST_F(SettingsTest, TheFileKeepsSectionsAndValuesAcrossARun) {
  SettingsFile file;
  file.setString("Options", "DefaultTemplate", L"/t/default.zte");
  file.setInt("Options", "Count", 12);
  // A value cannot smuggle in a line of its own.
  file.setString("Options", "Evil", L"x\n[Other]\nInjected=1");
  ASSERT_TRUE(file.save(SettingsFile::defaultPath()));
  SettingsFile read;
  // Saved through defaultPath() but loaded by its full name, which also shows that the default is
  // Zolmo.ini directly under the root.
  ASSERT_TRUE(read.load(root.string() + "/Zolmo.ini"));
  EXPECT_EQ(read.getString("options", "defaulttemplate").astr(), "/t/default.zte");
  EXPECT_EQ(read.getInt("Options", "Count"), 12);
  EXPECT_FALSE(read.contains("Other", "Injected"));
  EXPECT_EQ(read.getInt("Options", "DefaultTemplate", -1), -1) << "text is no number";
  EXPECT_FALSE(read.load(root.string() + "/missing.ini"));
}

TEST_F(SettingsTest, OptionsAndRecentFilesGoThroughTheStore) {
  SettingsFileStore store(SettingsFile::defaultPath());
  // The store is a local object and Options outlives it, so the earlier store is kept and set
  // again at the end.
  OptionsStore* old = Options::setStore(&store);
  Options& options = Options::instance();
  options.clear();
  EXPECT_TRUE(options.setDefaultTemplate(L"/t/a.zte"));
  EXPECT_TRUE(options.setSuppressAccuRenderWarning(true));
  EXPECT_TRUE(options.setNumberOfOpenViewsToWarn(7));
  // Emptying the options in memory means that the values checked below can only come from the
  // file. Nothing was saved explicitly, so the setters themselves must have written it.
  options.clear();
  ASSERT_TRUE(options.loadOptions());
  EXPECT_EQ(options.getDefaultTemplate().astr(), "/t/a.zte");
  EXPECT_TRUE(options.getSuppressAccuRenderWarning());
  EXPECT_EQ(options.getNumberOfOpenViewsToWarn(), 7);

  RecentFileList recent;
  // Six names go in and four remain, newest first, so /B.ZMO is at index 0 and /c.zmo at index 3.
  for (const char* f : {"/a.zmo", "/b.zmo", "/c.zmo", "/d.zmo", "/e.zmo", "/B.ZMO"})
    recent.add(AString(f));
  ASSERT_TRUE(recent.save(SettingsFile::defaultPath()));
  RecentFileList read;
  read.load(SettingsFile::defaultPath());
  ASSERT_EQ(read.size(), 4);
  EXPECT_EQ(read[0].astr(), "/B.ZMO");
  EXPECT_EQ(read[3].astr(), "/c.zmo");
  EXPECT_EQ(options.getDefaultTemplate().astr(), "/t/a.zte") << "the options stay";
  // A recent file whose name is not UTF-8 keeps its bytes.
  recent.add(fileNameFromBytes("/bad\xFF\xFE.zmo"));
  ASSERT_TRUE(recent.save(SettingsFile::defaultPath()));
  read.load(SettingsFile::defaultPath());
  EXPECT_EQ(fileNameBytes(read[0]), "/bad\xFF\xFE.zmo");
  // So do the options that name files and folders.
  EXPECT_TRUE(options.setDefaultTemplate(fileNameFromBytes("/t/bad\xFF\xFE.zte")));
  EXPECT_TRUE(options.setTemplatePath(fileNameFromBytes("/t/\xE9t\xE9")));
  options.clear();
  ASSERT_TRUE(options.loadOptions());
  EXPECT_EQ(fileNameBytes(options.getDefaultTemplate()), "/t/bad\xFF\xFE.zte");
  EXPECT_EQ(fileNameBytes(options.getTemplatePath()), "/t/\xE9t\xE9");

  // A settings file that cannot be written makes the setter say so.
  fs::permissions(root, fs::perms::owner_read | fs::perms::owner_exec);
  // The superuser may write in spite of the permissions, so the failure is expected only where
  // access() confirms that writing is refused.
  if (::access(root.c_str(), W_OK) != 0) {
    EXPECT_FALSE(options.setProjectPath(L"/p"));
  }
  fs::permissions(root, fs::perms::owner_all);
  Options::setStore(old);
  options.clear();
}

TEST_F(SettingsTest, TemplateSettingsAreValidOnlyForWhatExists) {
  // A default template must be an existing file with the right ending, compared without regard to
  // case, so Default.ZTE passes while other.zmo and the directory do not. A template path must be
  // a directory.
  fs::create_directories(root / "templates");
  std::ofstream(root / "templates" / "Default.ZTE") << "x";
  std::ofstream(root / "templates" / "other.zmo") << "x";
  EXPECT_TRUE(
      Options::validDefaultTemplate(AString((root / "templates" / "Default.ZTE").string())));
  EXPECT_FALSE(Options::validDefaultTemplate(AString((root / "templates" / "other.zmo").string())));
  EXPECT_FALSE(Options::validDefaultTemplate(AString((root / "templates").string())));
  EXPECT_FALSE(Options::validDefaultTemplate(AString()));
  EXPECT_TRUE(Options::validTemplatePath(AString((root / "templates").string())));
  EXPECT_FALSE(Options::validTemplatePath(AString((root / "templates" / "other.zmo").string())));
}

TEST_F(SettingsTest, AKeyCreatedSaysWhetherItIsNewAndAReadOnlyRootRefuses) {
  KeyValueStore& store = KeyValueStore::instance();
  using R = KeyValueStore::CreateResult;
  EXPECT_EQ(store.createKey("HKEY_CLASSES_ROOT", "Zolmo Writable Key"), R::CreatedNew);
  EXPECT_EQ(store.createKey("HKEY_CLASSES_ROOT", "Zolmo Writable Key"), R::OpenedExisting);
  EXPECT_TRUE(store.deleteKey("HKEY_CLASSES_ROOT", "Zolmo Writable Key"));
  EXPECT_FALSE(store.keyExists("HKEY_CLASSES_ROOT", "Zolmo Writable Key"));
  EXPECT_TRUE(store.setValue("HKEY_LOCAL_MACHINE", "Software\\Zolmo\\RunSettings", "ExecutablePath",
                             L"/opt/zolmo"));
  EXPECT_EQ(
      store.getValue("HKEY_LOCAL_MACHINE", "Software\\Zolmo\\RunSettings", "ExecutablePath").astr(),
      "/opt/zolmo");
  // Keys are kept as directories under the root, so a name that climbs upwards, holds a slash or
  // has an empty part is refused. The same goes for the name of the root key, tried next.
  for (const char* bad : {"..\\..\\x", "a\\\\b", "a/b", ""})
    EXPECT_EQ(store.createKey("HKEY_CLASSES_ROOT", bad), R::Failed) << bad;
  EXPECT_EQ(store.createKey("..", "x"), R::Failed);

  // Created here in case the steps above left no such directory, since its permissions are changed
  // next.
  fs::create_directories(root / "registry" / "HKEY_CLASSES_ROOT");
  fs::permissions(root / "registry" / "HKEY_CLASSES_ROOT",
                  fs::perms::owner_read | fs::perms::owner_exec);
  if (::access((root / "registry" / "HKEY_CLASSES_ROOT").c_str(), W_OK) != 0) {
    EXPECT_EQ(store.createKey("HKEY_CLASSES_ROOT", "Zolmo Writable Key"), R::Failed);
  }
  fs::permissions(root / "registry" / "HKEY_CLASSES_ROOT", fs::perms::owner_all);
}

} // namespace
