// Model views on a real document of the headless shell, for views of 10^3 to 10^5 visible
// elements: cleaning after k changed elements, point and area picks, the outline, and
// storing and reading a view with its graphics.

#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "model/Element.h"
#include "shell/document/MFCDoc.h"
#include "support/BenchViews.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "tarnel/Persistence.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"
#include "vospin/BBoxComputer.h"
#include "vospin/GCurve.h"
#include "vospin/GRep.h"
#include "vospin/Picker.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

/// A document of n elements on a square grid in front of the camera, and its view, cleaned.
struct Fixture {
  explicit Fixture(int n) {
    setDbgWarnSink([](const std::string&) {});
    shell.OnNewDocument(UT_Metric);
    doc = shell.getADocument();
    doc->beginUndoTransaction(33041, ElementId(), false);
    ids = addBenchLines(doc, n, [](double column, double row) { return Vec3{column, 10.0, row}; });
    view = new BenchTypedView(doc, VT_ThreeD);
    doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
    view->cleanDBView();
    side = benchGridSide(n);
  }
  MFCDoc shell;
  ADocument* doc = nullptr;
  BenchTypedView* view = nullptr;
  Arr<ElementId> ids;
  int side = 1;
};

Fixture& fixture(int n) {
  static std::map<int, std::unique_ptr<Fixture>> made;
  auto& f = made[n];
  if (!f) f.reset(new Fixture(n));
  return *f;
}

void BM_CleanAfterChanges(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  int k = static_cast<int>(state.range(1));
  Arr<ElementId> changed;
  for (int i = 0; i < k; ++i) changed.append(f.ids[(i * 7919) % f.ids.size()]);
  for (auto _ : state) {
    f.view->onElementsChanged(changed, Arr<ElementId>(), true, nullptr);
    f.view->cleanDBView();
  }
  state.SetLabel("n=" + std::to_string(state.range(0)) + " k=" + std::to_string(k));
}
BENCHMARK(BM_CleanAfterChanges)
    ->ArgsProduct({{1000, 10000, 100000}, {1, 10, 1000}})
    ->Unit(benchmark::kMicrosecond);

void BM_PointPick(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  {
    // The first pick of a clean view builds the view's pick index (measured below).
    Picker warm({0, 20, 0}, {0, -1, 0}, 0.1);
    OwnerArr<Pick> picks;
    f.view->pickElements(&warm, nullptr, &picks, nullptr);
  }
  int found = 0;
  int i = 0;
  for (auto _ : state) {
    double x = (i * 13) % f.side + 0.25, z = (i * 29) % f.side + 0.25;
    ++i;
    Picker picker({x, 20, z}, {0, -1, 0}, 0.1);
    OwnerArr<Pick> picks;
    f.view->pickElements(&picker, nullptr, &picks, nullptr);
    found += picks.size();
  }
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_PointPick)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The first pick after a change: the index is built again.
void BM_FirstPickAfterChange(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    f.view->onElementsChanged(Arr<ElementId>{f.ids[0]}, Arr<ElementId>(), true, nullptr);
    f.view->cleanDBView();
    Picker picker({0.25, 20, 0.25}, {0, -1, 0}, 0.1);
    OwnerArr<Pick> picks;
    f.view->pickElements(&picker, nullptr, &picks, nullptr);
  }
}
BENCHMARK(BM_FirstPickAfterChange)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

void BM_AreaPick(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  int found = 0;
  for (auto _ : state) {
    // A 10 by 10 window of the grid: about a hundred elements.
    Picker picker(Outline({2, 0, 2}, {12, 20, 12}), {0, -1, 0}, false);
    OwnerArr<Pick> picks;
    f.view->pickElements(&picker, nullptr, &picks, nullptr);
    found += picks.size();
  }
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_AreaPick)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_Outline(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    f.view->setOutlineValid(false);
    Outline out;
    f.view->getProjOutline(OT_All, &out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_Outline)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_StoreAndReadView(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Owner<BenchTypedView> copy = copyObjectAs<BenchTypedView>(*f.view);
    benchmark::DoNotOptimize(copy.get());
  }
}
BENCHMARK(BM_StoreAndReadView)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
