/// \file UIEmulator.h
/// The user-interface emulator of training playback, which would move the mouse to what a
/// lesson's next event uses and show it. No emulator exists here: this one records what it
/// is asked to show, answers that it was shown, and makes no input of its own.
#pragma once

#include "tarnel/AString.h"

#include <cstdint>
#include <vector>

class UIEmulator {
public:
  /// The emulator of the process, given the command that pauses a playback (its parameter
  /// record's value).
  static UIEmulator* getInstance(int pauseCommand);

  int pauseCommand() const { return m_pauseCommand; }
  /// Records the item and answers that it was shown.
  bool animate(const AString& item);
  const std::vector<AString>& animated() const { return m_animated; }
  void clear() { m_animated.clear(); }
  /// Whether a mouse message is the emulator's own input: never, it makes none.
  bool isOwnInput(uintptr_t extraInfo) const { return false; }

private:
  int m_pauseCommand = 0;
  std::vector<AString> m_animated;
};
