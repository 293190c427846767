// The registry as folders under the settings root.

#include "settings/KeyValueStore.h"

#include "settings/SettingsFile.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
constexpr const char* kValuesFile = "values.ini";
constexpr const char* kValuesSection = "Values";

// Judges a single path part. "..", "." and "/" could lead to another folder, and a zero byte would
// cut the path short at the system call.
bool safePart(const std::string& part) {
  if (part.empty() || part == "." || part == "..") return false;
  return part.find('/') == std::string::npos && part.find('\0') == std::string::npos;
}
} // namespace

KeyValueStore& KeyValueStore::instance() {
  static KeyValueStore store;
  return store;
}

// The root is one part and is not split at backslashes; an empty result tells callers that there
// is no usable folder.
std::string KeyValueStore::rootFolder(const std::string& root) const {
  if (SettingsRoot::get().empty() || !safePart(root)) return std::string();
  return SettingsRoot::get() + "/registry/" + root;
}

bool KeyValueStore::keyFolder(const std::string& root, const std::string& key,
                              std::string* folder) const {
  std::string base = rootFolder(root);
  if (base.empty() || key.empty()) return false;
  std::string path = base;
  size_t start = 0;
  // The bound includes key.size() so that a trailing backslash yields one last, empty part and is
  // refused. "A\B" gives "A" and "B", then start is 4 and the loop ends.
  while (start <= key.size()) {
    size_t end = key.find('\\', start);
    if (end == std::string::npos) end = key.size();
    std::string part = key.substr(start, end - start);
    if (!safePart(part)) return false;
    path += "/" + part;
    start = end + 1;
  }
  *folder = path;
  return true;
}

KeyValueStore::CreateResult KeyValueStore::createKey(const std::string& root,
                                                     const std::string& key) {
  std::string folder;
  if (!keyFolder(root, key, &folder)) return CreateResult::Failed;
  std::error_code ec;
  if (fs::is_directory(folder, ec)) {
    // Opening for write needs a root the run may write.
    return ::access(folder.c_str(), 2) == 0 ? CreateResult::OpenedExisting : CreateResult::Failed;
  }
  // Missing parent keys are created on the way and exist as keys afterwards.
  if (!fs::create_directories(folder, ec) || ec) return CreateResult::Failed;
  return CreateResult::CreatedNew;
}

bool KeyValueStore::keyExists(const std::string& root, const std::string& key) const {
  std::string folder;
  std::error_code ec;
  return keyFolder(root, key, &folder) && fs::is_directory(folder, ec);
}

bool KeyValueStore::deleteKey(const std::string& root, const std::string& key) {
  std::string folder;
  std::error_code ec;
  if (!keyFolder(root, key, &folder) || !fs::is_directory(folder, ec)) return false;
  // On an error remove_all returns the largest count, which is above zero, so the error code must
  // be tested too. The root's own folder cannot go this way, because keyFolder refuses an empty
  // key.
  return fs::remove_all(folder, ec) > 0 && !ec;
}

bool KeyValueStore::setValue(const std::string& root, const std::string& key,
                             const std::string& name, const AString& value) {
  // Creating the key first makes the folder exist and proves the path valid, so the keyFolder call
  // below needs no check.
  if (createKey(root, key) == CreateResult::Failed) return false;
  std::string folder;
  keyFolder(root, key, &folder);
  SettingsFile values;
  // Reading the file before the change keeps the key's other values; a new key has no file yet and
  // starts empty.
  values.load(folder + "/" + kValuesFile);
  values.setString(kValuesSection, name, value);
  return values.save(folder + "/" + kValuesFile);
}

AString KeyValueStore::getValue(const std::string& root, const std::string& key,
                                const std::string& name, const AString& fallback) const {
  std::string folder;
  // Reading never creates the key.
  if (!keyFolder(root, key, &folder)) return fallback;
  SettingsFile values;
  if (!values.load(folder + "/" + kValuesFile)) return fallback;
  return values.getString(kValuesSection, name, fallback);
}
