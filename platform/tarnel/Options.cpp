/*
 * Keeps named settings in one map of text, whole-number and switch values, and hands itself to an
 * installed store for loading and saving. The typed getters and setters all pass through get and
 * set, so kinds are checked and replaced in one place. The application's named setters change the
 * map first and then save, so a failed save returns false while the new value stays in memory. The
 * store pointer is shared by the whole program; without a store, loading reports failure but
 * saving reports success.
 */
#include "tarnel/Options.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {
OptionsStore* s_pStore = nullptr;
constexpr std::string_view kSuppressOpenViewsWarning = "SuppressOpenViewsWarning";

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
} // namespace

Options& Options::instance() {
  static Options options;
  return options;
}

// Folds ASCII letters only, whatever the locale; other bytes compare as they are. "Monochrome" and
// "MONOCHROME" are equivalent here and so share one entry.
bool Options::NoCaseLess::operator()(std::string_view a, std::string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return lowerAscii(x) < lowerAscii(y); });
}

// The stored kind must match T exactly, as nothing is converted: after setInt("Monochrome", 1),
// getBool("Monochrome") still gives its fallback, false.
template <class T> T Options::get(std::string_view name, const T& fallback) const {
  auto it = m_values.find(name);
  if (it == m_values.end()) return fallback;
  const T* value = std::get_if<T>(&it->second);
  return value ? *value : fallback;
}

// Overwriting may change the kind of the value, but the key keeps the spelling it was first set
// with.
void Options::set(std::string_view name, Value value) {
  auto it = m_values.find(name);
  if (it == m_values.end())
    m_values.emplace(std::string(name), std::move(value));
  else
    it->second = std::move(value);
}

AString Options::getString(std::string_view name, const AString& fallback) const {
  return get<AString>(name, fallback);
}
int Options::getInt(std::string_view name, int fallback) const { return get<int>(name, fallback); }
bool Options::getBool(std::string_view name, bool fallback) const {
  return get<bool>(name, fallback);
}

void Options::setString(std::string_view name, const AString& value) {
  set(name, Value(std::in_place_type<AString>, value));
}
void Options::setInt(std::string_view name, int value) {
  set(name, Value(std::in_place_type<int>, value));
}
void Options::setBool(std::string_view name, bool value) {
  set(name, Value(std::in_place_type<bool>, value));
}

bool Options::contains(std::string_view name) const {
  return m_values.find(name) != m_values.end();
}

bool Options::remove(std::string_view name) {
  auto it = m_values.find(name);
  if (it == m_values.end()) return false;
  m_values.erase(it);
  return true;
}

void Options::clear() { m_values.clear(); }

// The pause is combined in at read time and never enters the map, so a save made during a pause
// still writes the user's own choice.
bool Options::getSuppressOpenViewsWarning() const {
  return m_openViewsWarningPaused || getBool(kSuppressOpenViewsWarning, false);
}
bool Options::setSuppressOpenViewsWarning(bool suppress) {
  setBool(kSuppressOpenViewsWarning, suppress);
  return saveOptions();
}

// The previous store is handed back undeleted, so a caller can put it back later.
OptionsStore* Options::setStore(OptionsStore* store) {
  OptionsStore* previous = s_pStore;
  s_pStore = store;
  return previous;
}

bool Options::loadOptions() { return s_pStore && s_pStore->load(*this); }

bool Options::saveOptions() const { return !s_pStore || s_pStore->save(*this); }

std::map<std::string, std::string> Options::textValues() const {
  std::map<std::string, std::string> out;
  for (const auto& [name, value] : m_values) {
    if (const AString* s = std::get_if<AString>(&value))
      out[name] = s->astr();
    else if (const int* i = std::get_if<int>(&value))
      out[name] = std::to_string(*i);
    else
      out[name] = std::get<bool>(value) ? "true" : "false";
  }
  return out;
}

void Options::setFromText(std::string_view name, const std::string& text) {
  // The match is exact: "True" is kept as text.
  if (text == "true" || text == "false") {
    setBool(name, text == "true");
    return;
  }
  // At most nine characters go to std::stoi, which keeps the result within a 32-bit int (999999999
  // at most), so the conversion cannot throw for range.
  bool digits = !text.empty() && text.size() < 10;
  // A minus sign counts only in front of something: "-5" is a number, while "-", "1-2" and "+5"
  // stay text.
  for (size_t i = 0; i < text.size() && digits; ++i)
    digits = (text[i] >= '0' && text[i] <= '9') || (i == 0 && text[i] == '-' && text.size() > 1);
  if (digits)
    setInt(name, std::stoi(text));
  else
    setString(name, AString(text));
}

bool Options::setDefaultTemplate(const AString& path) {
  setString("DefaultTemplate", path);
  return saveOptions();
}
bool Options::setTemplatePath(const AString& path) {
  setString("TemplatePath", path);
  return saveOptions();
}
bool Options::setAccuRenderRoot(const AString& path) {
  setString("AccuRenderRoot", path);
  return saveOptions();
}
bool Options::setSuppressAccuRenderWarning(bool suppress) {
  setBool("SuppressAccuRenderWarning", suppress);
  return saveOptions();
}
bool Options::setProjectPath(const AString& path) {
  setString("ProjectPath", path);
  return saveOptions();
}
bool Options::setNumberOfOpenViewsToWarn(int count) {
  setInt("NumberOfOpenViewsToWarn", count);
  return saveOptions();
}

bool Options::setUseGraphicsHardware(bool use) {
  setBool("UseGraphicsHardware", use);
  return saveOptions();
}
bool Options::setMonochrome(bool monochrome) {
  setBool("Monochrome", monochrome);
  return saveOptions();
}
bool Options::setInvertBackground(bool invert) {
  setBool("InvertBackground", invert);
  return saveOptions();
}

bool Options::validDefaultTemplate(const AString& path) {
  if (path.isEmpty()) return false;
  // With an error code the file query returns false for a missing or unreachable path instead of
  // throwing.
  std::error_code ec;
  const std::filesystem::path p(path.astr());
  if (!std::filesystem::is_regular_file(p, ec)) return false;
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), lowerAscii);
  return ext == ".zte";
}

bool Options::validTemplatePath(const AString& path) {
  std::error_code ec;
  return !path.isEmpty() && std::filesystem::is_directory(path.astr(), ec);
}
