/// \file ShellCommands.h
/// The program's posted work and command enabling: a posted command or function is the main
/// frame's message 0x8001, run from its message loop one journal-event level deeper;
/// whether a command is enabled is the framework's update answer along the document's
/// command route.
#pragma once

#include "tarnel/Arr.h"

class MFCDoc;

/// A function the main frame runs from its message loop, with its argument.
using QueuedFunction = void (*)(void* argument);
/// Posts the call to the main window (message 0x8001); it runs when the message loop gets
/// to it, never inside its caller. Without a main window the call is lost, as the system's
/// posted message to no window is.
void postQueuedFunction(QueuedFunction function, void* argument);
/// The loop's turn: runs every queued message, the calls posted meanwhile too; the number
/// of posted calls run.
int runQueuedFunctions();
/// The calls posted and not yet run.
int getQueuedFunctionCount();

/// Posts a command to the main frame: it runs through the frame's base handling, so it is
/// not recorded as a command of its own.
void postCommand(unsigned command);
/// The commands posted and not yet run, oldest first.
Arr<unsigned> getPostedCommands();
/// Takes the posted commands off the queue without running them.
Arr<unsigned> takePostedCommands();

/// Whether the command is enabled for the document: the update answer of the first step of
/// its route that answers (the document, the main frame, the application). The commands of
/// the building modules' tools are not on the route yet, so a command that no step answers
/// counts as enabled.
bool isCommandEnabled(const MFCDoc* doc, int command);

/// The command the main window starts when a pending command cannot run: Modify unless the
/// main window names another (0 or a negative value restores Modify).
int getMainFrameDefaultCommand();
void setMainFrameDefaultCommand(int command);
