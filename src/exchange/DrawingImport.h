/// \file DrawingImport.h
/// Importing and linking drawing files into a drawing's model view, and the file dialog
/// that import and export share.
#pragma once

#include "frame/AnswerSource.h"
#include "ondrix/DxfImport.h"
#include "tarnel/AString.h"
#include "tarnel/ElementId.h"
#include "tarnel/Err.h"

class ADocument;
class DBDrawing;
class Element;
class ImportFileData;

/// What the import and export file dialog puts to whoever answers for the user: the answer
/// source sees it as the question's dialog and, to choose a file, fills in the path and the
/// filter's 1-based index before answering OK (1).
class ImportExportFileDialog : public DialogAsker {
public:
  bool m_open = true;
  unsigned m_flags = 0;
  unsigned m_titleId = 0;
  unsigned m_filterId = 0;
  AString m_initialName;
  // The answer.
  AString m_path;
  int m_filterIndex = 1;
};

/// The file dialog: true when the user cancelled. Otherwise the full path, the file name,
/// its extension and the type the chosen filter stands for (an unknown filter keeps `type`).
bool importExportFileDialog(bool open, unsigned flags, AString* path, AString* fileName,
                            AString* extension, InterfaceFileType* type, unsigned titleId);

/// The import behind DBDrawing::import.
Err importDrawing(DBDrawing* drawing, ImportFileData** data, bool link, ElementId* symbol);

/// The building module's functions the import calls.
using CreateImportInstanceFn = void (*)(ADocument* document, ElementId master, ElementId view,
                                        ImportFileData* data);
using ExplodeImportIntoSketchFn = bool (*)(Element* master, Element* view, ADocument* document,
                                           bool family, Err* error);
