/// \file DxfExport.h
/// Exporting views to drawing files: the drawing that exported curves are written into,
/// saved to a file at the end of each view or sheet, with sheets referring to the files of
/// their views as external references.
#pragma once

#include "ondrix/DxfImport.h"
#include "tarnel/AString.h"
#include "tarnel/Err.h"
#include "tarnel/ExportLayers.h"

#include <string>

/// Results of exportEndSave.
enum : int {
  kExportSaved = 0,
  kExportFailed = 1,
  kExportCannotCreate = 3,
};
/// The result of exportInit when the exchange library's data file is missing.
constexpr Err kExportDataFileMissing = static_cast<Err>(11);

/// Prepares an export of `type` and makes its drawing the current export drawing (until
/// exportFinish). ErrFailure for the drawing file kinds that cannot be written, with a
/// message (exportLastMessage).
Err exportInit(InterfaceFileType type);
/// Writes the current drawing to `fileName` and starts an empty one; 3 when the file cannot
/// be created or is in use, kExportSaved otherwise. `sheet` marks the sheet's own file,
/// `scale` its scale (written as the drawing's dimension scale).
int exportEndSave(const AString& fileName, InterfaceFileType type, bool sheet, double scale);
/// Drops what the current drawing holds.
void exportAbortSave();
/// Refers to a written view file from the current drawing: a block `referenceName` that
/// is an external reference to `fileName`, inserted at the origin.
void exportCreateAndInsertXRef(const AString& fileName, const AString& referenceName, int viewId);
/// Ends the export: no current export drawing any more.
void exportFinish();
const std::string& exportLastMessage();

/// The process-wide export-layer table: (category, subcategory) to the drawing layer the
/// export writes their curves on. A pair the table lacks goes on its default layer (a
/// subcategory on its category's layer); an inherited entry on the layer it names.
String3Map& getExportLayerMap();

/// Test seams: while set (not 0), exportInit answers `result`; the next `count` saves answer
/// 3 as if the file were in use.
void setExportInitResultForTest(int result);
void setExportSaveFailuresForTest(int count);
