// Data exchange between controls and fields, with the framework's refusals.

#include "frame/DataExchange.h"

#include "frame/Controls.h"
#include "frame/MessageBox.h"

#include <cwchar>
#include <cwctype>

namespace {
// Narrows a half-open range [a, b) from both ends: L"  42 " stops at a = 2, b = 4 and gives "42".
// Text of white space alone ends with a equal to b and gives an empty string, which the numeric
// readers test for separately.
std::wstring trimmed(const AString& text) {
  std::wstring s = text.wstr();
  size_t a = 0, b = s.size();
  while (a < b && std::iswspace(s[a])) ++a;
  while (b > a && std::iswspace(s[b - 1])) --b;
  return s.substr(a, b - a);
}
void refuse(CDataExchange* dx, const AString& message) {
  // The message comes first because Fail throws: nothing after it would run, and callers rely on
  // refuse not returning.
  AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
  dx->Fail();
}
// An integer field shown in decimal; on saving, text that is not a whole number from
// `minimum` to `maximum` is refused with `message`.
void exchangeInt(CDataExchange* dx, unsigned id, int& value, long minimum, long maximum,
                 const AString& message) {
  CWnd* c = dx->PrepareCtrl(id);
  if (!c) return;
  if (!dx->m_bSaveAndValidate) {
    c->SetWindowText(AString::format(L"%d", value));
    return;
  }
  const std::wstring s = trimmed(c->GetWindowText());
  wchar_t* end = nullptr;
  // wcstol sets errno on overflow but does not clear it on success, so an old ERANGE would refuse
  // a good number.
  errno = 0;
  const long v = s.empty() ? 0 : std::wcstol(s.c_str(), &end, 10);
  // The empty test must stay first: for empty text wcstol was not called and end is still null.
  // "12abc" leaves end at the 'a' and is refused, while "12" leaves it at the terminator.
  if (s.empty() || *end != L'\0' || errno == ERANGE || v < minimum || v > maximum)
    refuse(dx, message);
  value = static_cast<int>(v);
}
} // namespace

CWnd* CDataExchange::PrepareCtrl(unsigned id) {
  // Overwritten on each call, so Fail focuses the control looked up last, or none when that lookup
  // found nothing.
  m_pLastCtrl = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(id) : nullptr;
  return m_pLastCtrl;
}

void CDataExchange::Fail() {
  if (m_pLastCtrl && m_pLastCtrl->IsWindow()) m_pLastCtrl->SetFocus();
  throw DataExchangeFailure();
}

// Nothing is rolled back on a refusal: fields read before the refused one keep their new values,
// later ones are untouched. Exceptions of other types pass through.
bool runDataExchange(CWnd* window, bool saveAndValidate,
                     const std::function<void(CDataExchange*)>& exchange) {
  CDataExchange dx(window, saveAndValidate);
  try {
    exchange(&dx);
  } catch (const DataExchangeFailure&) {
    return false;
  }
  return true;
}

void DDX_Text(CDataExchange* dx, unsigned id, AString& value) {
  CWnd* c = dx->PrepareCtrl(id);
  if (!c) return;
  if (dx->m_bSaveAndValidate)
    value = c->GetWindowText();
  else
    c->SetWindowText(value);
}

void DDX_Text(CDataExchange* dx, unsigned id, int& value) {
  exchangeInt(dx, id, value, INT32_MIN, INT32_MAX, AString(L"Please enter an integer."));
}

void DDX_Text(CDataExchange* dx, unsigned id, double& value) {
  CWnd* c = dx->PrepareCtrl(id);
  if (!c) return;
  if (!dx->m_bSaveAndValidate) {
    // %g shows six significant digits, so 0.12345678 appears as 0.123457.
    c->SetWindowText(AString::format(L"%g", value));
    return;
  }
  const std::wstring s = trimmed(c->GetWindowText());
  wchar_t* end = nullptr;
  const double v = s.empty() ? 0.0 : std::wcstod(s.c_str(), &end);
  if (s.empty() || *end != L'\0') refuse(dx, AString(L"Please enter a number."));
  value = v;
}

void DDX_Check(CDataExchange* dx, unsigned id, int& value) {
  // The cast gives null both for a missing control and for one that is not a button; either way
  // value stays as it was.
  auto* b = dynamic_cast<CButton*>(dx->PrepareCtrl(id));
  if (!b) return;
  if (dx->m_bSaveAndValidate)
    value = b->GetCheck();
  else
    b->SetCheck(value);
}

void DDX_Check(CDataExchange* dx, unsigned id, bool& value) {
  int v = value ? 1 : 0;
  // The int starts from the current value, so a missing check box leaves the bool unchanged. On
  // reading, state 2 counts as true.
  DDX_Check(dx, id, v);
  value = v != 0;
}

void DDX_Radio(CDataExchange* dx, unsigned firstId, int& value) {
  CWnd* first = dx->PrepareCtrl(firstId);
  if (!first || !dx->m_pDlgWnd) return;
  int index = 0;
  if (dx->m_bSaveAndValidate) value = -1;
  for (CWnd* w : dx->m_pDlgWnd->getDlgGroup(first)) {
    auto* b = dynamic_cast<CButton*>(w);
    // Other controls in the group take no index: with a label between the first and second radio
    // buttons, the second is still 1.
    if (!b || b->getKind() != CButton::RadioButton) continue;
    if (dx->m_bSaveAndValidate) {
      if (b->GetCheck() && value < 0) value = index;
    } else {
      b->SetCheck(index == value ? 1 : 0);
    }
    ++index;
  }
}

namespace {
AString rangeMessage(int minimum, int maximum) {
  return AString::format(L"Please enter an integer between %d and %d.", minimum, maximum);
}
} // namespace

// Call it right after the exchange of the same control, since a refusal focuses the last one
// prepared. The value is already in its field by then, whereas DDX_TextInRange refuses before
// storing.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum) {
  if (!dx->m_bSaveAndValidate || (value >= minimum && value <= maximum)) return;
  refuse(dx, rangeMessage(minimum, maximum));
}

void DDX_TextInRange(CDataExchange* dx, unsigned id, int& value, int minimum, int maximum) {
  exchangeInt(dx, id, value, minimum, maximum, rangeMessage(minimum, maximum));
}
