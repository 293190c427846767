// The element table at 10^5 and 10^6 elements: adding through the document, finding by id
// and walking every element in id order, each against a std::map of the same size; and a
// whole document of such elements stored and read back, against raw copies of its bytes.
#include "model/ADocument.h"
#include "model/ElemTable.h"
#include "model/Element.h"
#include "support/BenchElem.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>

namespace {

/// A document without a shell: no content of a new project, and undo stays off, so what
/// is measured is the table.
struct Doc {
  // Comes from createADocument() and goes back through destroyADocument(), so it must not be
  // deleted directly.
  ADocument* doc = ADocument::createADocument(nullptr, UT_Metric);
  Doc() = default;
  // A copy would hold the same pointer, and the document would be destroyed twice.
  Doc(const Doc&) = delete;
  Doc& operator=(const Doc&) = delete;
  ~Doc() { ADocument::destroyADocument(doc); }
  void fill(int64_t n) {
    ControlledDocAccess access(doc);
    for (int64_t i = 0; i < n; ++i) {
      auto* e = new BenchElem(access);
      // Gives the walk in BM_TableIterate values to add up: with 100,000 elements the sum is
      // 4,999,950,000, which a double holds exactly.
      e->m_x = static_cast<double>(i);
      doc->addElement(e);
    }
  }
};

// The map's counterpart of an element. It is allocated one at a time on the heap, as the elements
// are, so both containers are measured with a pointer to follow per entry.
struct Plain {
  double x = 0;
  int32_t kind = 0;
};

void BM_TableAdd(benchmark::State& state) {
  for (auto _ : state) {
    // Held through a pointer so that the document can be destroyed at a chosen moment, while the
    // clock is paused; a local variable would be torn down inside the measured time.
    auto d = std::make_unique<Doc>();
    d->fill(state.range(0));
    benchmark::DoNotOptimize(d->doc);
    state.PauseTiming();
    d.reset(); // the teardown is not what is measured
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.range(0) * state.iterations());
}

void BM_MapAdd(benchmark::State& state) {
  for (auto _ : state) {
    auto m = std::make_unique<std::map<int32_t, std::unique_ptr<Plain>>>();
    // Keys arrive in ascending order but without a hint, so each insertion searches the tree from
    // its root.
    for (int64_t i = 0; i < state.range(0); ++i)
      m->emplace(static_cast<int32_t>(i), std::make_unique<Plain>());
    benchmark::DoNotOptimize(m.get());
    state.PauseTiming();
    m.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.range(0) * state.iterations());
}

void BM_TableFind(benchmark::State& state) {
  Doc d;
  d.fill(state.range(0));
  // The fixed seed is the same as in BM_MapFind, so both look up the same sequence of ids. Drawing
  // the number is part of the measured time in both.
  std::mt19937 rng(1);
  const auto n = static_cast<uint32_t>(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(d.doc->getElement(ElementId(static_cast<int32_t>(rng() % n))));
  state.SetItemsProcessed(state.iterations());
}

void BM_MapFind(benchmark::State& state) {
  std::map<int32_t, std::unique_ptr<Plain>> m;
  for (int64_t i = 0; i < state.range(0); ++i)
    m.emplace(static_cast<int32_t>(i), std::make_unique<Plain>());
  std::mt19937 rng(1);
  // The keys drawn lie between 0 and n - 1 and were inserted above, so find() does not return
  // end() and its result can be dereferenced.
  const auto n = static_cast<uint32_t>(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(m.find(static_cast<int32_t>(rng() % n))->second.get());
  state.SetItemsProcessed(state.iterations());
}

void BM_TableIterate(benchmark::State& state) {
  Doc d;
  d.fill(state.range(0));
  const ElemRecIterTestTrue every;
  for (auto _ : state) {
    double sum = 0;
    // A new iterator per pass, since the loop below runs it to its end. The cast to BenchElem in
    // that loop relies on fill() being the source of the elements; another element type in this
    // document would break it.
    ElemRecIterAll it(every);
    for (d.doc->getElemTable().initIter(&it); !it.isDone(); it.increment())
      sum += static_cast<BenchElem*>(it.getElement())->m_x;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.range(0) * state.iterations());
}

void BM_MapIterate(benchmark::State& state) {
  std::map<int32_t, std::unique_ptr<Plain>> m;
  for (int64_t i = 0; i < state.range(0); ++i)
    m.emplace(static_cast<int32_t>(i), std::make_unique<Plain>());
  for (auto _ : state) {
    double sum = 0;
    // The map is walked in key order, which matches the id order of the table's walk.
    for (auto& [id, p] : m) sum += p->x;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.range(0) * state.iterations());
}

void BM_DocumentStore(benchmark::State& state) {
  Doc d;
  d.fill(state.range(0));
  size_t bytes = 0;
  for (auto _ : state) {
    std::string s = AArchive::store(*d.doc);
    // The document does not change between iterations, so the last size serves for the total
    // below.
    bytes = s.size();
    benchmark::DoNotOptimize(s.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  // Reports the length of one stored document beside the rate, so that a change in the format's
  // size can be told from a change in speed.
  state.counters["stream_bytes"] = static_cast<double>(bytes);
}

void BM_DocumentRead(benchmark::State& state) {
  Doc d;
  d.fill(state.range(0));
  std::string s = AArchive::store(*d.doc);
  for (auto _ : state) {
    Owner<AObject> back = AArchive::load(s, &ADocument::classInfo());
    benchmark::DoNotOptimize(back.get());
    // The document just read is destroyed off the clock, as in BM_TableAdd, so that the rate is
    // that of reading alone.
    state.PauseTiming();
    back.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(s.size()) * state.iterations());
}

void BM_DocumentRawCopy(benchmark::State& state) {
  Doc d;
  d.fill(state.range(0));
  std::string s = AArchive::store(*d.doc);
  // Declared outside the loop so that its memory is reused: after the first assignment the loop
  // copies bytes without allocating, which makes it a lower bound for storing and reading.
  std::string out;
  for (auto _ : state) {
    out.assign(s);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(s.size()) * state.iterations());
}

} // namespace

BENCHMARK(BM_TableAdd)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapAdd)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
// Left in the default nanoseconds, as one iteration is a single lookup and not a pass over the
// table.
BENCHMARK(BM_TableFind)->Arg(100'000)->Arg(1'000'000);
BENCHMARK(BM_MapFind)->Arg(100'000)->Arg(1'000'000);
BENCHMARK(BM_TableIterate)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapIterate)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
// The three document benchmarks use the same size, so their byte rates can be set side by side.
BENCHMARK(BM_DocumentStore)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentRead)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentRawCopy)->Arg(100'000)->Unit(benchmark::kMillisecond);
