/// \file MFCChildFrame.h
/// The child frame around a view window, as the user activates and closes it.
#pragma once

class CView;

/// The frame of `window` becomes the active one (null: none is): the window left is
/// time-stamped; a graphic view is activated for the editors, time-stamped, and a raytraced
/// image that went stale meanwhile is offered for recalculation.
void activateChildFrame(CView* window);
/// The user closes the frame of `window`: the window goes with its canvas, and when it was
/// the only window of an unnamed view while the document keeps other windows, the view is
/// deleted too (an undo transaction of its own).
void closeChildFrame(CView* window);
