// Canvases and editors on a real document of the headless shell: ranking the candidates
// under the cursor in views of 10^3 to 10^5 elements, a redraw request after k changed
// elements, and moving 10^3 selected elements in one transaction.

#include "canvas/Canvas.h"
#include "canvas/Editor.h"
#include "canvas/PickEditor.h"
#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "model/Element.h"
#include "model/MoveHelper.h"
#include "shell/document/MFCDoc.h"
#include "shell/view/CView.h"
#include "support/BenchViews.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"
#include "vospin/ADC.h"
#include "vospin/GCurve.h"
#include "vospin/GRep.h"
#include "vospin/Pick.h"
#include "vospin/Picker.h"
#include "vospin/ViewDisplayMgr.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <map>
#include <memory>

namespace {

class BenchPickTool : public PickEditor {
public:
  BenchPickTool() : PickEditor(nullptr, nullptr) {}
  int statusPrompt() override { return 0; }
};

// The time the calling thread ran: on a machine shared with other work the wall clock also
// counts the time it waited for a core.
double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

/// n elements on a grid in a plan view shown in a 400 x 300 window; shown solid when asked.
struct Fixture {
  explicit Fixture(int n, bool solid = false) {
    setDbgWarnSink([](const std::string&) {});
    shell.OnNewDocument(UT_Metric);
    doc = shell.getADocument();
    doc->beginUndoTransaction(33041, ElementId(), false);
    side = benchGridSide(n);
    for (int i = 0; i < n; ++i) {
      auto* e = new BenchLineElem(
          ControlledDocAccess(doc),
          {static_cast<double>(i % side), static_cast<double>(i / side), 0.0}, {0.5, 0, 0});
      doc->addElement(e);
      ids.append(e->id());
    }
    view = new BenchTypedView(doc, VT_ThreeD);
    if (solid) view->getViewDisplayMgrForWrite()->setPolygonMode(PolygonMode::kFill);
    double origin[3] = {0, 0, 0}, right[3] = {1, 0, 0}, up[3] = {0, 1, 0};
    view->setViewFrameInfo(0.05, origin, nullptr, right, up);
    // The window's default drawing is made inside the transaction.
    doc->setDBViewIdForNextWindow(view->id());
    window = static_cast<MFCView*>(shell.addView(Owner<CView>(new MFCView(&shell))));
    doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
    window->setClientSize(400, 300);
    setActiveCView(window);
    canvas = window->getCanvas();
    canvas->updateModelToProjTransformInfo();
    canvas->setProjToPageScale(20.0 / canvas->modelToProjScale());
    view->cleanDBView();
  }
  ~Fixture() {
    getDocEditMgr()->abortEditors(nullptr);
    setActiveCView(nullptr);
  }
  MFCDoc shell;
  ADocument* doc = nullptr;
  BenchTypedView* view = nullptr;
  MFCView* window = nullptr;
  Canvas* canvas = nullptr;
  Arr<ElementId> ids;
  int side = 1;
};

Fixture& fixture(int n, bool solid = false) {
  static std::map<std::pair<int, bool>, std::unique_ptr<Fixture>> made;
  auto& slot = made[{n, solid}];
  if (!slot) slot.reset(new Fixture(n, solid));
  return *slot;
}

// One mouse move over a few elements: the candidates found, ranked and pre-highlighted.
void BM_RankCandidatesUnderTheCursor(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  auto* tool = new BenchPickTool;
  getDocEditMgr()->restart(tool, 32776);
  double at[2][3] = {{10.25, 10, 0}, {10.3, 10, 0}};
  int k = 0;
  for (auto _ : state) {
    MouseEvent e;
    e.kind = MEK_MouseMove;
    for (int i = 0; i < 3; ++i) e.position[i] = at[k][i];
    f.canvas->getViewVectors(e.orientation[0], e.orientation[1], e.orientation[2]);
    getDocEditMgr()->processMouseEvent(f.canvas, &e);
    k = 1 - k;
  }
  Arr<const Pick*> cands;
  tool->getCandidates(&cands);
  state.counters["candidates"] = cands.size();
  getDocEditMgr()->abortEditors(nullptr);
}
BENCHMARK(BM_RankCandidatesUnderTheCursor)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// k elements change appearance; the view is cleaned and the canvas's dynamic redraw runs.
void BM_RedrawRequestAfterKChanges(benchmark::State& state) {
  Fixture& f = fixture(10000);
  int k = static_cast<int>(state.range(0));
  Arr<ElementId> changed;
  for (int i = 0; i < k; ++i) changed.append(f.ids[i]);
  for (auto _ : state) {
    f.doc->changeAppearance(changed);
    f.view->cleanDBView();
    f.canvas->redrawRequest(1);
    f.canvas->processRedrawRequest();
  }
}
BENCHMARK(BM_RedrawRequestAfterKChanges)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

// The canvas's part alone: k elements drawn again by a dynamic redraw (the auxiliary list).
void BM_DynamicRedrawOfKElements(benchmark::State& state) {
  Fixture& f = fixture(10000);
  int k = static_cast<int>(state.range(0));
  Arr<ElementId> changed;
  for (int i = 0; i < k; ++i) changed.append(f.ids[i]);
  for (auto _ : state) {
    f.canvas->addToAuxDrawList(changed);
    f.canvas->redrawRequest(1);
    f.canvas->processRedrawRequest();
  }
}
BENCHMARK(BM_DynamicRedrawOfKElements)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

// The window's full redraw of a view of n elements (those outside the window are culled).
void BM_FullRedrawOfTheView(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  ADC dc;
  for (auto _ : state) {
    dc.clearRecord();
    f.window->OnDraw(&dc);
  }
  state.counters["lines"] = static_cast<double>(dc.getLines().size());
}
BENCHMARK(BM_FullRedrawOfTheView)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// k elements change appearance; the view is cleaned and the window redrawn in full.
void BM_FullRedrawAfterKChanges(benchmark::State& state) {
  Fixture& f = fixture(10000);
  int k = static_cast<int>(state.range(0));
  Arr<ElementId> changed;
  for (int i = 0; i < k; ++i) changed.append(f.ids[i]);
  ADC dc;
  for (auto _ : state) {
    f.doc->changeAppearance(changed);
    f.view->cleanDBView();
    dc.clearRecord();
    f.window->OnDraw(&dc);
  }
}
BENCHMARK(BM_FullRedrawAfterKChanges)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

// 10^3 selected elements moved in one transaction.
void BM_MoveSelectedElementsInOneTransaction(benchmark::State& state) {
  Fixture& f = fixture(1000);
  std::vector<Pick> picks;
  for (ElementId id : f.ids) picks.emplace_back(id);
  Arr<Pick*> selected;
  for (Pick& p : picks) selected.append(&p);
  double v[3] = {0.001, 0, 0};
  for (auto _ : state) {
    f.doc->beginUndoTransaction(38527, ElementId(), false);
    MoveHelper::movePicks(f.doc, selected, v, nullptr);
    f.doc->endOrAbortUndoTransaction(EoaType::kEnd, 38527);
  }
}
BENCHMARK(BM_MoveSelectedElementsInOneTransaction)->Unit(benchmark::kMillisecond);

// Ten elements spread over the grid.
Arr<ElementId> spreadTen(const Fixture& f) {
  Arr<ElementId> ten;
  for (int i = 0; i < 10; ++i) ten.append(f.ids[(i * 7919) % f.ids.size()]);
  return ten;
}

// One point pick of the active view at the grid's cell (x, y).
int pickAt(Fixture& f, int x, int y) {
  Picker picker({x + 0.25, static_cast<double>(y), 10}, {0, 0, -1}, 0.1);
  OwnerArr<Pick> picks;
  f.view->pickElements(&picker, nullptr, &picks, nullptr);
  return picks.size();
}

// The active view marked after a transaction that changed ten elements: the changed
// records made dirty, their old graphics handed to the canvas. Timed alone; the view is
// cleaned and the canvas's lists drawn off between the rounds.
void BM_MarkActiveViewAfterTenChanged(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  Arr<ElementId> ten = spreadTen(f);
  for (auto _ : state) {
    double start = threadSeconds();
    f.view->onElementsChanged(ten, Arr<ElementId>(), true, nullptr);
    state.SetIterationTime(threadSeconds() - start);
    f.view->cleanDBView();
    f.canvas->redrawRequest(1);
    f.canvas->processRedrawRequest();
  }
}
BENCHMARK(BM_MarkActiveViewAfterTenChanged)
    ->Arg(1000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// A point pick of the active view with nothing changed since the last one.
void BM_PointPickNothingChanged(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  pickAt(f, 0, 0); // the view's pick index is made by its first pick
  int found = 0, i = 0;
  for (auto _ : state) {
    found += pickAt(f, (i * 13) % f.side, (i * 29) % f.side);
    ++i;
  }
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_PointPickNothingChanged)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The same in a view shown solid: the hits behind the front face along the ray are dropped,
// so the pick also looks for that face.
void BM_PointPickNothingChangedSolid(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)), true);
  pickAt(f, 0, 0);
  int found = 0, i = 0;
  for (auto _ : state) {
    found += pickAt(f, (i * 13) % f.side, (i * 29) % f.side);
    ++i;
  }
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_PointPickNothingChangedSolid)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A transaction that moves ten selected elements (with its regeneration and the views'
// update), then the first point pick after it, each timed on its own.
void moveTenAndPick(benchmark::State& state, bool timeMove) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  std::vector<Pick> picks;
  Arr<ElementId> ten = spreadTen(f);
  for (ElementId id : ten) picks.emplace_back(id);
  Arr<Pick*> selected;
  for (Pick& p : picks) selected.append(&p);
  pickAt(f, 0, 0);
  double sign = 1;
  int i = 0;
  for (auto _ : state) {
    double v[3] = {0.001 * sign, 0, 0};
    sign = -sign;
    double start = threadSeconds();
    f.doc->beginUndoTransaction(38527, ElementId(), false);
    MoveHelper::movePicks(f.doc, selected, v, nullptr);
    // The line element's move keeps no atoms: its new graphics reach the views as an
    // element's regenerated appearance would.
    f.doc->changeAppearance(ten);
    f.doc->endOrAbortUndoTransaction(EoaType::kEnd, 38527);
    double moved = threadSeconds();
    benchmark::DoNotOptimize(pickAt(f, (i * 13) % f.side, (i * 29) % f.side));
    double picked = threadSeconds();
    ++i;
    state.SetIterationTime(timeMove ? moved - start : picked - moved);
    f.canvas->redrawRequest(1);
    f.canvas->processRedrawRequest();
  }
}
void BM_MoveTenInOneTransaction(benchmark::State& state) { moveTenAndPick(state, true); }
void BM_FirstPointPickAfterMovingTen(benchmark::State& state) { moveTenAndPick(state, false); }
BENCHMARK(BM_MoveTenInOneTransaction)
    ->Arg(1000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstPointPickAfterMovingTen)
    ->Arg(1000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
