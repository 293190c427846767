/// \file PlayHost.h
/// Playback of a journal from the command line (zolmo --play), through the application,
/// and the seeding of a run's GUIDs.
#pragma once

#include "tarnel/AString.h"

#include <string>

/// Plays the journal file at `path` in the application, on a new project with a window of
/// its first view; 0 when it played to its end, 103 when the program no longer did what it
/// recorded, 1 for any other failure (the report on standard error names the journal
/// line). A file that is no journal is refused (1) and nothing plays.
int playJournal(const std::string& path);

/// A run that must store the same files each time (a test playing a journal twice) fixes
/// the GUIDs the documents take: with ZOLMO_GUID_SEED set to a number they are a fixed
/// sequence. False (reported on standard error) when it is set to anything else.
bool seedGuidsFromEnvironment();
