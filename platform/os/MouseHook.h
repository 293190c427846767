/// \file MouseHook.h
/// The thread mouse hook of a playback: while it is installed the user's mouse does nothing.
/// Here it is a gate that the program's input asks before it takes a mouse message from the
/// user; a filter may let some messages through (the training emulator's own).
#pragma once

#include <cstdint>
#include <functional>

namespace os {

class MouseHook {
public:
  /// Whether a message with this extra information goes through while the hook is in.
  using Filter = std::function<bool(uintptr_t extraInfo)>;

  /// Installs the hook (with an optional filter); true when it is in. Installing again
  /// replaces the filter.
  static bool install(Filter filter = nullptr);
  static void remove();
  static bool isInstalled();
  /// Whether a mouse message of the user reaches the program: always without the hook;
  /// with it, only what the filter lets through.
  static bool passes(uintptr_t extraInfo = 0);
};

} // namespace os
