// Exporting a drawing sheet with ten placed views, on a real document of the headless shell
// with 10^3 to 10^5 elements that every view shows: with every view clean, and after one
// element changed (each view then cleans that element and measures its outline again).

#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "model/Element.h"
#include "params/SymbolIdMgr.h"
#include "shell/document/MFCDoc.h"
#include "support/BenchViews.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"
#include "views/Viewport.h"
#include "vospin/Exporter.h"
#include "vospin/GCurve.h"
#include "vospin/GRep.h"
#include "vospin/GView.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

constexpr int kPlaced = 10;

/// n elements on a grid, ten plan views placed on a sheet in two rows, every view clean.
struct Sheet {
  explicit Sheet(int n) {
    setDbgWarnSink([](const std::string&) {});
    shell.OnNewDocument(UT_Metric);
    doc = shell.getADocument();
    doc->beginUndoTransaction(33041, ElementId(), false);
    ids = addBenchLines(doc, n, [](double column, double row) { return Vec3{column, 10.0, row}; });
    auto* type = new ViewportAttributes(ControlledDocAccess(doc), ElementId(),
                                        ViewportAttributes::SL_Yes, true, true);
    doc->addSymbol(type);
    getSymbolIdMgrForWrite(doc)->setDefViewportAttrId(type->id());
    sheet = new BenchTypedView(doc, VT_Drafting);
    for (int k = 0; k < kPlaced; ++k) views.append(new BenchTypedView(doc, ViewType(1)));
    doc->regenerate();
    doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
    doc->beginUndoTransaction(33041, ElementId(), false);
    drawing = static_cast<DBDrawing*>(
        doc->getElement(getDBDrawingIdFromActiveDBViewId(doc, sheet->id())));
    for (int k = 0; k < kPlaced; ++k) {
      DBView* view = views[k];
      auto* viewport = new Viewport(doc, drawing->id(), view->id(), type->id());
      viewport->setSpecificDBViewId(sheet->id());
      double offset[3] = {0.5 * (k % 5), 0.4 * (k / 5), 0};
      viewport->setOffset(offset);
      drawing->getViewportsForWrite().append(viewport->id());
      view->setSheetViewportId(viewport->id());
    }
    doc->regenerate();
    doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
    for (DBView* view : views) view->cleanDBView();
    sheet->cleanDBView();
  }

  /// Every placed viewport of the sheet exported, as the sheet's export does.
  int exportSheet() {
    ExportRecord record;
    Exporter exporter(&gview, &doc->getStyleSettings(), VT_Drafting, true, &record);
    for (int i = 1; i < drawing->getViewports().size(); ++i)
      drawing->getViewport(i)->exportGRep(nullptr, exporter);
    return static_cast<int>(record.getViewports().size() + record.getCurves().size());
  }

  MFCDoc shell;
  ADocument* doc = nullptr;
  BenchTypedView* sheet = nullptr;
  DBDrawing* drawing = nullptr;
  Arr<DBView*> views;
  Arr<ElementId> ids;
  GView gview;
};

Sheet& sheetOf(int n) {
  static std::map<int, std::unique_ptr<Sheet>> made;
  auto& s = made[n];
  if (!s) s.reset(new Sheet(n));
  return *s;
}

void BM_ExportSheetOfTenViewports(benchmark::State& state) {
  Sheet& s = sheetOf(static_cast<int>(state.range(0)));
  int exported = 0;
  for (auto _ : state) exported += s.exportSheet();
  benchmark::DoNotOptimize(exported);
  state.SetItemsProcessed(state.iterations() * kPlaced);
}
BENCHMARK(BM_ExportSheetOfTenViewports)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ExportSheetAfterOneChange(benchmark::State& state) {
  Sheet& s = sheetOf(static_cast<int>(state.range(0)));
  Arr<ElementId> changed{s.ids[0]};
  int exported = 0;
  for (auto _ : state) {
    for (DBView* view : s.views) view->onElementsChanged(changed, Arr<ElementId>(), true, nullptr);
    exported += s.exportSheet();
  }
  benchmark::DoNotOptimize(exported);
  state.SetItemsProcessed(state.iterations() * kPlaced);
}
BENCHMARK(BM_ExportSheetAfterOneChange)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
