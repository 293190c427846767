/// \file ShellUndoHooks.h
/// The shell's part of undo: the shell document's editor and modified flag, the journal
/// values of commits and of the multi-step undo, the window titles, and the developer's
/// look at what a commit recorded.
#pragma once

/// Registers the shell's part with the undo manager (at the program's start).
void registerShellUndoHooks();
