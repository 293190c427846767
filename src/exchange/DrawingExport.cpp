// The export of drawings: every placed view of a sheet in a file of its own, named by the
// chosen file and the view's title, and the sheet's file with the views as external
// references; a plain view, or any drawing exported as DXF R14, in one file. A file that
// cannot be written is offered again until it works or the user gives it up.

#include "exchange/DrawingExport.h"

#include "canvas/Canvas.h"
#include "dialogs/StdMessage.h"
#include "exchange/DrawingImport.h"
#include "frame/FrameMessages.h"
#include "grid/ExportLayerDefaults.h"
#include "model/ADocument.h"
#include "ondrix/DxfExport.h"
#include "os/DynamicModule.h"
#include "regen/DelayedWaitCursor.h"
#include "tarnel/Debug.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"
#include "views/Viewport.h"
#include "vospin/GView.h"

#include <cmath>
#include <set>
#include <string>

namespace {

AString blankSeparators(const AString& text) {
  std::wstring s = text.wstr();
  for (wchar_t& c : s)
    if (c == L':' || c == L'\\' || c == L'/') c = L' ';
  return AString(s);
}

// Saves the current drawing, asking again while the file cannot be created.
void saveWithRetries(const AString& name, InterfaceFileType type, bool sheet, double scale) {
  while (exportEndSave(name, type, sheet, scale) == kExportCannotCreate) {
    if (stdMessageBox(32784, name, MB_OKCANCEL) != IDOK) {
      exportAbortSave();
      return;
    }
  }
}

struct FinishExport {
  ~FinishExport() { exportFinish(); }
};

} // namespace

void exportDrawing(DBDrawing* drawing, CanvasInterface* canvasInterface) {
  if (!drawing || drawing->getViewports().isEmpty()) return;
  // The window that shows the drawing prepares each viewport's graphics view and names the
  // file; without one (a caller with no window) the views export in their own frames.
  const auto* canvas = dynamic_cast<const Canvas*>(canvasInterface);
  AString suggested;
  if (canvas) suggested = canvas->getCanvasTitleForUI();
  if (suggested.isEmpty()) drawing->getName(&suggested);
  AString path = suggested, fileName = suggested, extension;
  InterfaceFileType type = IFT_Dxf2000;
  if (importExportFileDialog(false, 0x806, &path, &fileName, &extension, &type, 38579)) return;
  // The base name is the path without its extension and the dot; without an extension the
  // whole path.
  std::wstring base = path.wstr();
  if (!extension.isEmpty() && base.size() > size_t(extension.getLength()))
    base.resize(base.size() - extension.getLength() - 1);

  Viewport* drafting = drawing->getDraftingViewport();
  const bool singleFile = !drafting || type == IFT_DxfR14;
  const Err init = exportInit(type);
  if (init == kExportDataFileMissing) {
    stdMessageBox(
        38587, AString::format(L"%ls\\Adinit.dat", AString(executableDirectory()).wstr().c_str()));
    return;
  }
  if (init != ErrSuccess) {
    if (!exportLastMessage().empty()) stdMessageBox(38656, AString(exportLastMessage()));
    return;
  }
  FinishExport finish;
  DelayedWaitCursor wait;

  // The layers: those of the export-layer file, and defaults for the categories it lacks.
  String3Map& layers = getExportLayerMap();
  layers.clear();
  loadExportLayerFile(getExportLayerFileName(), &layers);
  if (const ADocument* doc = drawing->getADocument()) {
    defaultCategoryLayers(doc, CT_Model, &layers, ExportLayerForExport);
    defaultCategoryLayers(doc, CT_Annotation, &layers, ExportLayerForExport);
  }

  Arr<Viewport*> placed;
  for (int i = 0; i < drawing->getViewports().size(); ++i) {
    Viewport* viewport = drawing->getViewport(i);
    if (viewport && viewport != drafting && viewport->getDBView()) placed.append(viewport);
  }
  bool start = true;
  Arr<AString> written;
  std::set<std::wstring> used{path.wstr()};
  for (Viewport* viewport : placed) {
    GView gview;
    if (canvas) canvas->initGView(&gview, viewport);
    viewport->getDBView()->exportView(&gview, start, nullptr, placed.size() > 1);
    if (singleFile) {
      start = false;
      continue;
    }
    AString title;
    viewport->getDBView()->getTitleFormatted(&title);
    std::wstring name =
        AString::format(L"%ls - %ls.%ls", base.c_str(), blankSeparators(title).wstr().c_str(),
                        extension.wstr().c_str())
            .wstr();
    // Two views whose cleaned titles match would write one file twice: the later is numbered.
    for (int n = 2; used.count(name); ++n)
      name = AString::format(L"%ls - %ls (%d).%ls", base.c_str(),
                             blankSeparators(title).wstr().c_str(), n, extension.wstr().c_str())
                 .wstr();
    used.insert(name);
    written.append(AString(name));
    saveWithRetries(AString(name), type, false, 0.0);
  }
  double scale = 1.0;
  if (drafting && drafting->getDBView()) {
    GView gview;
    if (canvas) canvas->initGView(&gview, drafting);
    drafting->getDBView()->exportView(&gview, start, &placed, true);
    scale = std::trunc(drafting->getDBView()->getViewScale());
    if (!singleFile)
      for (int i = 0; i < written.size(); ++i)
        exportCreateAndInsertXRef(written[i], AString::format(L"XREF%04d", i + 1),
                                  placed[i]->getDBViewId().asInt());
  } else if (!placed.isEmpty()) {
    scale = placed[0]->getDBView()->getViewScale();
  }
  saveWithRetries(path, type, true, scale);
}
