/// \file DebugModeTable.h
/// The developer's debug switches: numbered modes, each with a name for the command line
/// ("debugmode <name>") and the selection dialog.
#pragma once

#include "tarnel/AString.h"

class DebugModeTable {
public:
  /// Modes are numbered 0 to kModeCount - 1.
  static constexpr int kModeCount = 41;

  /// Whether the mode is on; false for a number outside the table.
  static bool isSet(int mode);
  /// Turns a mode on or off; a number outside the table is ignored with a warning.
  static void setMode(int mode, bool on);
  /// Turns every mode off.
  static void clearAll();
  /// The mode a name stands for (compared without regard to case), or -1.
  static int getModeFromString(const AString& word);
  /// The mode's name: its own, or "mode<N>" for a mode that has none yet; empty outside
  /// the table.
  static AString getModeName(int mode);

  /// Sets a mode for its lifetime and then puts back what was there.
  class ScopedMode {
  public:
    ScopedMode(int mode, bool on);
    ~ScopedMode();
    ScopedMode(const ScopedMode&) = delete;
    ScopedMode& operator=(const ScopedMode&) = delete;

  private:
    int m_mode;
    bool m_previous;
  };
};
