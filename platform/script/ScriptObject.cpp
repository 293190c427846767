/*
 * Matches member names with only the letters A to Z folded, so a lookup gives the same answer in
 * every locale.
 */
#include "script/ScriptObject.h"

namespace script {

namespace {
wchar_t fold(wchar_t c) {
  return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}
} // namespace

bool namesEqual(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

MemberNames::MemberNames(std::initializer_list<const wchar_t*> names) {
  for (const wchar_t* n : names) m_names.emplace_back(n);
}

// Searches in table order, so of two names differing only in case the second is never returned.
int MemberNames::find(std::wstring_view name) const {
  for (size_t i = 0; i < m_names.size(); ++i)
    if (namesEqual(m_names[i], name)) return static_cast<int>(i);
  return -1;
}

} // namespace script
