/*
 * Routes journaled values to the registered journal through one static pointer; while it is null,
 * a do-nothing instance stands in, so callers need no null test. Mute objects raise and lower a
 * shared depth, which both pass functions check before they reach the journal.
 */
#include "canvas/CanvasJournal.h"
#include "canvas/CanvasCamera.h"
#include "canvas/CanvasWindow.h"
#include "canvas/ViewFrame.h"

CanvasWindow::~CanvasWindow() = default;
CanvasCamera::~CanvasCamera() = default;
ViewFrame::~ViewFrame() = default;
CanvasJournal::~CanvasJournal() = default;

namespace {
CanvasJournal* s_pJournal = nullptr;
// A depth, not a flag, so the end of a nested mute leaves the outer one in force.
int s_muteDepth = 0;
} // namespace

CanvasJournal& CanvasJournal::get() {
  static CanvasJournal none;
  return s_pJournal ? *s_pJournal : none;
}

void CanvasJournal::set(CanvasJournal* journal) { s_pJournal = journal; }

bool CanvasJournal::isMuted() { return s_muteDepth > 0; }

bool CanvasJournal::pass(const char* name, const char* version, double* values, int count,
                         bool maySkip) {
  if (isMuted()) return false;
  return get().lookAhead(name, version, values, count, maySkip);
}

bool CanvasJournal::passText(const char* name, const char* version, AString* value) {
  if (isMuted()) return false;
  return get().lookAheadText(name, version, value);
}

CanvasJournalMute::CanvasJournalMute() { ++s_muteDepth; }
CanvasJournalMute::~CanvasJournalMute() { --s_muteDepth; }
