// The graphic view window on a real document of the headless shell: a full redraw of a
// plan view of 10^3 and 10^5 lines, and of 10^3 and 10^4 full circles, at 800 x 600
// through OpenGL (with the read-back alone for its share) and through the device context, a wheel zoom step with its redraw, a
// 300 dpi page in one and in 2 x 2 tiles, a button through the window's input road while
// a journal records (into memory or a file) and while none does, and Delete of 10^3 selected elements.

#include "canvas/Canvas.h"
#include "canvas/CanvasJournalLink.h"
#include "canvas/Editor.h"
#include "canvas/ModScope.h"
#include "gl/GLContext.h"
#include "gl/PixelImage.h"
#include "journal/JournalMgr.h"
#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "shell/document/MFCDoc.h"
#include "shell/document/PrintSettings.h"
#include "shell/view/CView.h"
#include "shell/view/OpenGLCamera.h"
#include "support/BenchViews.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"
#include "vospin/ADC.h"
#include "vospin/GCurve.h"
#include "vospin/GRep.h"
#include "vospin/ViewDisplayMgr.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

/// A tool that takes every click and changes nothing.
class IdleTool : public Editor {
public:
  int statusPrompt() override { return 0; }
};

/// An element drawn as one full circle.
class BenchCircleElem : public Element {
  DECLARE_SERIAL(BenchCircleElem)
public:
  BenchCircleElem() = default;
  BenchCircleElem(const ControlledDocAccess& access, const Vec3& at) : Element(access), m_at(at) {}
  void move(const double* const, Arr<Atom>*) override {}
  GRep* generateGRep(const DBView*, bool*, qel::Set<ElementId>*) override {
    auto* rep = new GRep;
    rep->setObjectType(GElement::kModelObjectType);
    rep->addNode(
        Owner<GNode>(new GArc(m_at, Vec3{1, 0, 0}, Vec3{0, 1, 0}, 0.4, 0.0, 6.283185307179586)));
    return rep;
  }
  Vec3 m_at{};
};

} // namespace

IMPLEMENT_SERIAL(BenchCircleElem, Element)
ADDTable BenchCircleElem::describe() { return ADDTable(1); }

namespace {

/// n short lines, or n circles, on a grid in a plan view shown in an 800 x 600 window.
struct Fixture {
  explicit Fixture(int n, bool circles = false) {
    setDbgWarnSink([](const std::string&) {});
    shell.OnNewDocument(UT_Metric);
    doc = shell.getADocument();
    doc->beginUndoTransaction(33041, ElementId(), false);
    if (circles) {
      const int side = benchGridSide(n);
      for (int i = 0; i < n; ++i) {
        auto* e = new BenchCircleElem(ControlledDocAccess(doc),
                                      Vec3{double(i % side), double(i / side), 0.0});
        doc->addElement(e);
        ids.append(e->id());
      }
    } else {
      ids = addBenchLines(doc, n,
                          [](double column, double row) {
                            return Vec3{column, row, 0.0};
                          },
                          {0.5, 0.25, 0});
    }
    view = new BenchTypedView(doc, VT_ThreeD);
    double origin[3] = {0, 0, 0}, right[3] = {1, 0, 0}, up[3] = {0, 1, 0};
    view->setViewFrameInfo(0.01, origin, nullptr, right, up);
    doc->setDBViewIdForNextWindow(view->id());
    window = static_cast<MFCView*>(shell.addView(Owner<CView>(new MFCView(&shell))));
    doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
    window->setClientSize(800, 600);
    setActiveCView(window);
    canvas = window->getCanvas();
    canvas->updateModelToProjTransformInfo();
    window->zoomFit();
    view->cleanDBView();
  }
  ~Fixture() {
    getDocEditMgr()->abortEditors(nullptr);
    setActiveCView(nullptr);
  }
  void setDisplay(bool openGL, bool gdi) {
    doc->beginUndoTransaction(33041, ElementId(), false);
    ViewDisplayMgr* display = view->getViewDisplayMgrForWrite();
    display->setUseOpenGL(openGL);
    display->setUseGDI(gdi);
    doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  }
  void redraw() {
    canvas->redrawRequest(1);
    window->OnDraw(window->getClientDC());
  }
  MFCDoc shell;
  ADocument* doc = nullptr;
  BenchTypedView* view = nullptr;
  MFCView* window = nullptr;
  Canvas* canvas = nullptr;
  Arr<ElementId> ids;
};

Fixture& fixture(int n, bool circles = false) {
  static std::map<std::pair<int, bool>, std::unique_ptr<Fixture>> made;
  auto& f = made[{n, circles}];
  if (!f) f.reset(new Fixture(n, circles));
  setActiveCView(f->window);
  return *f;
}

// Redraws of the window, through OpenGL or the device context, after one untimed redraw,
// as frames a second.
void timeRedraws(benchmark::State& state, bool openGL, bool circles) {
  Fixture& f = fixture(static_cast<int>(state.range(0)), circles);
  f.setDisplay(openGL, false);
  f.redraw();
  for (auto _ : state) f.redraw();
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_RedrawOpenGL(benchmark::State& state) { timeRedraws(state, true, false); }
BENCHMARK(BM_RedrawOpenGL)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RedrawDeviceContext(benchmark::State& state) { timeRedraws(state, false, false); }
BENCHMARK(BM_RedrawDeviceContext)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Full circles: OpenGL draws each as 64 pieces, the device context as its chord.
void BM_RedrawCirclesOpenGL(benchmark::State& state) { timeRedraws(state, true, true); }
BENCHMARK(BM_RedrawCirclesOpenGL)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RedrawCirclesDeviceContext(benchmark::State& state) { timeRedraws(state, false, true); }
BENCHMARK(BM_RedrawCirclesDeviceContext)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One wheel step in and out again, each with the redraw it asks for, through the device
// context.
void BM_ZoomStep(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  f.setDisplay(false, false);
  f.redraw();
  bool in = true;
  for (auto _ : state) {
    f.window->onMouseWheel(0, in ? 120 : -120, 400, 300);
    f.redraw();
    in = !in;
  }
}
BENCHMARK(BM_ZoomStep)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The read-back alone of one 800 x 600 frame: its share of an OpenGL redraw.
void BM_ReadBack800x600(benchmark::State& state) {
  GLContext context;
  if (!context.makeCurrent(800, 600)) {
    state.SkipWithError("no offscreen context");
    return;
  }
  PixelImage image(800, 600, 0);
  for (auto _ : state) {
    context.readPixels(&image);
    benchmark::DoNotOptimize(image.at(0, 0));
  }
  context.doneCurrent();
}
BENCHMARK(BM_ReadBack800x600)->Unit(benchmark::kMillisecond);

// A page of 2400 x 3300 pixels (8 x 11 inches at 300 dpi) in one tile or in 2 x 2.
void BM_PrintPage300dpi(benchmark::State& state) {
  Fixture& f = fixture(1000);
  f.setDisplay(true, false);
  PrintSettings& settings = PrintSettings::get();
  settings.zoomMode = 0;
  settings.placement = 0;
  settings.resolution = 300;
  const int tiles = static_cast<int>(state.range(0));
  f.window->getCamera()->setMaxTileSize(tiles == 1 ? 4096 : 1700);
  PixelImage page(2400, 3300, 0x00FFFFFF);
  for (auto _ : state) {
    ADC printer;
    printer.setPrinting(true);
    printer.setResolution(2400, 3300);
    printer.setPixelsPerInch(300);
    printer.setSurface(&page);
    if (!f.window->printPage(&printer)) state.SkipWithError("the page did not print");
  }
}
BENCHMARK(BM_PrintPage300dpi)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A button pressed and released through the window's input road: not recorded (0),
// recorded into memory (1), or into a journal file as a real run records it (2), with the
// file's flushes after its action and value lines; and recorded into memory with every
// press and release at another point (3), so that no position line is written twice.
void BM_ProcessMouseButton(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  const int recording = static_cast<int>(state.range(1));
  startEditor(&f.shell, new IdleTool, 33000);
  registerCanvasJournal();
  JournalMgr mgr;
  JournalMgr* previous = JournalMgr::setAppJournalMgr(&mgr);
  std::string recorded;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "zolmo-bench-journal";
  const bool moving = recording == 3;
  if (recording == 2) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    mgr.setRecordingFolder(AString(folder.wstring()));
  } else {
    mgr.recordInto(&recorded);
  }
  if (recording) mgr.setRecordingState(JournalMgr::Recording);
  int64_t pairs = 0;
  for (auto _ : state) {
    const int x = moving ? 100 + static_cast<int>(pairs++ % 600) : 400;
    f.window->processMouse(MEK_LButtonDown, 0x1, x, 300);
    f.window->processMouse(MEK_LButtonUp, 0, x, moving ? 301 : 300);
    if (recorded.size() > (1u << 20)) recorded.clear();
    // A new journal every 2000 pairs (about 2 MB), so that the disk does not fill.
    if (recording == 2 && ++pairs % 2000 == 0) {
      state.PauseTiming();
      mgr.setRecordingState(JournalMgr::Off);
      std::filesystem::remove_all(folder);
      std::filesystem::create_directories(folder);
      mgr.setRecordingState(JournalMgr::Recording);
      state.ResumeTiming();
    }
  }
  mgr.setRecordingState(JournalMgr::Off);
  JournalMgr::setAppJournalMgr(previous);
  getDocEditMgr()->abortEditors(nullptr);
  if (recording == 2) std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ProcessMouseButton)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({1000, 2})
    ->Args({1000, 3})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({100000, 2})
    ->Args({100000, 3});

// Delete of 10^3 selected elements of a 10^3 view, undone between runs.
void BM_DeleteSelection(benchmark::State& state) {
  Fixture& f = fixture(1000);
  for (auto _ : state) {
    state.PauseTiming();
    ModScope* selection = f.doc->getModScope();
    selection->clearSelected();
    for (ElementId id : f.ids) selection->addSelected(id, f.view->id());
    state.ResumeTiming();
    f.window->deleteOrCopySelection(true, false);
    state.PauseTiming();
    f.doc->getUndoMgrForWrite()->undoTransactions(1);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeleteSelection)->Unit(benchmark::kMillisecond);

} // namespace
