/// \file MessageBox.h
/// The framework's message box: its buttons by style, the answer that refuses safely, and
/// AfxMessageBox, which passes through the application's DoMessageBox hook.
#pragma once

#include "frame/FrameMessages.h"
#include "tarnel/AString.h"

/// The buttons of a style, in the order the box shows them (at most three).
void messageBoxButtons(unsigned style, int* buttons, int* count);
/// The caption of a message box button ("OK", "&Yes", ...); empty for another id.
AString messageBoxButtonCaption(int id);
/// The answer that refuses safely: Cancel where the box has it, No for Yes and No, Abort
/// for Abort, Retry and Ignore, OK for a box that only informs.
int safeMessageBoxAnswer(unsigned style);

/// The box as the framework shows it with nobody to click: the answer source answers (the
/// string id names the message for it, 0 for none); without a source, or with an answer the
/// box does not offer, the safe answer.
int showMessageBox(const AString& prompt, unsigned style, unsigned messageId = 0);

/// Every message box of the program: the application's DoMessageBox when there is an
/// application, else showMessageBox.
int AfxMessageBox(const AString& prompt, unsigned style = MB_OK, unsigned helpId = 0);
/// By string-table id.
int AfxMessageBox(unsigned stringId, unsigned style = MB_OK, unsigned helpId = 0);

/// The string id of the message box now being shown through AfxMessageBox by id (0 for a
/// prompt given as text); the answer source's question carries it.
unsigned currentMessageBoxId();
/// Names the message for the boxes shown inside its scope.
class MessageBoxIdScope {
public:
  explicit MessageBoxIdScope(unsigned id);
  ~MessageBoxIdScope();
  MessageBoxIdScope(const MessageBoxIdScope&) = delete;
  MessageBoxIdScope& operator=(const MessageBoxIdScope&) = delete;

private:
  unsigned m_previous;
};
