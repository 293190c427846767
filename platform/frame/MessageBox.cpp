// Message boxes of the headless framework.

#include "frame/MessageBox.h"

#include "frame/AnswerSource.h"
#include "frame/WinApp.h"
#include "tarnel/Debug.h"

#include <initializer_list>

namespace {
// Chooses a message box's buttons from its style, puts the prompt to the answer source as a
// question and returns the id of the chosen button, or the refusing one when no usable answer
// comes. With an application present AfxMessageBox goes through its DoMessageBox, whose default
// comes back to showMessageBox. The id of a prompt from the string table travels beside these
// calls in this one variable, which MessageBoxIdScope sets and restores.
unsigned s_currentId = 0;
} // namespace

void messageBoxButtons(unsigned style, int* buttons, int* count) {
  // Each case overwrites the ids and the count, so the caller's array must have room for three.
  // MB_YESNO sets the count to 2 and leaves the third slot untouched.
  auto set = [&](std::initializer_list<int> ids) {
    *count = 0;
    for (int id : ids) buttons[(*count)++] = id;
  };
  switch (style & MB_TYPEMASK) {
  case MB_OKCANCEL: set({IDOK, IDCANCEL}); break;
  case MB_ABORTRETRYIGNORE: set({IDABORT, IDRETRY, IDIGNORE}); break;
  case MB_YESNOCANCEL: set({IDYES, IDNO, IDCANCEL}); break;
  case MB_YESNO: set({IDYES, IDNO}); break;
  case MB_RETRYCANCEL: set({IDRETRY, IDCANCEL}); break;
  case MB_CANCELTRYCONTINUE: set({IDCANCEL, IDTRYAGAIN, IDCONTINUE}); break;
  // MB_OK, and types the framework does not know, which it shows as OK alone.
  default: set({IDOK}); break;
  }
}

AString messageBoxButtonCaption(int id) {
  switch (id) {
  case IDOK: return AString(L"OK");
  case IDCANCEL: return AString(L"Cancel");
  case IDABORT: return AString(L"&Abort");
  case IDRETRY: return AString(L"&Retry");
  case IDIGNORE: return AString(L"&Ignore");
  case IDYES: return AString(L"&Yes");
  case IDNO: return AString(L"&No");
  case IDTRYAGAIN: return AString(L"&Try Again");
  case IDCONTINUE: return AString(L"&Continue");
  default: return AString();
  }
}

int safeMessageBoxAnswer(unsigned style) {
  // Must stay in step with messageBoxButtons: each id returned here is one of the buttons that
  // function gives for the same style.
  switch (style & MB_TYPEMASK) {
  case MB_OKCANCEL:
  case MB_YESNOCANCEL:
  case MB_RETRYCANCEL:
  case MB_CANCELTRYCONTINUE: return IDCANCEL;
  case MB_ABORTRETRYIGNORE: return IDABORT;
  case MB_YESNO: return IDNO;
  default: return IDOK;
  }
}

int showMessageBox(const AString& prompt, unsigned style, unsigned messageId) {
  DialogQuestion question;
  question.kind = DialogQuestion::MessageBox;
  question.id = messageId;
  question.text = prompt;
  int buttons[3];
  int count = 0;
  messageBoxButtons(style, buttons, &count);
  for (int i = 0; i < count; ++i)
    question.buttons.append(DialogButton{buttons[i], messageBoxButtonCaption(buttons[i])});
  AnswerSource* source = getAnswerSource();
  std::optional<int> answer = source ? source->answer(question) : std::nullopt;
  // An answer counts only when the box has that button: IDYES given to an MB_OKCANCEL box is
  // warned about and becomes IDCANCEL. Having no answer at all gives the same result without the
  // warning.
  if (answer && question.offers(*answer)) return *answer;
  if (answer)
    dbgWarn(__LINE__, __FILE__, "the answer names no button of the message box",
            "the box refuses safely");
  return safeMessageBoxAnswer(style);
}

int AfxMessageBox(const AString& prompt, unsigned style, unsigned helpId) {
  if (CWinApp* app = AfxGetApp()) return app->DoMessageBox(prompt, style, helpId);
  return showMessageBox(prompt, style, s_currentId);
}

int AfxMessageBox(unsigned stringId, unsigned style, unsigned helpId) {
  // Lives until the box has been answered, so the id is in place for the application's hook and
  // for the direct path alike.
  MessageBoxIdScope named(stringId);
  return AfxMessageBox(AString::loadString(static_cast<int>(stringId)), style, helpId);
}

unsigned currentMessageBoxId() { return s_currentId; }

// Scopes nest: a box with id 7 opened under id 5 sees 7, and leaving its scope, even by an
// exception, brings 5 back.
MessageBoxIdScope::MessageBoxIdScope(unsigned id) : m_previous(s_currentId) { s_currentId = id; }
MessageBoxIdScope::~MessageBoxIdScope() { s_currentId = m_previous; }
