// The parts of undo that the layers above the model register.

#include "undo/UndoLayers.h"

namespace {
const UndoViewRecords* s_viewRecords = nullptr;
const UndoWindowRecords* s_windowRecords = nullptr;
const UndoShell* s_shell = nullptr;
} // namespace

void setUndoViewRecords(const UndoViewRecords* records) { s_viewRecords = records; }
const UndoViewRecords* undoViewRecords() { return s_viewRecords; }
void setUndoWindowRecords(const UndoWindowRecords* records) { s_windowRecords = records; }
const UndoWindowRecords* undoWindowRecords() { return s_windowRecords; }
void setUndoShell(const UndoShell* shell) { s_shell = shell; }
const UndoShell* undoShell() { return s_shell; }
