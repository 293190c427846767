// Transactions and deletion: one transaction that adds, changes and deletes (through the
// moribund flag) 10^4 elements of a document of 10^5, closed with endOrAbortUndoTransaction;
// and the deletion closure alone over a chain of total parents, over a wide fan of total
// dependents and over a fan of dependents whose groups the hub satisfies.

#include "model/ADocument.h"
#include "model/DependencySets.h"
#include "model/Element.h"
#include "shell/document/MFCDoc.h"
#include "support/BenchElem.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

/// A new project with `count` elements; each of them depends on the one `stride` before it
/// (0: on nothing, -1: all on the first).
struct BenchDocument {
  explicit BenchDocument(int count, int stride = 0, bool throughGroup = false) {
    setDbgWarnSink([](const std::string&) {});
    shell = std::make_unique<MFCDoc>();
    shell->OnNewDocument(UT_Metric);
    doc = shell->getADocument();
    UndoMgrInterface* undo = doc->getUndoMgrForWrite();
    while (!undo->isUndoEnabled()) undo->enableUndo(false);
    doc->beginUndoTransaction(1, ElementId(), false);
    OwnerArr<Element> elements;
    Arr<BenchElem*> made;
    for (int i = 0; i < count; ++i) {
      made.append(new BenchElem(ControlledDocAccess(doc)));
      elements.append(made.last());
    }
    doc->addElements(&elements, ElementId());
    for (int i = 0; i < count; ++i) {
      BenchElem* e = made[i];
      ids.append(e->id());
      e->m_throughGroup = throughGroup;
      if (stride > 0 && i >= stride) e->m_dependsOn = made[i - stride]->id();
      if (stride < 0 && i > 0) e->m_dependsOn = made[0]->id();
    }
    doc->endOrAbortUndoTransaction(EoaType::kEnd, 1);
  }
  ~BenchDocument() {
    shell.reset();
    setDbgWarnSink(nullptr);
  }

  std::unique_ptr<MFCDoc> shell;
  ADocument* doc = nullptr;
  Arr<ElementId> ids;
};

void BM_TransactionAddChangeDelete(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const int edited = static_cast<int>(state.range(1));
  BenchDocument bench(size);
  // The elements not yet edited, oldest first; each transaction changes the first `edited`
  // of them, deletes the next `edited` and adds as many, so the document keeps its size.
  int next = 0;
  for (auto _ : state) {
    if (next + 2 * edited > bench.ids.size()) {
      state.SkipWithError("the document is too small for this many transactions");
      break;
    }
    ADocument* doc = bench.doc;
    doc->beginUndoTransaction(1, ElementId(), false);
    OwnerArr<Element> added;
    Arr<Element*> made;
    for (int i = 0; i < edited; ++i) {
      made.append(new BenchElem(ControlledDocAccess(doc)));
      added.append(made.last());
    }
    doc->addElements(&added, ElementId());
    for (int i = 0; i < edited; ++i)
      static_cast<BenchElem*>(doc->getElement(bench.ids[next + i]))->setX(i);
    // Marked for deletion as updateForDeletion marks them: recorded first.
    for (int i = edited; i < 2 * edited; ++i) {
      auto* e = static_cast<BenchElem*>(doc->getElement(bench.ids[next + i]));
      e->setX(-1);
      e->setMoribund(true);
    }
    int result = doc->endOrAbortUndoTransaction(EoaType::kEnd, 1);
    if (result != 4) state.SkipWithError("the moribund elements were not deleted");
    state.PauseTiming();
    next += 2 * edited;
    for (Element* e : made) bench.ids.append(e->id());
    state.ResumeTiming();
  }
  state.counters["elements"] = static_cast<double>(size);
  state.counters["edited"] = static_cast<double>(edited);
}
BENCHMARK(BM_TransactionAddChangeDelete)
    ->Args({10000, 1000})
    ->Args({100000, 1000})
    ->Args({100000, 10000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void closureBench(benchmark::State& state, int stride, bool throughGroup) {
  const int size = static_cast<int>(state.range(0));
  BenchDocument bench(size, stride, throughGroup);
  Arr<ElementId> request{bench.ids[0]};
  qel::Set<ElementId> closure, related;
  for (auto _ : state) {
    bench.doc->computeDeletionClosure(request, &closure, &related);
    benchmark::DoNotOptimize(closure.size());
  }
  if (closure.size() != size) state.SkipWithError("the closure is not the whole document");
  state.SetItemsProcessed(state.iterations() * size);
}

void BM_DeletionClosureChain(benchmark::State& state) { closureBench(state, 1, false); }
void BM_DeletionClosureFan(benchmark::State& state) { closureBench(state, -1, false); }
void BM_DeletionClosureGroupFan(benchmark::State& state) { closureBench(state, -1, true); }
BENCHMARK(BM_DeletionClosureChain)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeletionClosureFan)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeletionClosureGroupFan)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);

} // namespace
