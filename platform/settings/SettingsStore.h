/// \file SettingsStore.h
/// The options and the recent-file list kept in the settings file: the store the program
/// installs behind `Options`, and the four most recent files.
#pragma once

#include "tarnel/Options.h"

#include <string>
#include <vector>

/// Keeps the options in the "Options" section of the settings file at `path`.
class SettingsFileStore : public OptionsStore {
public:
  explicit SettingsFileStore(std::string path) : m_path(std::move(path)) {}
  bool load(Options& options) override;
  bool save(const Options& options) override;
  const std::string& path() const { return m_path; }

private:
  std::string m_path;
};

/// The recent files, newest first, at most `size` of them, in the "Recent File List"
/// section ("File1" ... "FileN").
class RecentFileList {
public:
  explicit RecentFileList(int size = 4) : m_size(size) {}
  void load(const std::string& settingsPath);
  bool save(const std::string& settingsPath) const;
  /// Puts the path first (once; compared without regard to case).
  void add(const AString& path);
  void remove(int index);
  int size() const { return static_cast<int>(m_files.size()); }
  int capacity() const { return m_size; }
  const AString& operator[](int index) const { return m_files[index]; }

private:
  int m_size;
  std::vector<AString> m_files;
};
