#include "tarnel/Options.h"

#include <algorithm>

namespace {
constexpr std::string_view kSuppressOpenViewsWarning = "SuppressOpenViewsWarning";

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
} // namespace

Options& Options::instance() {
  static Options options;
  return options;
}

bool Options::NoCaseLess::operator()(std::string_view a, std::string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return lowerAscii(x) < lowerAscii(y); });
}

template <class T> T Options::get(std::string_view name, const T& fallback) const {
  auto it = m_values.find(name);
  if (it == m_values.end()) return fallback;
  const T* value = std::get_if<T>(&it->second);
  return value ? *value : fallback;
}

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

bool Options::contains(std::string_view name) const { return m_values.find(name) != m_values.end(); }

bool Options::remove(std::string_view name) {
  auto it = m_values.find(name);
  if (it == m_values.end()) return false;
  m_values.erase(it);
  return true;
}

void Options::clear() { m_values.clear(); }

bool Options::getSuppressOpenViewsWarning() const {
  return getBool(kSuppressOpenViewsWarning, false);
}
void Options::setSuppressOpenViewsWarning(bool suppress) {
  setBool(kSuppressOpenViewsWarning, suppress);
}
