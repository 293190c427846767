/// \file PlayHost.h
/// The journal host of a headless playback (zolmo --play): the main window routes the
/// journal's commands, the message queue is pumped between events, and the active view's
/// document is the journal's active document.
#pragma once

#include "tarnel/AString.h"

/// Plays the journal file at `path` on a new project with a window of its first view;
/// 0 when it played to its end, 103 when the program no longer did what it recorded, 1
/// for any other failure (the report on standard error names the journal line).
int playJournal(const std::string& path);

/// A run that must store the same files each time (a test playing a journal twice) fixes
/// the GUIDs the documents take: with ZOLMO_GUID_SEED set to a number they are a fixed
/// sequence. False (reported on standard error) when it is set to anything else.
bool seedGuidsFromEnvironment();
