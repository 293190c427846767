/// \file InstalledRun.h
/// The folders of one run of the application in a test: a settings root of its own, and an
/// installed folder holding the metric template and the rendering folders as the build makes
/// them. The settings root and the options are put back, and the folders removed, after.
#pragma once

#include "settings/SettingsFile.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/Options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

class InstalledRun {
public:
  /// The folders under the temporary folder, named by `prefix`, the process and the test.
  explicit InstalledRun(const std::string& prefix)
      : m_root(std::filesystem::temp_directory_path() /
               (prefix + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    namespace fs = std::filesystem;
    fs::remove_all(m_root);
    fs::create_directories(m_root / "settings");
    fs::create_directories(m_root / "install" / "templates");
    for (const char* f : {"support", "bin", "uni"})
      fs::create_directories(m_root / "install" / "render" / f);
    MFCDoc made;
    made.OnNewDocument(UT_Metric);
    made.OnSaveDocument(AString((m_root / "install" / "templates" / "Metric.zte").string()));
    m_previousRoot = SettingsRoot::get();
    SettingsRoot::set((m_root / "settings").string());
    Options::instance().clear();
  }
  ~InstalledRun() {
    Options::instance().clear();
    SettingsRoot::set(m_previousRoot);
    std::error_code ec;
    // A test may have taken the settings folder's rights away.
    std::filesystem::permissions(m_root / "settings", std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(m_root, ec);
  }
  InstalledRun(const InstalledRun&) = delete;
  InstalledRun& operator=(const InstalledRun&) = delete;

  const std::filesystem::path& root() const { return m_root; }

private:
  std::filesystem::path m_root;
  std::string m_previousRoot;
};
