/*
 * One process-wide flag and filter, set by install and remove and consulted by passes.
 */
#include "os/MouseHook.h"

namespace os {

namespace {
struct State {
  bool installed = false;
  MouseHook::Filter filter;
};
State& state() {
  static State s;
  return s;
}
} // namespace

bool MouseHook::install(Filter filter) {
  state().installed = true;
  state().filter = std::move(filter);
  return true;
}

void MouseHook::remove() {
  state().installed = false;
  state().filter = nullptr;
}

bool MouseHook::isInstalled() { return state().installed; }

bool MouseHook::passes(uintptr_t extraInfo) {
  const State& s = state();
  if (!s.installed) return true;
  // An empty filter blocks every message. It is tested first because calling an empty
  // std::function throws.
  return s.filter && s.filter(extraInfo);
}

} // namespace os
