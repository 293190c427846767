// The parts of undo that the layers above the model register.

#include "undo/UndoLayers.h"

namespace {
// Keeps one program-wide pointer per upper layer, which the undo manager fetches at each use and
// does without when null.
const UndoViewRecords* s_viewRecords = nullptr;
const UndoWindowRecords* s_windowRecords = nullptr;
// Null initializers take effect before any dynamic initialization, so a registration made that
// early is not overwritten.
const UndoShell* s_shell = nullptr;
const UndoJournal* s_journal = nullptr;
const UndoDialogs* s_dialogs = nullptr;
} // namespace

// Ownership stays with the caller: a replaced part is not deleted, and a registered one must
// outlive its registration.
void setUndoViewRecords(const UndoViewRecords* records) { s_viewRecords = records; }
const UndoViewRecords* undoViewRecords() { return s_viewRecords; }
void setUndoWindowRecords(const UndoWindowRecords* records) { s_windowRecords = records; }
const UndoWindowRecords* undoWindowRecords() { return s_windowRecords; }
void setUndoShell(const UndoShell* shell) { s_shell = shell; }
const UndoShell* undoShell() { return s_shell; }
void setUndoJournal(const UndoJournal* journal) { s_journal = journal; }
const UndoJournal* undoJournal() { return s_journal; }
void setUndoDialogs(const UndoDialogs* dialogs) { s_dialogs = dialogs; }
const UndoDialogs* undoDialogs() { return s_dialogs; }
