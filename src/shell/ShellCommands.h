/// \file ShellCommands.h
/// The main frame's command queue and the command enabling of the headless shell: a posted
/// command waits in the queue until the message loop takes it, and whether a command is
/// enabled in a document is answered by the framework's command-UI test, which the headless
/// shell lets its owner (or a test) supply.
#pragma once

#include "tarnel/Arr.h"

#include <functional>

class MFCDoc;

/// Posts a command to the main frame's queue; it runs after the current message, never
/// inside its caller.
void postCommand(unsigned command);
/// The commands posted and not yet taken, oldest first.
const Arr<unsigned>& getPostedCommands();
/// The message loop's turn: hands over the posted commands and empties the queue.
Arr<unsigned> takePostedCommands();

/// Whether the command is enabled in the document (the framework's command-UI answer).
/// Every command is enabled unless a test has been installed.
bool isCommandEnabled(const MFCDoc* doc, int command);
using CommandEnabledTest = std::function<bool(const MFCDoc* doc, int command)>;
/// Installs the answer of isCommandEnabled; an empty function enables every command again.
void setCommandEnabledTest(CommandEnabledTest test);

/// The command the main window starts when a pending command cannot run: Modify unless the
/// main window names another (0 or a negative value restores Modify).
int getMainFrameDefaultCommand();
void setMainFrameDefaultCommand(int command);
