// The options and recent files in the settings file.

#include "settings/SettingsStore.h"

#include "settings/SettingsFile.h"

#include <cwctype>

namespace {
constexpr const char* kOptionsSection = "Options";
constexpr const char* kRecentSection = "Recent File List";

// The options that name files or folders: stored as the name's bytes, so that a name that
// is no UTF-8 reaches the system call unchanged.
bool isPathOption(std::string_view name) {
  // Case counts here, unlike in SettingsFile's lookups, so callers must pass the exact spelling.
  for (const char* path : {"DefaultTemplate", "TemplatePath", "AccuRenderRoot", "ProjectPath"})
    if (name == path) return true;
  return false;
}

// Used for file names in the recent list; towlower follows the C locale, so which letters beyond
// ASCII are folded depends on it.
bool sameNoCase(const AString& a, const AString& b) {
  const std::wstring &x = a.wstr(), &y = b.wstr();
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i)
    if (std::towlower(x[i]) != std::towlower(y[i])) return false;
  return true;
}
} // namespace

bool SettingsFileStore::load(Options& options) {
  SettingsFile file;
  // Without a readable file the options keep the values they had.
  if (!file.load(m_path)) return false;
  // Just these names are read, so a new option must be added here to come back after a save. One
  // missing from the file keeps its current value.
  for (const char* name :
       {"DefaultTemplate", "TemplatePath", "AccuRenderRoot", "ProjectPath",
        "SuppressAccuRenderWarning", "NumberOfOpenViewsToWarn", "SuppressOpenViewsWarning",
        "UseGraphicsHardware", "Monochrome", "InvertBackground"})
    if (!file.contains(kOptionsSection, name))
      continue;
    else if (isPathOption(name))
      options.setString(name, file.getPath(kOptionsSection, name));
    else
      options.setFromText(name, file.getString(kOptionsSection, name).astr());
  return true;
}

bool SettingsFileStore::save(const Options& options) {
  SettingsFile file;
  // Loading first keeps the other sections, such as the recent files. The result is ignored
  // because the first save finds no file.
  file.load(m_path);
  for (const auto& [name, value] : options.textValues())
    if (isPathOption(name))
      file.setPath(kOptionsSection, name, options.getString(name));
    else
      file.setString(kOptionsSection, name, AString(value));
  return file.save(m_path);
}

void RecentFileList::load(const std::string& settingsPath) {
  m_files.clear();
  SettingsFile file;
  if (!file.load(settingsPath)) return;
  // Empty or missing entries are skipped and the list closes up: with only File1 and File3
  // present, File3 becomes the second entry.
  for (int i = 1; i <= m_size; ++i) {
    AString path = file.getPath(kRecentSection, "File" + std::to_string(i));
    if (!path.isEmpty()) m_files.push_back(path);
  }
}

bool RecentFileList::save(const std::string& settingsPath) const {
  SettingsFile file;
  file.load(settingsPath);
  // Goes through every slot, not just the used ones, so that old names disappear: with a size of 4
  // and two files, File3 and File4 are removed.
  for (int i = 1; i <= m_size; ++i) {
    std::string name = "File" + std::to_string(i);
    if (i <= size())
      file.setPath(kRecentSection, name, m_files[i - 1]);
    else
      file.remove(kRecentSection, name);
  }
  return file.save(settingsPath);
}

void RecentFileList::add(const AString& path) {
  // The old entry is removed before the new one goes in front, so opening a listed file again only
  // moves it: adding "b" to C, B, A gives b, C, A, with the new spelling.
  for (size_t i = 0; i < m_files.size(); ++i)
    if (sameNoCase(m_files[i], path)) {
      m_files.erase(m_files.begin() + static_cast<long>(i));
      break;
    }
  m_files.insert(m_files.begin(), path);
  // Cuts from the end, where the files added longest ago are.
  if (size() > m_size) m_files.resize(static_cast<size_t>(m_size));
}

void RecentFileList::remove(int index) {
  // An index outside the list is ignored.
  if (index >= 0 && index < size()) m_files.erase(m_files.begin() + index);
}
