/// \file StdMessage.h
/// Message boxes by string-table id: the message request (text id and up to two arguments)
/// and stdMessageBox, whose answer comes from the program's answer source.
#pragma once

#include "frame/MessageBox.h"
#include "model/DocumentDialogs.h"
#include "tarnel/AString.h"

/// A message request: the string-table id of the text and up to two arguments for its
/// "%s" placeholders. Validators fill one in for their caller.
class StdMessage {
public:
  explicit StdMessage(unsigned messageId = 0) : m_messageId(messageId) {}
  StdMessage(unsigned messageId, const AString& argument)
      : m_messageId(messageId), m_argCount(1), m_arg1(argument) {}
  StdMessage(unsigned messageId, const AString& first, const AString& second)
      : m_messageId(messageId), m_argCount(2), m_arg1(first), m_arg2(second) {}

  /// The text shown: the string-table entry, formatted with the arguments.
  AString getText() const;
  /// Shows the message box and returns the button that answered. An argument count outside
  /// 0 to 2 is a broken invariant.
  int messageBox(unsigned style, unsigned helpId) const;

  unsigned m_messageId;
  int m_argCount = 0;
  AString m_arg1;
  AString m_arg2;
};

int stdMessageBox(unsigned messageId, unsigned style = MB_OK, unsigned helpId = 0);
int stdMessageBox(unsigned messageId, const AString& argument, unsigned style = MB_OK,
                  unsigned helpId = 0);
int stdMessageBox(unsigned messageId, const AString& first, const AString& second,
                  unsigned style = MB_OK, unsigned helpId = 0);
