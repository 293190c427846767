#include "tarnel/Hook.h"

#include "tarnel/Debug.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The live hooks in construction order. While a walk is under way, a hook that dies is
// blanked rather than erased, so the walk neither skips nor revisits anyone; the blanks
// are swept when the outermost walk ends. Hooks made during a walk wait for the next.
struct Registry {
  std::vector<Hook*> hooks;
  int walking = 0;
  bool terminating = false;
};

Registry& registry() {
  // Never destroyed: hooks owned by static objects may die after this file's statics.
  static auto* r = new Registry;
  return *r;
}

template <class F> void forEachHook(F&& f) {
  Registry& r = registry();
  struct Walk {
    Registry& r;
    explicit Walk(Registry& reg) : r(reg) { ++r.walking; }
    ~Walk() {
      if (--r.walking == 0)
        r.hooks.erase(std::remove(r.hooks.begin(), r.hooks.end(), nullptr), r.hooks.end());
    }
  } walk(r);
  const size_t n = r.hooks.size();
  for (size_t i = 0; i < n; ++i)
    if (Hook* h = r.hooks[i]) f(*h);
}

} // namespace

Hook::Hook() { registry().hooks.push_back(this); }

Hook::~Hook() {
  Registry& r = registry();
  auto it = std::find(r.hooks.begin(), r.hooks.end(), this);
  if (it == r.hooks.end()) return;
  if (r.walking > 0)
    *it = nullptr;
  else
    r.hooks.erase(it);
}

int Hook::handlePreCrashMessage(int) { return 0; }
int Hook::handlePostCrashMessage(int) { return 0; }
int Hook::handleTerminateProgram(Severity, bool, bool*) { return 0; }
int Hook::handleDiagnosticMessage(const AString&) { return 0; }
bool Hook::handleCancelCrash(bool) { return false; }
bool Hook::isInteractive() { return true; }

bool Hook::terminateProgram(Severity severity) {
  Registry& r = registry();
  if (r.terminating) return true;
  struct Guard {
    bool& flag;
    explicit Guard(bool& f) : flag(f) { flag = true; }
    ~Guard() { flag = false; }
  } guard(r.terminating);
  bool out = true;
  forEachHook([&](Hook& h) {
    try {
      h.handleTerminateProgram(severity, true, &out);
    } catch (const DbgCrashInTermination&) {
      // Reported already; the other hooks still get their turn.
    }
  });
  return out;
}

bool Hook::isTerminating() { return registry().terminating; }

void Hook::onPreCrashMessage(int kind) {
  forEachHook([&](Hook& h) { h.handlePreCrashMessage(kind); });
}

void Hook::onPostCrashMessage(int kind) {
  forEachHook([&](Hook& h) { h.handlePostCrashMessage(kind); });
}

void Hook::logDiagnosticMessage(const AString& message) {
  forEachHook([&](Hook& h) { h.handleDiagnosticMessage(message); });
}

bool Hook::onCancelCrash(bool cancel) {
  bool handled = false;
  forEachHook([&](Hook& h) { handled = h.handleCancelCrash(cancel) || handled; });
  return handled;
}

bool Hook::programIsInteractive() {
  bool interactive = true;
  forEachHook([&](Hook& h) { interactive = h.isInteractive() && interactive; });
  return interactive;
}

int Hook::liveCount() {
  const Registry& r = registry();
  return static_cast<int>(
      std::count_if(r.hooks.begin(), r.hooks.end(), [](const Hook* h) { return h != nullptr; }));
}

namespace {
std::atomic<bool> s_inHarness{false};
} // namespace

bool Hook::runningInHarness() { return s_inHarness.load(); }

void Hook::setRunningInHarness(bool inHarness) { s_inHarness.store(inHarness); }

void Hook::softexit(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}
