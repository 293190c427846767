/// \file Environment.h
/// What the framework would read from the machine, settable: the screen's size, the state
/// of the keys and the clock. Tests and journal playback set them; the defaults are those of
/// an ordinary desktop with no key held.
#pragma once

#include <cstdint>

// Virtual keys the program names.
constexpr unsigned VK_BACK = 0x08;
constexpr unsigned VK_TAB = 0x09;
constexpr unsigned VK_RETURN = 0x0D;
constexpr unsigned VK_SHIFT = 0x10;
constexpr unsigned VK_CONTROL = 0x11;
constexpr unsigned VK_MENU = 0x12;
constexpr unsigned VK_ESCAPE = 0x1B;
constexpr unsigned VK_INSERT = 0x2D;
constexpr unsigned VK_DELETE = 0x2E;
constexpr unsigned VK_F1 = 0x70;
constexpr unsigned VK_F5 = 0x74;
constexpr unsigned VK_F6 = 0x75;

class FrameEnvironment {
public:
  /// The desktop's size in pixels (HORZRES, VERTRES): 1600 by 1200 unless set.
  static int screenWidth();
  static int screenHeight();
  static void setScreenSize(int width, int height);

  /// Whether the key is held (the high bit of GetKeyState).
  static bool isKeyDown(unsigned virtualKey);
  static void setKeyDown(unsigned virtualKey, bool down);
  /// Releases every key.
  static void releaseAllKeys();

  /// The clock in seconds since the epoch: the real one unless a time was set.
  static int64_t currentTime();
  /// Fixes the clock at `seconds`; a negative value gives the real clock back.
  static void setCurrentTime(int64_t seconds);

  /// The mouse cursor's position on the screen (SetCursorPos, GetCursorPos): 0, 0 unless set.
  static void setCursorPos(int x, int y);
  static int cursorX();
  static int cursorY();

  /// Puts every setting back to its default.
  static void reset();
};
