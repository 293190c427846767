/// \file CanvasMessage.h
/// Message boxes the canvases and editors show: a request for a string-table text with up
/// to one argument, shown by whatever the dialogs register. Validators fill one in for
/// their caller.
#pragma once

#include "tarnel/AString.h"

class CanvasMessage;

/// Shows a message box and answers the button pressed (6 Yes, 7 No, 1 OK, 2 Cancel).
using CanvasMessageBox = int (*)(const CanvasMessage& message, unsigned style, unsigned helpId);

class CanvasMessage {
public:
  explicit CanvasMessage(unsigned messageId = 0) : m_messageId(messageId) {}
  CanvasMessage(unsigned messageId, const AString& argument)
      : m_messageId(messageId), m_argCount(1), m_arg1(argument) {}

  /// The string-table text, formatted with the argument when there is one.
  AString getText() const;
  /// Shows the box through the registered one; without one nobody can answer and the box
  /// refuses safely (No where it asks Yes or No, Cancel where it offers it, else OK).
  int messageBox(unsigned style, unsigned helpId) const;

  /// Registered by the dialogs at start-up; null removes it.
  static void setMessageBox(CanvasMessageBox box);

  unsigned m_messageId;
  int m_argCount = 0;
  AString m_arg1;
};
