/// \file CanvasJournalLink.h
/// The canvases' side of the journal: the names of their values, and the recording of a
/// view window's mouse event, which the shell owns.
#pragma once

#include <functional>

/// How a mouse event of a view window is recorded (the shell, which owns the mouse event,
/// sets it).
using CanvasMouseRecorder = std::function<void(int kind, unsigned flags, int x, int y)>;
void setCanvasMouseRecorder(CanvasMouseRecorder recorder);
/// Records the event through the shell's recorder; nothing without one.
void recordCanvasMouse(int kind, unsigned flags, int x, int y);

/// Registers the canvases' value names with the journal ("PageScale", "Position",
/// "Selection", "EditText" ...).
void registerCanvasJournal();
