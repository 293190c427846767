// The journal's open tables once every layer has registered: the automation object's verbs,
// against the list journals are written in.

#include "journal/XJournal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

namespace {

std::wstring lowered(const AString& text) {
  std::wstring s = text.wstr();
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
  return s;
}

TEST(JournalTables, TheJournalObjectAnswersEveryVerbOfTheJournalsAndNoOther) {
  const std::vector<std::wstring> members = {
      L"DebugBreak",    L"Version",       L"Command",       L"Return",          L"ModelPosition",
      L"ModelOrientation", L"LButtonDblClk", L"RButtonDblClk", L"LButtonDown",  L"LButtonUp",
      L"RButtonDown",   L"RButtonUp",     L"MButtonDblClk", L"MButtonUp",       L"MButtonDown",
      L"MouseMove",     L"CheckBox",      L"ComboBox",      L"RadioButton",     L"PushButton",
      L"Edit",          L"ListBox",       L"ViewActivate",  L"ViewPageScale",   L"ViewPageOrigin",
      L"ViewProjection", L"GridRow",      L"ViewPageRect",  L"MessageBox",      L"FileName",
      L"Attribute",     L"ActiveDocument", L"ViewResolution", L"Data",          L"Key",
      L"Activate",      L"Size",          L"Scroll",        L"Close",           L"PropPageActivate",
      L"Grid",          L"Browser",       L"Wheel",         L"DesignBar",       L"Directive",
      L"DropFiles"};
  ASSERT_EQ(members.size(), 46u);
  std::vector<std::wstring> expected;
  for (const std::wstring& m : members) expected.push_back(lowered(AString(m)));
  std::vector<std::wstring> registered;
  for (const AString& name : XJournal::verbNames()) registered.push_back(lowered(name));
  std::sort(expected.begin(), expected.end());
  std::sort(registered.begin(), registered.end());
  EXPECT_EQ(registered, expected);
}

} // namespace
