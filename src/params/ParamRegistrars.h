/// \file ParamRegistrars.h
/// The registrars of the program's built-in parameters, and the start-up step that runs
/// them once, in the program's order, to fill the master parameter table.
#pragma once

class ParamTable;

/// View cameras: eye and target elevations, clip offsets and their on/off flags, the two
/// "View Scale" choices (metric and imperial) with the scale value they disable, the view
/// name, and the read-only detail and sheet numbers.
void addViewerParams(ParamTable* table);
/// Lights: the on switch ("No", "Yes") and the x, y and z of the position, all captioned
/// "Lights".
void registerLightElementParams(ParamTable* table);
/// Viewports: the detail number, the shown view's name and scale (read only); their types:
/// the title tag type, "Show Title" (its "No" disables the tag and the extension line),
/// "Show extension line" and "Show Box".
void registerViewportParams(ParamTable* table);
/// Types: "Family and type", read only.
void registerSymbolParams(ParamTable* table);
/// Every element: "Id", "Deletable", "Locked".
void registerElementParams(ParamTable* table);
/// Views: "Viewport", read only.
void registerDBViewParams(ParamTable* table);

/// Runs the six registrars (Viewer, LightElement, Viewport, Symbol, Element, DBView), each
/// once per process however often this is called. The application calls it at start-up,
/// before any document exists and before the category facts add their definitions.
void initMasterParamTable();
