/// \file ShellUndoHooks.h
/// The shell's part of undo: the shell document's editor and modified flag, whether its
/// window is in a merge, and the window titles after an undo.
#pragma once

/// Registers the shell's part with the undo manager (at the program's start).
void registerShellUndoHooks();
