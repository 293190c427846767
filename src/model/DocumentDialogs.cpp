/*
 * Holds one program-wide dialogs pointer without owning it: install replaces it and deletes
 * nothing, and null clears it.
 */
#include "model/DocumentDialogs.h"

namespace {
DocumentDialogs*& installed() {
  static DocumentDialogs* dialogs = nullptr;
  return dialogs;
}
} // namespace

DocumentDialogs* DocumentDialogs::get() { return installed(); }
void DocumentDialogs::install(DocumentDialogs* dialogs) { installed() = dialogs; }

DocumentDialogs::~DocumentDialogs() = default;
