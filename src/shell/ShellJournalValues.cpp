// The shell's journal values.

#include "shell/ShellJournalValues.h"

#include "frame/FrameMessages.h"

namespace {
// Searched from front to back in both directions. Every id here is positive, which leaves -1 free
// to mean an unknown name.
const struct {
  int id;
  const wchar_t* name;
} kAnswers[] = {{IDOK, L"IDOK"},       {IDCANCEL, L"IDCANCEL"}, {IDABORT, L"IDABORT"},
                {IDRETRY, L"IDRETRY"}, {IDIGNORE, L"IDIGNORE"}, {IDYES, L"IDYES"},
                {IDNO, L"IDNO"},       {IDTRYAGAIN, L"IDTRYAGAIN"}, {IDCONTINUE, L"IDCONTINUE"}};

// "ANSWER , REST": the answer's name and what follows the first separator.
bool splitAnswer(const AString& text, int* answer, AString* rest) {
  const std::wstring& t = text.wstr();
  const size_t sep = t.find(L" , ");
  *answer = answerFromName(AString(t.substr(0, sep)));
  // The separator is three characters long. In "IDOK , plan.txt" it is found at 4, so the name is
  // the first four characters and the rest starts at 7. With no separator the whole text is the
  // name and the rest is empty.
  if (rest) *rest = sep == std::wstring::npos ? AString() : AString(t.substr(sep + 3));
  return *answer >= 0;
}
} // namespace

AString answerName(int answer) {
  for (const auto& a : kAnswers)
    if (a.id == answer) return AString(a.name);
  return AString();
}

int answerFromName(const AString& name) {
  for (const auto& a : kAnswers)
    if (name.wstr() == a.name) return a.id;
  return -1;
}

// The text say "hi" becomes "say ""hi""".
AString vbQuote(const AString& text) {
  std::wstring out = L"\"";
  for (wchar_t c : text.wstr()) {
    if (c == L'"') out += L'"';
    out += c;
  }
  out += L'"';
  return AString(out);
}

// The prompt Save? is written as """Save?""".
AString JournalDataMessageBox::toText() const {
  return AString(answerName(m_answer).wstr() + L" , " + vbQuote(vbQuote(m_prompt)).wstr());
}

bool JournalDataMessageBox::fromText(const AString& text) { return splitAnswer(text, &m_answer, nullptr); }

// The path is not quoted. One that itself contains the separator still reads back whole, because
// the split is at the first separator and no answer name contains one.
AString JournalDataFileNameAnswer::toText() const {
  return AString(answerName(m_answer).wstr() + L" , " + m_path.wstr());
}

bool JournalDataFileNameAnswer::fromText(const AString& text) {
  return splitAnswer(text, &m_answer, &m_path);
}
