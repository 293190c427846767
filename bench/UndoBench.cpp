// Undo records and the undo manager: the memory a committed transaction's records keep
// against the stored size of the elements it changed, and the time to commit, undo and
// redo a transaction that changes k elements of a document of n (k up to 10^4, n up to
// 10^5), on a real document of the headless shell.

#include "model/ADocument.h"
#include "model/Element.h"
#include "shell/document/MFCDoc.h"
#include "support/BenchElem.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

// Live heap bytes, so that what the records keep can be weighed.
namespace {
std::atomic<int64_t> g_liveBytes{0};
} // namespace

void* operator new(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  g_liveBytes += static_cast<int64_t>(malloc_usable_size(p));
  return p;
}
// g++ inlines this into callers of operator new and then takes the free() for a
// mismatched pair; the pair is malloc/free, as the operator new above shows.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept {
  if (!p) return;
  g_liveBytes -= static_cast<int64_t>(malloc_usable_size(p));
  std::free(p);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

constexpr int kName = 33100;

/// A new project with n elements, added with undo off so that the history starts empty.
struct Doc {
  std::unique_ptr<MFCDoc> shell = std::make_unique<MFCDoc>();
  ADocument* doc = nullptr;
  UndoMgrInterface* undo = nullptr;
  Arr<ElementId> ids;

  explicit Doc(int64_t n) {
    shell->OnNewDocument(UT_Metric);
    doc = shell->getADocument();
    undo = doc->getUndoMgrForWrite();
    undo->disableUndo(false);
    ControlledDocAccess access(doc);
    for (int64_t i = 0; i < n; ++i) {
      auto* e = new BenchElem(access);
      e->m_x = static_cast<double>(i);
      e->m_mark = AString("W-101");
      doc->addElement(e);
      ids.append(e->id());
    }
    undo->enableUndo(false);
  }
  /// Changes k elements spread evenly over the document, in one transaction that
  /// registers them as the user's change.
  void changeTransaction(int64_t k, double value) {
    Arr<ElementId> touched;
    int64_t step = ids.size() / k;
    for (int64_t i = 0; i < k; ++i) touched.append(ids[static_cast<int>(i * step)]);
    doc->beginUndoTransaction(touched, kName, false);
    for (ElementId id : touched) static_cast<BenchElem*>(doc->getElement(id))->setX(value);
    doc->endOrAbortUndoTransaction(EoaType::kEnd, kName);
  }
};

// The records' memory per changed element against the bytes each element adds to the
// document's stored form.
void BM_RecordMemory(benchmark::State& state) {
  const int64_t k = state.range(0);
  Doc base(0);
  size_t empty = AArchive::store(*base.doc).size();
  Doc d(k);
  double storedPerElement = double(AArchive::store(*d.doc).size() - empty) / double(k);
  int64_t kept = 0;
  double value = 0;
  for (auto _ : state) {
    int64_t before = g_liveBytes.load();
    d.changeTransaction(k, ++value);
    kept += g_liveBytes.load() - before;
    state.PauseTiming();
    d.undo->flushUndoManager();
    state.ResumeTiming();
  }
  double perElement = double(kept) / double(state.iterations()) / double(k);
  state.counters["record_B_per_elem"] = perElement;
  state.counters["stored_B_per_elem"] = storedPerElement;
  state.counters["ratio"] = perElement / storedPerElement;
}
BENCHMARK(BM_RecordMemory)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Committing a transaction of k changes in a document of n: the records are made as the
// elements change, and checked at the commit for changes that changed nothing.
void BM_CommitTransaction(benchmark::State& state) {
  Doc d(state.range(1));
  double value = 0;
  for (auto _ : state) {
    d.changeTransaction(state.range(0), ++value);
    state.PauseTiming();
    d.undo->flushUndoManager();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.range(0) * state.iterations());
}

void BM_UndoTransaction(benchmark::State& state) {
  Doc d(state.range(1));
  d.changeTransaction(state.range(0), 1.0);
  for (auto _ : state) {
    d.undo->undoTransactions(1);
    state.PauseTiming();
    d.undo->redoTransactions(1);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.range(0) * state.iterations());
}

void BM_RedoTransaction(benchmark::State& state) {
  Doc d(state.range(1));
  d.changeTransaction(state.range(0), 1.0);
  for (auto _ : state) {
    state.PauseTiming();
    d.undo->undoTransactions(1);
    state.ResumeTiming();
    d.undo->redoTransactions(1);
  }
  state.SetItemsProcessed(state.range(0) * state.iterations());
}

void BM_AbortTransaction(benchmark::State& state) {
  Doc d(state.range(1));
  const int64_t k = state.range(0);
  Arr<ElementId> touched;
  int64_t step = d.ids.size() / k;
  for (int64_t i = 0; i < k; ++i) touched.append(d.ids[static_cast<int>(i * step)]);
  for (auto _ : state) {
    state.PauseTiming();
    d.doc->beginUndoTransaction(touched, kName, false);
    for (ElementId id : touched) static_cast<BenchElem*>(d.doc->getElement(id))->setX(7.0);
    state.ResumeTiming();
    d.doc->endOrAbortUndoTransaction(EoaType::kAbort, kName);
  }
  state.SetItemsProcessed(k * state.iterations());
}

// k changed elements of n: growth with k at n = 10^5, and with n at k = 10^4.
void sizes(benchmark::internal::Benchmark* b) {
  for (int64_t k : {100, 1000, 10000}) b->Args({k, 100000});
  for (int64_t n : {10000, 30000}) b->Args({10000, n});
}
BENCHMARK(BM_CommitTransaction)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoTransaction)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedoTransaction)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AbortTransaction)->Apply(sizes)->Unit(benchmark::kMillisecond);

} // namespace
