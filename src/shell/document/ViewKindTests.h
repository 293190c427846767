/// \file ViewKindTests.h
/// Which kind of view the user works in: the active canvas, or, when none is active (the
/// project browser has the focus), the canvas the main frame keeps for the active child
/// frame. False without such a canvas.
#pragma once

class Canvas;

/// The canvas the tests look at: the active one, else the main frame's kept one; null.
Canvas* getWorkingCanvas();
/// Plan views (view types 1 and 2).
bool inPlanView();
/// Elevation and section views (3).
bool inElevationView();
/// Drafting views (6).
bool inDraftingView();
/// 3D views (4).
bool in3dView();
