/// \file JournalEvent.h
/// Recorded journal events: a command or another user action opens an event at the
/// current nesting depth and closes it when done, so that a replay nests them the same way.
#pragma once

#include "tarnel/Owner.h"

/// The nesting depth of the journal events in progress; 1 when none is. Whoever begins an
/// event raises it by one and lowers it again at the event's end.
extern int journalEventDepth;

/// An event of the journal being recorded.
class JournalEvent {
public:
  JournalEvent() = default;
  virtual ~JournalEvent() = default;
  JournalEvent(const JournalEvent&) = delete;
  JournalEvent& operator=(const JournalEvent&) = delete;

  /// Opens and closes the event at `depth` (only while recording).
  void begin(int depth);
  void end(int depth);
  bool isOpen() const { return m_open; }
  int getDepth() const { return m_depth; }

protected:
  /// The event's line, written when it opens.
  virtual void writeBegin() const {}

private:
  bool m_open = false;
  int m_depth = 0;
};

/// The event of a command the user chose.
class JournalCommand : public JournalEvent {
public:
  /// The event of `commandId` while a journal records, else null.
  static Owner<JournalEvent> record(int commandId, int flags);

  int getCommandId() const { return m_commandId; }

protected:
  void writeBegin() const override;

private:
  JournalCommand(int commandId, int flags) : m_commandId(commandId), m_flags(flags) {}

  int m_commandId;
  int m_flags;
};
