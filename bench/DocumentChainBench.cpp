// A document of a chain of N elements (a few numbers, a short label, a reference to the one
// before), at 10^3, 10^4 and 10^5 elements: the bytes stored per element, storing it and
// reading it back (the whole document stream, header and load steps included), the first
// change after reading it (straight away or after the idle turn that follows) against a
// later one (with the caches warm or emptied), that idle turn, and closing it, per element.

#include "model/ADocument.h"
#include "model/ElemTable.h"
#include "params/ParamRegistrars.h"
#include "shell/document/CArchive.h"
#include "shell/document/MFCDoc.h"
#include "support/BenchElem.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kChange = 33041;

std::unique_ptr<MFCDoc> makeChain(int64_t n) {
  initMasterParamTable();
  auto shell = std::make_unique<MFCDoc>();
  shell->OnNewDocument(UT_Metric);
  ADocument* doc = shell->getADocument();
  doc->getUndoMgrForWrite()->disableUndo(false);
  ElementId before;
  for (int64_t i = 0; i < n; ++i) {
    auto* e = new BenchElem(ControlledDocAccess(doc));
    e->m_x = static_cast<double>(i) * 0.25;
    e->m_y = 3.5;
    e->m_kind = static_cast<int32_t>(i % 7);
    e->m_mark = AString(L"W-") + AString(std::to_wstring(i % 1000));
    e->m_dependsOn = before;
    doc->addElement(e);
    before = e->id();
  }
  doc->getUndoMgrForWrite()->enableUndo(false);
  return shell;
}

std::string stored(MFCDoc& shell) {
  CArchive ar(CArchive::store);
  shell.Serialize(ar);
  return ar.getBuffer();
}

// The stored form of a chain of `n` elements.
std::string storedChain(int64_t n) { return stored(*makeChain(n)); }

// A shell document read from `bytes`.
std::unique_ptr<MFCDoc> readChain(const std::string& bytes) {
  auto shell = std::make_unique<MFCDoc>();
  CArchive ar(CArchive::load, bytes);
  shell->Serialize(ar);
  return shell;
}

// The stored bytes of the chain beyond those of the empty project, per element.
double bytesPerElement(int64_t n, size_t size) {
  static const size_t empty = [] {
    auto none = makeChain(0);
    return stored(*none).size();
  }();
  return static_cast<double>(size - empty) / static_cast<double>(n);
}

void BM_ChainSave(benchmark::State& state) {
  ScopedWarnCapture quiet;
  auto shell = makeChain(state.range(0));
  size_t size = 0;
  for (auto _ : state) size = stored(*shell).size();
  state.counters["bytes"] = static_cast<double>(size);
  state.counters["bytes_per_element"] = bytesPerElement(state.range(0), size);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ChainOpen(benchmark::State& state) {
  ScopedWarnCapture quiet;
  const std::string bytes = storedChain(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto shell = std::make_unique<MFCDoc>();
    CArchive ar(CArchive::load, bytes);
    state.ResumeTiming();
    shell->Serialize(ar);
    state.PauseTiming();
    shell.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Reads and writes 256 MB, more than the machine's caches hold, so that what follows finds
// the caches as cold as a read of a large document leaves them.
void evictCaches() {
  static std::vector<uint64_t> junk(size_t(32) << 20);
  uint64_t sum = 0;
  for (uint64_t& word : junk) sum += ++word;
  benchmark::DoNotOptimize(sum);
}

// One element's change in a transaction that regenerates, as a user's edit makes it: the
// first straight after the document was read (range 1 = 1), the first after the idle turn
// that follows reading (2), or a later one (0), or a later one made with the caches
// emptied first (3), which tells what the first change pays beyond the cold caches that
// reading leaves. The element changed is the chain's first (range 2 = 0) or its last (1),
// whose id lies at the end of the document's.
void BM_ChainChangeAfterOpen(benchmark::State& state) {
  ScopedWarnCapture quiet;
  const int64_t mode = state.range(1);
  const bool last = state.range(2) == 1;
  const std::string bytes = storedChain(state.range(0));
  double x = 0;
  auto chainElement = [last](ADocument* doc) {
    // The project's own elements come before the chain.
    ElemRecIterTestTrue all;
    ElemRecIterAll it(all);
    ElementId found;
    for (doc->getElemTable().initIter(&it); !it.isDone(); it.increment()) {
      if (!dynamic_cast<BenchElem*>(it.getElement())) continue;
      found = it.elementId();
      if (!last) break;
    }
    return found;
  };
  auto change = [&x](ADocument* doc, ElementId id) {
    doc->beginUndoTransaction(kChange, ElementId(), false);
    // As a user's edit does, the change names the element it changes.
    doc->registerElementForUserChange(id);
    static_cast<BenchElem*>(doc->getElement(id))->setX(++x);
    doc->markAtomTouched(Atom(AtomType::Finish, id, -1));
    doc->regenerate();
    doc->endOrAbortUndoTransaction(EoaType::kEnd, kChange);
  };
  for (auto _ : state) {
    state.PauseTiming();
    auto shell = readChain(bytes);
    ADocument* doc = shell->getADocument();
    const ElementId id = chainElement(doc);
    if (mode == 0 || mode == 3) change(doc, id);
    if (mode == 2) shell->onIdle();
    if (mode == 3) evictCaches();
    state.ResumeTiming();
    change(doc, id);
    state.PauseTiming();
    shell.reset();
    state.ResumeTiming();
  }
}

// The first idle turn after reading, which brings the document's dependency graph up to
// date (built as the document was read).
void BM_ChainFirstIdle(benchmark::State& state) {
  ScopedWarnCapture quiet;
  const std::string bytes = storedChain(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto shell = readChain(bytes);
    state.ResumeTiming();
    shell->onIdle();
    state.PauseTiming();
    shell.reset();
    state.ResumeTiming();
  }
}

void BM_ChainClose(benchmark::State& state) {
  ScopedWarnCapture quiet;
  for (auto _ : state) {
    state.PauseTiming();
    auto shell = makeChain(state.range(0));
    state.ResumeTiming();
    shell->DeleteContents();
    state.PauseTiming();
    shell.reset();
    state.ResumeTiming();
  }
  state.counters["per_element"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_ChainSave)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainOpen)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainChangeAfterOpen)
    ->ArgsProduct({{1'000, 100'000}, {1, 2, 0, 3}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(5);
BENCHMARK(BM_ChainFirstIdle)
    ->Arg(1'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_ChainClose)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
