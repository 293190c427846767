// Message boxes. The framework would show the box and journal its answer; here the answer
// source stands for the user, and without one (or with an answer the box does not offer)
// the box refuses safely.

#include "dialogs/StdMessage.h"

#include "dialogs/ADialog.h"
#include "dialogs/AnswerSource.h"
#include "tarnel/Debug.h"

namespace {

AString buttonCaption(int id) {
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

} // namespace

void messageBoxButtons(unsigned style, int* buttons, int* count) {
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

int safeMessageBoxAnswer(unsigned style) {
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

AString StdMessage::getText() const {
  AString text = AString::loadString(static_cast<int>(m_messageId));
  if (m_argCount == 1) return AString::format(text.c_str(), m_arg1.c_str());
  if (m_argCount == 2) return AString::format(text.c_str(), m_arg1.c_str(), m_arg2.c_str());
  return text;
}

int StdMessage::messageBox(unsigned style, unsigned) const {
  DBG_ASSERT_MSG(m_argCount >= 0 && m_argCount <= 2, "a message takes at most two arguments");
  DialogQuestion question;
  question.kind = DialogQuestion::MessageBox;
  question.id = m_messageId;
  question.text = getText();
  int buttons[3];
  int count = 0;
  messageBoxButtons(style, buttons, &count);
  for (int i = 0; i < count; ++i) question.buttons.append(DialogButton{buttons[i], buttonCaption(buttons[i])});

  AnswerSource* source = getAnswerSource();
  std::optional<int> answer = source ? source->answer(question) : std::nullopt;
  if (answer && question.offers(*answer)) return *answer;
  if (answer)
    dbgWarn(__LINE__, __FILE__, "the answer names no button of the message box",
            "the box refuses safely");
  return safeMessageBoxAnswer(style);
}

int stdMessageBox(unsigned messageId, unsigned style, unsigned helpId) {
  return StdMessage(messageId).messageBox(style, helpId);
}

int stdMessageBox(unsigned messageId, const AString& argument, unsigned style, unsigned helpId) {
  return StdMessage(messageId, argument).messageBox(style, helpId);
}

int stdMessageBox(unsigned messageId, const AString& first, const AString& second,
                  unsigned style, unsigned helpId) {
  return StdMessage(messageId, first, second).messageBox(style, helpId);
}
