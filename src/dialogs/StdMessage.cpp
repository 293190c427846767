// Message boxes by string id. They pass through the framework's message box, whose answer
// comes from the answer source; without one (or with an answer the box does not offer) the
// box refuses safely.

#include "dialogs/StdMessage.h"

#include "dialogs/ADialog.h"
#include "frame/MessageBox.h"
#include "tarnel/Debug.h"

AString StdMessage::getText() const {
  AString text = AString::loadString(static_cast<int>(m_messageId));
  if (m_argCount == 1) return AString::format(text.c_str(), m_arg1.c_str());
  if (m_argCount == 2) return AString::format(text.c_str(), m_arg1.c_str(), m_arg2.c_str());
  return text;
}

int StdMessage::messageBox(unsigned style, unsigned helpId) const {
  DBG_ASSERT_MSG(m_argCount >= 0 && m_argCount <= 2, "a message takes at most two arguments");
  // Through the framework's hook, so that the application journals the answer.
  MessageBoxIdScope named(m_messageId);
  return AfxMessageBox(getText(), style, helpId);
}

int stdMessageBox(unsigned messageId, unsigned style, unsigned helpId) {
  return StdMessage(messageId).messageBox(style, helpId);
}

int stdMessageBox(unsigned messageId, const AString& argument, unsigned style, unsigned helpId) {
  return StdMessage(messageId, argument).messageBox(style, helpId);
}

int stdMessageBox(unsigned messageId, const AString& first, const AString& second, unsigned style,
                  unsigned helpId) {
  return StdMessage(messageId, first, second).messageBox(style, helpId);
}
