/// \file Application.h
/// The program run as the application: start-up with the command line, the message loop
/// and shutdown, for a project file or a journal to play and the application's switches.
#pragma once

/// Whether the command line is the application's: it starts with one of the application's
/// switches (after "/" or a single "-") or with an existing file (a project or a journal),
/// rather than with one of the program's own options.
bool isApplicationCommandLine(int argc, char** argv);
#include "tarnel/AString.h"

#include <vector>

/// Runs the application: InitInstance, the loop, ExitInstance; the exit code.
int runApplication(int argc, char** argv);
/// The same on the command line's words after the program's name; with
/// `playOnNewProject` a journal among them plays on a new project with a window of its
/// first view instead of on none.
int runApplication(const std::vector<AString>& args, bool playOnNewProject);
