/// \file CanvasJournalLink.h
/// The canvases' side of the journal: their values recorded in the journal and played
/// from it, and their value classes.
#pragma once

#include <functional>

/// How a mouse event of a view window is recorded (the shell, which owns the mouse event,
/// sets it).
using CanvasMouseRecorder = std::function<void(int kind, unsigned flags, int x, int y)>;
void setCanvasMouseRecorder(CanvasMouseRecorder recorder);

/// Registers the canvases' values and the journal behind CanvasJournal.
void registerCanvasJournal();
