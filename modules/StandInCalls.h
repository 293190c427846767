/// \file StandInCalls.h
/// What the two building-module stand-ins share: the export marker, and a call count per
/// exported function that tests read to see that a call by name reached the module.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>

/// The stand-ins build with hidden visibility: only what the program looks up is exported.
#define ZOLMO_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

/// Counts the calls of a fixed list of exported functions. User-interface thread only, as
/// every call into the modules is.
template <std::size_t N> class StandInCalls {
public:
  explicit constexpr StandInCalls(const std::array<const char*, N>& names) : m_names(names) {}

  /// Counts a call of `name`, one of the list (callers pass __func__).
  void note(const char* name) {
    if (int i = indexOf(name); i >= 0) ++m_counts[static_cast<std::size_t>(i)];
  }
  /// The calls of `name` so far; -1 when the module does not export it.
  int count(const char* name) const {
    int i = indexOf(name);
    return i < 0 ? -1 : m_counts[static_cast<std::size_t>(i)];
  }

private:
  int indexOf(const char* name) const {
    for (std::size_t i = 0; name && i < N; ++i)
      if (std::strcmp(m_names[i], name) == 0) return static_cast<int>(i);
    return -1;
  }

  std::array<const char*, N> m_names;
  std::array<int, N> m_counts{};
};
