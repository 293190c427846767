// The project browser and the window frames: the tree rebuilt with its selection kept
// (10^3 and 10^4 items), also with the canvas of its browser view, a path looked up at depth 4 among 10^3 siblings on each level,
// 10^3 browser selections replayed against recording them (folders only, so that the
// document's own work is left out), and a window activation that switches documents of
// 10^3 and 10^5 elements (its cost must not grow with the document), also between a project
// and a family, so that the menu bar and the design bar's pane set switch each time.

#include "canvas/CanvasBase.h"
#include "frame/WinApp.h"
#include "journal/JournalMgr.h"
#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "shell/application/MFCMainFrame.h"
#include "shell/application/ShellJournal.h"
#include "shell/browser/MFCChildFrame.h"
#include "shell/browser/MFCTreeView.h"
#include "shell/document/MFCDoc.h"
#include "shell/view/CView.h"
#include "support/BenchElem.h"
#include "support/BenchJournal.h"
#include "support/BenchViews.h"
#include "support/TestMainFrame.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

AString label(const char* prefix, int i) { return AString(prefix + std::to_string(i)); }

/// A document and its browser frame, whose tree `fill` fills.
struct BrowserFixture {
  explicit BrowserFixture(MFCTreeView::Filler fill) {
    setDbgWarnSink([](const std::string&) {});
    testMainFrame();
    shell.OnNewDocument(UT_Metric);
    frame = std::make_unique<MFCDockableFrame>(Owner<MFCTreeView>(new MFCTreeView(&shell)));
    tree().setFiller(std::move(fill));
    tree().OnUpdate();
    testMainFrame().setProjectBrowserFrame(frame.get());
  }
  ~BrowserFixture() { testMainFrame().forgetProjectBrowserFrame(frame.get()); }
  /// The tree opens on a browser view of the document, as the document opens it.
  void openOnBrowserView() {
    ADocument* doc = shell.getADocument();
    doc->beginUndoTransaction(33041, ElementId(), false);
    auto* view = new BenchTypedView(doc, ViewType(7));
    doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
    tree().setBrowserView(view->id());
    tree().OnInitialUpdate();
  }
  MFCTreeView& tree() { return *frame->getTreeView(); }

  MFCDoc shell;
  std::unique_ptr<MFCDockableFrame> frame;
};

// `folders` folders of equal share of `items` items in all.
MFCTreeView::Filler foldersOf(int items, int folders) {
  return [items, folders](MFCTreeView& t, bool shortUpdate) {
    if (shortUpdate) return;
    const int each = items / folders - 1;
    for (int f = 0; f < folders; ++f) {
      MFCTreeView::Item* folder =
          t.addItem(nullptr, label("Folder ", f), MFCTreeView::kFolderItem, ElementId());
      folder->expanded = true;
      for (int i = 0; i < each; ++i)
        t.addItem(folder, label("View ", i), MFCTreeView::kViewItem,
                  ElementId(1000 + f * each + i));
    }
  };
}

// Selects a view deep in the list, then times the browser's rebuild, which must keep it.
void timeRebuildsKeepingSelection(benchmark::State& state, MFCTreeView& tree, int items) {
  tree.selectItem(tree.getHandleFromItemPath(AString(">>Folder 5>>View 7>>")));
  for (auto _ : state) {
    tree.OnUpdate();
    if (!tree.getSelectedItem() || tree.getSelectedItem()->label != AString("View 7"))
      state.SkipWithError("the selection was not kept");
  }
  state.SetItemsProcessed(state.iterations() * items);
}

void BM_BrowserRebuildKeepsSelection(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  BrowserFixture fixture(foldersOf(items, 10));
  MFCTreeView& tree = fixture.tree();
  timeRebuildsKeepingSelection(state, tree, items);
}
BENCHMARK(BM_BrowserRebuildKeepsSelection)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same rebuild by a browser that shows its view through its own canvas: each rebuild
// asks the canvas for its view and drawing.
void BM_BrowserRebuildWithItsView(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  BrowserFixture fixture(foldersOf(items, 10));
  fixture.openOnBrowserView();
  MFCTreeView& tree = fixture.tree();
  if (!tree.getCanvasBase()) state.SkipWithError("the browser has no canvas");
  timeRebuildsKeepingSelection(state, tree, items);
}
BENCHMARK(BM_BrowserRebuildWithItsView)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Four levels of `siblings` items each; the last item of each level holds the next level.
void BM_PathLookupAtDepthFour(benchmark::State& state) {
  const int siblings = static_cast<int>(state.range(0));
  BrowserFixture fixture([siblings](MFCTreeView& t, bool shortUpdate) {
    if (shortUpdate) return;
    MFCTreeView::Item* parent = nullptr;
    for (int level = 0; level < 4; ++level) {
      MFCTreeView::Item* last = nullptr;
      for (int i = 0; i < siblings; ++i)
        last = t.addItem(parent, label("Item ", i), MFCTreeView::kFolderItem, ElementId());
      parent = last;
    }
  });
  const std::string name = "Item " + std::to_string(siblings - 1);
  const AString path(">>" + name + ">>" + name + ">>" + name + ">>" + name + ">>");
  for (auto _ : state) {
    MFCTreeView::Item* found = fixture.tree().getHandleFromItemPath(path);
    if (!found) state.SkipWithError("the path names no item");
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_PathLookupAtDepthFour)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The selections of `events` folders, one after another, while a journal records.
std::string recordSelections(BrowserFixture& fixture, int events, JournalMgr& mgr) {
  std::string text;
  mgr.recordInto(&text);
  mgr.setRecordingState(JournalMgr::Recording);
  MFCTreeView& tree = fixture.tree();
  const auto& roots = tree.getRootItems();
  for (int i = 0; i < events; ++i)
    tree.onSelChanged(roots[static_cast<size_t>(i) % roots.size()].get());
  mgr.setRecordingState(JournalMgr::Off);
  return text;
}

MFCTreeView::Filler folders(int count) {
  return [count](MFCTreeView& t, bool shortUpdate) {
    if (shortUpdate) return;
    for (int i = 0; i < count; ++i)
      t.addItem(nullptr, label("Folder ", i), MFCTreeView::kFolderItem, ElementId());
  };
}

void BM_RecordBrowserEvents(benchmark::State& state) {
  const int events = static_cast<int>(state.range(0));
  registerShellJournal();
  BrowserFixture fixture(folders(100));
  JournalMgr mgr;
  JournalMgr* previous = JournalMgr::setAppJournalMgr(&mgr);
  for (auto _ : state) benchmark::DoNotOptimize(recordSelections(fixture, events, mgr));
  JournalMgr::setAppJournalMgr(previous);
  state.SetItemsProcessed(state.iterations() * events);
}
BENCHMARK(BM_RecordBrowserEvents)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ReplayBrowserEvents(benchmark::State& state) {
  const int events = static_cast<int>(state.range(0));
  registerShellJournal();
  BrowserFixture fixture(folders(100));
  JournalMgr mgr;
  JournalMgr* previous = JournalMgr::setAppJournalMgr(&mgr);
  const AString journal(recordSelections(fixture, events, mgr));
  playEachIteration(state, mgr, journal);
  JournalMgr::setAppJournalMgr(previous);
  state.SetItemsProcessed(state.iterations() * events);
}
BENCHMARK(BM_ReplayBrowserEvents)->Arg(1000)->Unit(benchmark::kMillisecond);

/// A document of `elements` elements with one plan view in a window.
struct WindowDocument {
  explicit WindowDocument(int elements) {
    shell.OnNewDocument(UT_Metric);
    ADocument* doc = shell.getADocument();
    doc->beginUndoTransaction(33041, ElementId(), false);
    for (int i = 0; i < elements; ++i) doc->addElement(new BenchElem(ControlledDocAccess(doc)));
    auto* view = new BenchTypedView(doc, ViewType(1));
    doc->setDBViewIdForNextWindow(view->id());
    window = shell.addView(Owner<CView>(new MFCView(&shell)));
    doc->endOrAbortUndoTransaction(EoaType(1), 33041);
  }
  MFCDoc shell;
  CView* window = nullptr;
};

// Activates the two documents' windows in turn, then leaves the frame with none active.
void timeActivations(benchmark::State& state, WindowDocument& one, WindowDocument& other) {
  bool flip = false;
  for (auto _ : state) {
    activateChildFrame(flip ? one.window : other.window);
    flip = !flip;
  }
  activateChildFrame(nullptr);
  testMainFrame().m_pActiveCanvas = nullptr;
}

// Two documents of `elements` elements each; every activation switches documents.
void BM_WindowActivation(benchmark::State& state) {
  setDbgWarnSink([](const std::string&) {});
  testMainFrame();
  const int elements = static_cast<int>(state.range(0));
  WindowDocument first(elements), second(elements);
  timeActivations(state, first, second);
}
BENCHMARK(BM_WindowActivation)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A project and a family document of `elements` elements each: every activation switches
// the frame's menu bar and the design bar's pane set as well.
void BM_WindowActivationSwitchingModes(benchmark::State& state) {
  setDbgWarnSink([](const std::string&) {});
  testMainFrame();
  const int elements = static_cast<int>(state.range(0));
  WindowDocument project(elements), family(elements);
  ADocument* doc = family.shell.getADocument();
  doc->beginUndoTransaction(33041, ElementId(), false);
  doc->setOwnerFamilyId(ElementId(1));
  doc->endOrAbortUndoTransaction(EoaType(1), 33041);
  timeActivations(state, project, family);
}
BENCHMARK(BM_WindowActivationSwitchingModes)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
