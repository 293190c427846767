/// \file JournalCommand.h
/// The journal event of a menu, toolbar or shortcut command: "QelJrn.Command" with the
/// command's prompt, id and symbol, replayed through the main window's routing.
#pragma once

#include "journal/JournalEvent.h"

#include <memory>

class JournalCommand : public JournalEvent {
public:
  JournalCommand(JournalFile* file, unsigned commandId)
      : JournalEvent(file), m_commandId(commandId) {}

  /// A command message reaching the main frame (low word of `wParam` the id), or null when
  /// nothing records or the message is not journaled: control notifications, messages
  /// from a control (`lParam` set), the journal's own play and stop, the window menu.
  static std::unique_ptr<JournalCommand> record(unsigned wParam, const void* lParam);
  /// An explicit command (the shell command's new or open, the multi-step undo).
  static std::unique_ptr<JournalCommand> recordId(unsigned commandId);
  /// A system command of the main frame: only closing it, as the exit command.
  static std::unique_ptr<JournalCommand> recordSysCommand(unsigned nID);

  /// "%s , %d , %s": the prompt (quoted for a literal), the id and its symbol.
  AString descriptor() const;
  unsigned getCommandId() const { return m_commandId; }

  void write(JournalOutput& out) override;
  /// Delivers the command when the main window's routing enables it; a disabled command
  /// stops the playback.
  void play() override;

private:
  unsigned m_commandId;
};
