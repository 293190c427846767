// Cutting and pasting: the closure of a selection of 10^2 and 10^4 elements in documents of
// 10^5 and 10^6 (each selected element depends on one unselected one, so the closure
// reaches the selection and its parents; its cost should follow them, not the document),
// a paste of 10^4 copies, and the closure over a chain of 10^5 deletion parents.

#include "exchange/ElementCutting.h"
#include "model/ADocument.h"
#include "params/ParamRegistrars.h"
#include "shell/document/MFCDoc.h"
#include "support/BenchElem.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kName = 33041;

/// A document of `n` elements, every odd one depending on the one before it; the selection
/// is `k` of the odd ones, spread over the document.
struct Fixture {
  MFCDoc shell;
  ADocument* doc = nullptr;
  std::vector<ElementId> ids;
  qel::Set<ElementId> selection;

  Fixture(int64_t n, int64_t k, bool chain) {
    shell.OnNewDocument(UT_Metric);
    doc = shell.getADocument();
    doc->getUndoMgrForWrite()->disableUndo(false);
    for (int64_t i = 0; i < n; ++i) {
      auto* e = new BenchElem(ControlledDocAccess(doc));
      if (!ids.empty() && (chain || i % 2 == 1)) e->m_dependsOn = ids.back();
      doc->addElement(e);
      ids.push_back(e->id());
    }
    doc->getUndoMgrForWrite()->enableUndo(false);
    if (chain) {
      selection = {ids.front(), ids.back()};
    } else {
      const int64_t step = n / k;
      for (int64_t i = 0; i < k; ++i) selection.insert(ids[static_cast<size_t>(i * step + 1)]);
    }
  }
};

void BM_Closure(benchmark::State& state) {
  initMasterParamTable();
  ScopedWarnCapture quiet;
  Fixture f(state.range(1), state.range(0), false);
  for (auto _ : state) {
    ElementCutting cutting(f.doc, f.selection, ElementCuttingOptions());
    benchmark::DoNotOptimize(cutting.copyCount());
  }
  state.counters["cut"] = static_cast<double>(f.selection.size());
}

void BM_ChainOfDeletionParents(benchmark::State& state) {
  initMasterParamTable();
  ScopedWarnCapture quiet;
  Fixture f(state.range(0), 2, true);
  for (auto _ : state) {
    ElementCutting cutting(f.doc, f.selection, ElementCuttingOptions());
    benchmark::DoNotOptimize(cutting.copyCount());
  }
}

void BM_Paste(benchmark::State& state) {
  initMasterParamTable();
  ScopedWarnCapture quiet;
  // Every element of the cut is independent: k copies, no parents to map.
  const int64_t k = state.range(0);
  MFCDoc shell;
  shell.OnNewDocument(UT_Metric);
  ADocument* doc = shell.getADocument();
  qel::Set<ElementId> selection;
  doc->getUndoMgrForWrite()->disableUndo(false);
  for (int64_t i = 0; i < k; ++i) {
    auto* e = new BenchElem(ControlledDocAccess(doc));
    doc->addElement(e);
    selection.insert(e->id());
  }
  doc->getUndoMgrForWrite()->enableUndo(false);
  ElementCutting cutting(doc, selection, ElementCuttingOptions());
  const qel::Map<ElementId, ElementId> noParents;
  for (auto _ : state) {
    doc->beginUndoTransaction(kName, ElementId(), false);
    qel::Map<ElementId, ElementId> oldToNew;
    if (cutting.pasteInto(doc, noParents, &oldToNew, false, nullptr) != ErrSuccess)
      state.SkipWithError("the paste failed");
    state.PauseTiming();
    doc->endOrAbortUndoTransaction(EoaType::kAbort, kName);
    state.ResumeTiming();
  }
}

} // namespace

BENCHMARK(BM_Closure)
    ->Args({100, 100'000})
    ->Args({100, 1'000'000})
    ->Args({10'000, 100'000})
    ->Args({10'000, 1'000'000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainOfDeletionParents)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paste)->Arg(10'000)->Unit(benchmark::kMillisecond);
