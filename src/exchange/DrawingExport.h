/// \file DrawingExport.h
/// Exporting what a window shows (a view's drawing or a sheet) to drawing files.
#pragma once

class CanvasInterface;
class DBDrawing;

/// The export behind DBDrawing::exportDrawing: one file for a view, or for a sheet one file
/// per placed view and the sheet's file referring to them (a single file for DXF R14).
void exportDrawing(DBDrawing* drawing, CanvasInterface* canvas);
