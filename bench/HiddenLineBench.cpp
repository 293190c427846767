// Hidden-line graphics of a view of 10^3 to 10^5 elements, and the export of that view with
// hidden lines into the recording drawing. Each element is a panel facing the camera with
// its four edges and a diagonal; panels overlap their neighbours at three depths, so that
// most lines are cut by the faces in front of them.

#include "kelgar/PlanarFace.h"
#include "kelgar/VHLR.h"
#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "model/Element.h"
#include "shell/document/MFCDoc.h"
#include "support/BenchViews.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"
#include "views/VHLRStuff.h"
#include "vospin/BBoxComputer.h"
#include "vospin/Exporter.h"
#include "vospin/GCurve.h"
#include "vospin/GRep.h"
#include "vospin/GView.h"
#include "vospin/ViewDisplayMgr.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

class PanelElem : public Element {
  DECLARE_SERIAL(PanelElem)
public:
  PanelElem() = default;
  explicit PanelElem(const ControlledDocAccess& access) : Element(access) {}
  void move(const double* const, Arr<Atom>*) override {}
  ElementId getCategoryId() const override { return ElementId(-2000011); }
  // A 1.6 by 1.6 panel in the plane y = depth, its outline and one diagonal.
  GRep* generateGRep(const DBView*, bool*, qel::Set<ElementId>*) override {
    auto* rep = new GRep;
    rep->setObjectType(GElement::kModelObjectType);
    const double s = 1.6;
    Vec3 c[4] = {m_at, vecAdd(m_at, {s, 0, 0}), vecAdd(m_at, {s, 0, s}), vecAdd(m_at, {0, 0, s})};
    rep->addNode(Owner<GNode>(new PlanarFace(Arr<GPoint>{c[0], c[1], c[2], c[3]})));
    for (int i = 0; i < 4; ++i) rep->addNode(Owner<GNode>(new GLine(c[i], c[(i + 1) % 4])));
    rep->addNode(Owner<GNode>(new GLine(c[0], c[2])));
    rep->setBBox(BBoxComputer());
    return rep;
  }
  Vec3 m_at{};
};
IMPLEMENT_SERIAL(PanelElem, Element)
ADDTable PanelElem::describe() { return ADDTable(1); }

/// n panels on a square grid in front of the camera, at depths 10, 11 and 12; the view
/// shows them as solids and is cleaned.
struct Fixture {
  explicit Fixture(int n) {
    setDbgWarnSink([](const std::string&) {});
    shell.OnNewDocument(UT_Metric);
    doc = shell.getADocument();
    doc->beginUndoTransaction(33041, ElementId(), false);
    int side = benchGridSide(n);
    for (int i = 0; i < n; ++i) {
      auto* e = new PanelElem(ControlledDocAccess(doc));
      e->m_at = {static_cast<double>(i % side), 10.0 + i % 3, static_cast<double>(i / side)};
      doc->addElement(e);
    }
    view = new BenchTypedView(doc, ViewType(1));
    view->getViewDisplayMgrForWrite()->setPolygonMode(PolygonMode::kFill);
    doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
    view->cleanDBView();
  }
  MFCDoc shell;
  ADocument* doc = nullptr;
  BenchTypedView* view = nullptr;
};

// Kept to the end of the process: documents are not torn down behind the benchmark's exit.
Fixture& fixture(int n) {
  static auto* made = new std::map<int, std::unique_ptr<Fixture>>;
  auto& f = (*made)[n];
  if (!f) f.reset(new Fixture(n));
  return *f;
}

int linesIn(const GNode* node) {
  int n = dynamic_cast<const GLine*>(node) ? 1 : 0;
  if (auto* group = dynamic_cast<const GGroup*>(node))
    for (int i = 0; i < group->getNodeCount(); ++i) n += linesIn(group->getNode(i));
  return n;
}

// The view's hidden-line graphics made afresh: copies of every element's graphics, and the
// removal over all of them.
void BM_HiddenLineGraphics(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  Arr<GRep*> drawn;
  for (auto _ : state) {
    f.view->setClean(false);
    drawn.clear();
    f.view->getGRepsToDraw(&drawn, nullptr, nullptr, true);
    benchmark::DoNotOptimize(drawn.size());
  }
  int lines = 0;
  for (GRep* g : drawn) lines += linesIn(g);
  state.counters["lines_in"] = 5.0 * state.range(0);
  state.counters["lines_out"] = lines;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HiddenLineGraphics)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Drawing again without a change: the hidden-line state is kept.
void BM_HiddenLineGraphicsKept(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  Arr<GRep*> drawn;
  for (auto _ : state) {
    drawn.clear();
    f.view->getGRepsToDraw(&drawn, nullptr, nullptr, true);
    benchmark::DoNotOptimize(drawn.size());
  }
}
BENCHMARK(BM_HiddenLineGraphicsKept)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

// The export of the view with hidden lines made afresh, into the recording drawing.
void BM_ExportHiddenLineView(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  GView gview;
  size_t calls = 0;
  for (auto _ : state) {
    f.view->setClean(false);
    ExportRecord record;
    ScopedExportDrawing current(&record);
    f.view->exportView(&gview, true, nullptr, false);
    calls = record.getCalls().size();
  }
  state.counters["calls"] = static_cast<double>(calls);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ExportHiddenLineView)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

} // namespace
