// The Mauvel building module's part in copying elements: automatic dimensioning, which an
// in-place copy suspends while the copies are made consistent.

#include "../StandInCalls.h"

class ADocument;

namespace {
bool s_autodimSuspended = false;
} // namespace

// Suspends (true) or resumes automatic dimensioning; answers the state it replaced.
ZOLMO_MODULE_EXPORT bool suspendAutodim(ADocument* document, bool suspend) {
  bool previous = s_autodimSuspended;
  s_autodimSuspended = suspend;
  return previous;
}

/// For tests: whether automatic dimensioning is suspended now.
ZOLMO_MODULE_EXPORT bool zolmoAutodimSuspended() { return s_autodimSuspended; }
