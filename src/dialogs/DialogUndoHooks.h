/// \file DialogUndoHooks.h
/// The dialogs' part of undo: the developer's look at what a commit recorded (debug
/// switch 4).
#pragma once

/// Registers the dialogs' part with the undo manager (at the program's start).
void registerDialogUndoHooks();
