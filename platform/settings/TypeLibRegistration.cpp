/*
 * Reads the small text form of a type library and writes what it describes into the key-value
 * store. Registration parses the whole file first, so a malformed one is refused before the store
 * is touched. It then sets four values under one key made from the GUID and the version, and
 * records the registration last. Failures come back as an empty result or false, with the reason
 * in `error` if the caller passed a place for it.
 */
#include "settings/TypeLibRegistration.h"

#include "settings/KeyValueStore.h"

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* kClassesRoot = "HKEY_CLASSES_ROOT";
constexpr const char* kDefault = "@";
// A type library is a few lines; anything much larger is not one.
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;

bool isGuid(const std::string& text) {
  // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
  for (size_t i = 1; i < 37; ++i) {
    // The brace sits at index 0, so groups of 8, 4, 4, 4 and 12 digits put the dashes at 9, 14, 19
    // and 24.
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    const char c = text[i];
    if (dash ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Accepts digits, one dot, digits: "1.0" passes, while "1.", ".5" and "1.2.3" fail, the last
// because its second dot is not a digit.
bool isVersion(const std::string& text) {
  const size_t dot = text.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == text.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (i != dot && !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

std::optional<TypeLibrary> refuse(std::string* error, const std::string& why) {
  if (error) *error = why;
  return std::nullopt;
}

} // namespace

// The pointer leads into this object's own `interfaces`, so it is good only while the library
// lives unchanged. If a name occurs twice, the first entry is found.
const std::vector<std::string>* TypeLibrary::members(const std::string& interfaceName) const {
  for (const auto& [name, names] : interfaces)
    if (name == interfaceName) return &names;
  return nullptr;
}

std::optional<TypeLibrary> readTypeLibrary(const std::string& path, std::string* error) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return refuse(error, "the type library " + path + " cannot be read: " + ec.message());
  if (size > kMaxFileBytes) return refuse(error, "the type library " + path + " is too large");
  std::ifstream in(path, std::ios::binary);
  if (!in) return refuse(error, "the type library " + path + " cannot be opened");

  TypeLibrary library;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // The file is opened in binary, so a CRLF ending leaves its '\r' here; without this it would
    // keep a blank line from being skipped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '\'') continue;
    std::istringstream words(line);
    std::string kind, name;
    words >> kind >> name;
    const std::string where = path + " line " + std::to_string(number);
    if (kind == "library") {
      if (!library.name.empty()) return refuse(error, where + ": a second library line");
      words >> library.guid >> library.version;
      if (name.empty() || !isGuid(library.guid) || !isVersion(library.version))
        return refuse(error, where + ": not \"library NAME {GUID} MAJOR.MINOR\"");
      // Set only once the line has passed its checks: a filled name is what tells later lines that
      // the library line has been seen.
      library.name = name;
    } else if (kind == "interface") {
      if (library.name.empty())
        return refuse(error, where + ": an interface before the library line");
      if (name.empty()) return refuse(error, where + ": an interface without a name");
      std::vector<std::string> members;
      // File order is kept, since the position of a member stands for its dispatch id. An
      // interface with no members is accepted with an empty list.
      for (std::string member; words >> member;) members.push_back(member);
      library.interfaces.emplace_back(name, std::move(members));
    } else {
      return refuse(error, where + ": neither a library nor an interface line");
    }
  }
  if (library.name.empty()) return refuse(error, "the type library " + path + " names no library");
  return library;
}

bool registerTypeLibrary(const std::string& path, std::string* error) {
  const std::optional<TypeLibrary> library = readTypeLibrary(path, error);
  if (!library) return false;
  // Made absolute so that the stored path does not depend on the folder the program was started
  // in; "." and ".." are folded as text, without following links.
  const std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
  const std::string key = "TypeLib\\" + library->guid + "\\" + library->version;
  KeyValueStore& store = KeyValueStore::instance();
  const bool written =
      store.setValue(kClassesRoot, key, kDefault, AString(library->name)) &&
      store.setValue(kClassesRoot, key + "\\0\\linux", kDefault, AString(absolute)) &&
      store.setValue(kClassesRoot, key + "\\FLAGS", kDefault, AString(L"0")) &&
      store.setValue(kClassesRoot, key + "\\HELPDIR", kDefault,
                     AString(std::filesystem::path(absolute).parent_path().string()));
  if (!written) {
    if (error) *error = "the registry refused the keys of " + key;
    return false;
  }
  store.recordRegistration(
      AString("RegisterTypeLib " + std::filesystem::path(absolute).filename().string()));
  return true;
}
