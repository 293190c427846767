/// \file CanvasLayer.h
/// The canvases' side of the document model: the selection each document keeps, registered
/// with the model at start-up.
#pragma once

/// Documents made from now on have a selection (a ModScope).
void registerCanvasLayer();
