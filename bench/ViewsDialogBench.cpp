// The Views dialog adding a view to a sheet (mode 2): its list filled over n views and 10^2
// sheets, each sheet placing a few of the views, so that the filter that leaves placed
// views and sheets out runs over every drawing. One iteration opens the dialog (the list
// is filled) and cancels it.

#include "dialogs/viewsdialog.h"
#include "frame/AnswerSource.h"
#include "model/ADocument.h"
#include "shell/document/MFCDoc.h"
#include "support/BenchViews.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBDrawing.h"
#include "views/Viewport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kSheets = 100;
constexpr int kPlacedPerSheet = 3;

struct Doc {
  std::unique_ptr<MFCDoc> shell = std::make_unique<MFCDoc>();
  ADocument* doc = nullptr;
  explicit Doc(int views) {
    shell->OnNewDocument(UT_Metric);
    doc = shell->getADocument();
    doc->beginUndoTransaction(33041, ElementId(), false);
    std::vector<BenchTypedView*> made;
    for (int i = 0; i < views; ++i) {
      auto* view = new BenchTypedView(doc, VT_ThreeD);
      view->setName(AString::format(L"View %06d", i));
      made.push_back(view);
    }
    for (int s = 0; s < kSheets; ++s) {
      auto* sheet = new BenchTypedView(doc, VT_Drafting);
      sheet->setName(AString::format(L"Sheet %03d", s));
      auto* drawing = drawingOf(sheet);
      for (int k = 0; k < kPlacedPerSheet; ++k) {
        const size_t index = (static_cast<size_t>(s) * kPlacedPerSheet + k) * 7 % made.size();
        auto* viewport = new Viewport(doc, drawing->id(), made[index]->id(), ElementId());
        drawing->getViewportsForWrite().append(viewport->id());
      }
    }
    doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  }
  DBDrawing* drawingOf(const DBView* view) const {
    return static_cast<DBDrawing*>(
        doc->getElement(getDBDrawingIdFromActiveDBViewId(doc, view->id())));
  }
};

void BM_ViewsDialogAddToSheetList(benchmark::State& state) {
  const int views = static_cast<int>(state.range(0));
  Doc d(views);
  size_t listed = 0;
  for (auto _ : state) {
    // Cancelled at its first question, once its list is filled.
    ScriptedAnswerSource user;
    user.m_onQuestion = [&](const DialogQuestion& q) {
      listed = static_cast<const viewsdialog*>(q.dialog)->listedDrawings().size();
    };
    ScopedAnswerSource installed(&user);
    viewsdialog dialog(d.doc, viewsdialog::kAddToSheetMode, nullptr);
    dialog.doModal();
  }
  state.counters["listed"] = static_cast<double>(listed);
  state.SetComplexityN(views);
}

BENCHMARK(BM_ViewsDialogAddToSheetList)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace
