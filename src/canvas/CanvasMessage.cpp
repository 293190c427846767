/*
 * Builds a message's text and shows its box through a registered function, or answers with a
 * refusing button when there is none.
 */
#include "canvas/CanvasMessage.h"

#include "model/DocumentDialogs.h"

namespace {

CanvasMessageBox s_messageBox = nullptr;

// The button ids of the framework's message boxes.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdAbort = 3;
constexpr int kIdNo = 7;

int refusingAnswer(unsigned style) {
  // The mask drops the icon and default-button bits, so MB_YESNO | MB_ICONQUESTION still matches
  // MB_YESNO and answers 7.
  switch (style & MB_TYPEMASK) {
  case MB_OKCANCEL:
  case MB_YESNOCANCEL:
  case MB_RETRYCANCEL:
  case MB_CANCELTRYCONTINUE: return kIdCancel;
  case MB_ABORTRETRYIGNORE: return kIdAbort;
  case MB_YESNO: return kIdNo;
  default: return kIdOk;
  }
}

} // namespace

AString CanvasMessage::getText() const {
  AString text = AString::loadString(static_cast<int>(m_messageId));
  // The text is used as a format only when there is an argument; otherwise a percent sign in it
  // stays literal.
  if (m_argCount == 1) return AString::format(text.c_str(), m_arg1.c_str());
  return text;
}

int CanvasMessage::messageBox(unsigned style, unsigned helpId) const {
  if (!s_messageBox) return refusingAnswer(style);
  return s_messageBox(*this, style, helpId);
}

void CanvasMessage::setMessageBox(CanvasMessageBox box) { s_messageBox = box; }
