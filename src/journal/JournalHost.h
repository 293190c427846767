/// \file JournalHost.h
/// What the journal needs of the windows above it: the main window, the message pump,
/// commands, the active document, the modal top and the reports. The shell implements it
/// and the program registers it; without one the journal runs headless.
#pragma once

#include "tarnel/AString.h"

#include <cstdint>
#include <functional>

/// The journal's one door to windows, dialogs and documents. Every operation has a
/// headless answer: no main window, nothing to pump, no command enabled, no document.
class JournalHost {
public:
  virtual ~JournalHost();

  /// Whether the program has its main window (document variables are written, and
  /// journals played, only with one).
  virtual bool hasMainWindow() const { return false; }
  /// Dispatches every pending message and posted function of the program, dropping the
  /// user's own mouse and keyboard input; called between played events.
  virtual void pumpMessages() {}
  /// Whether the main window's command routing enables `commandId` now.
  virtual bool isCommandEnabled(unsigned /*commandId*/) { return false; }
  /// Delivers `commandId` to the main window as a menu command (not recorded again).
  virtual void runCommand(unsigned /*commandId*/) {}
  /// The path name of the active view's document; empty when there is none.
  virtual AString activeDocumentPath() const { return AString(); }
  /// An identity of the active document window (a training lesson shows its context menu
  /// there); 0 when there is none.
  virtual uintptr_t activeDocumentWindow() const { return 0; }
  /// An identity of the modal window on top (null when none is open); a played event
  /// meant for a modal dialog checks it is still the one on top.
  virtual const void* modalTop() const { return nullptr; }
  /// Shows a report that does not end the program (the out-of-sequence report of an
  /// interactive playback). Headless, the report has already been logged.
  virtual void showReport(const AString& /*message*/) {}
  /// Waits in a modal loop while `paused` holds (a paused training playback): the
  /// program's messages run meanwhile, the panel's Continue and a posted Continue among
  /// them. True when the wait ended because `paused` no longer holds; false when the loop
  /// ended with nothing left to answer it. Headless, nothing can continue: false at once.
  virtual bool waitWhilePaused(const std::function<bool()>& /*paused*/) { return false; }

  /// The registered host, or the headless one.
  static JournalHost& get();
  /// Not owned; null restores the headless host.
  static void install(JournalHost* host);
};
