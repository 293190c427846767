// The Mauvel building module's part in exchange: automatic dimensioning, which an in-place
// copy suspends while the copies are made consistent, and the reload or import of a linked
// drawing, which the program's host carries out.

#include "../StandInCalls.h"
#include "exchange/LinkedFilesHost.h"

#include <dlfcn.h>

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

namespace {
LinkedFilesHost* linkedFilesHost() {
  using HostFn = LinkedFilesHost* (*)();
  static auto fn = reinterpret_cast<HostFn>(dlsym(RTLD_DEFAULT, "zolmoLinkedFilesHost"));
  return fn ? fn() : nullptr;
}
} // namespace

// Reloads a linked drawing from its file (the link is Loaded when it was read), or turns it
// into a plain import that stays in the document. Nothing in a program without exchange.
ZOLMO_MODULE_EXPORT void reloadOrImportLinkedInstance(ADocument* document, ElementId symbol,
                                                      bool reload) {
  LinkedFilesHost* host = linkedFilesHost();
  if (!host) return;
  if (reload)
    host->reloadLink(document, symbol);
  else
    host->makePlainImport(document, symbol);
}
