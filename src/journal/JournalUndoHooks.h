/// \file JournalUndoHooks.h
/// The journal's part of undo: the "Transaction Successful" value of each commit and the
/// journaled multi-step undo and redo.
#pragma once

/// Registers the journal's part with the undo manager (at the program's start).
void registerJournalUndoHooks();
