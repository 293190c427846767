// The Undo drop-down list's multi-step undo: one release that undoes 10^3 steps at once,
// against 10^3 single undos of the same steps, on a real document of the headless shell.
// Each step changes one display setting in a transaction of its own. The history is made to
// keep every step (it keeps 100 by default); the list shows the rows its window holds, and
// the release undoes those.

#include "dialogs/UndoListDlg.h"
#include "model/ADocument.h"
#include "shell/document/MFCDoc.h"
#include "undo/UndoMgr.h"
#include "undo/UndoMgrInterface.h"
#include "undo/UndoSizeMgr.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kName = 10301;

struct Doc {
  std::unique_ptr<MFCDoc> shell = std::make_unique<MFCDoc>();
  ADocument* doc = nullptr;
  explicit Doc(int steps) {
    shell->OnNewDocument(UT_Metric);
    doc = shell->getADocument();
    if (auto* mgr = dynamic_cast<UndoMgr*>(doc->getUndoMgrForWrite()))
      mgr->getSizeMgr().set(steps + 1, USM_Transactions);
    for (int i = 0; i < steps; ++i) {
      doc->beginUndoTransaction(kName, ElementId(), false);
      doc->setDisplayAccuracy(1 + i % 7);
      doc->endOrAbortUndoTransaction(EoaType::kEnd, kName);
    }
  }
  UndoMgrInterface* undo() const { return doc->getUndoMgrForWrite(); }
};

constexpr LPARAM at(int x, int y) {
  return static_cast<LPARAM>((x & 0xFFFF) | ((y & 0xFFFF) << 16));
}

// The list opened, the pointer released below its last entry: every step at once.
void BM_UndoListReleaseUndoesAll(benchmark::State& state) {
  const int steps = static_cast<int>(state.range(0));
  Doc d(steps);
  // The history may keep fewer steps than were made: the list offers what it keeps.
  const int kept = d.undo()->getNumUndoItems();
  for (auto _ : state) {
    UndoListDlg* popup = UndoListDlg::openUnderButton(d.doc, true, nullptr, 0, CRect{}, nullptr);
    popup->list()->SendMessage(0x0202, 0, at(20, popup->list()->GetWindowRect().Height() + 10));
    state.PauseTiming();
    state.counters["undone"] = kept - d.undo()->getNumUndoItems();
    d.undo()->redoTransactions(d.undo()->getNumRedoItems());
    state.ResumeTiming();
  }
  state.SetComplexityN(steps);
}

// What the release performs, over every step the history keeps: one multi-step undo.
void BM_OneMultiUndo(benchmark::State& state) {
  const int steps = static_cast<int>(state.range(0));
  Doc d(steps);
  const int kept = d.undo()->getNumUndoItems();
  for (auto _ : state) {
    d.undo()->performMultiUndo(true, kept);
    state.PauseTiming();
    state.counters["undone"] = kept - d.undo()->getNumUndoItems();
    d.undo()->redoTransactions(d.undo()->getNumRedoItems());
    state.ResumeTiming();
  }
  state.SetComplexityN(steps);
}

void BM_SingleUndos(benchmark::State& state) {
  const int steps = static_cast<int>(state.range(0));
  Doc d(steps);
  const int kept = d.undo()->getNumUndoItems();
  for (auto _ : state) {
    for (int i = 0; i < kept; ++i) d.undo()->performMultiUndo(true, 1);
    state.PauseTiming();
    state.counters["undone"] = kept;
    d.undo()->redoTransactions(d.undo()->getNumRedoItems());
    state.ResumeTiming();
  }
  state.SetComplexityN(steps);
}

BENCHMARK(BM_UndoListReleaseUndoesAll)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneMultiUndo)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleUndos)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
