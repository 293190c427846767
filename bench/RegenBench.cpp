// Regeneration: one transaction that touches k elements and regenerates, in documents of
// 10^3 to 10^6 synthetic elements shaped as independent elements, a chain, a hub with N
// children, a layered graph, wildcard dependants and a circle at the far end of a long
// closure; a whole reach of a chain and of a fan at two sizes, per element; the phases of
// one regeneration (graph update, propagation, sort, the per-element calls); the first
// update of a new graph (as after reading); and deleting a hub's children.
// Each benchmark reports the process's peak resident memory so far (peak_MiB).

#include "model/ADocWarnings.h"
#include "model/ADocument.h"
#include "model/AppInfo.h"
#include "model/ControlledDocAccess.h"
#include "model/ElemTable.h"
#include "model/Element.h"
#include "regen/ElemDep.h"
#include "regen/Propagation.h"
#include "regen/RegenStep.h"
#include "regen/RegenStepRepository.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr AtomType kOwnStep = AtomType::OffsetValue;

/// A step that does nothing or spends a fixed amount of work.
class BenchStep : public RegenStep {
public:
  BenchStep(ElementId element, const std::vector<Atom>* parents, int work)
      : RegenStep(kOwnStep, element, 1), m_parents(parents), m_work(work) {}
  Err executeOrGetParents(const ControlledConstDocAccess&, Arr<Atom>* parents) override {
    if (parents) {
      for (const Atom& p : *m_parents) parents->append(p);
      return ErrSuccess;
    }
    volatile double x = 1.0;
    for (int i = 0; i < m_work; ++i) x = x * 1.0000001 + 1e-9;
    return ErrSuccess;
  }

private:
  const std::vector<Atom>* m_parents;
  int m_work;
};

/// An element with one own step, whose parents the benchmark sets.
class RegenBenchElem : public Element {
  DECLARE_SERIAL(RegenBenchElem)
public:
  RegenBenchElem() = default;
  explicit RegenBenchElem(const ControlledDocAccess& access) : Element(access) {}
  void move(const double* const, Arr<Atom>*) override {}
  void getDetermRegenSteps(Arr<RegenStep*>* steps) const override {
    steps->append(new BenchStep(id(), &m_parents, m_work));
    Element::getDetermRegenSteps(steps);
  }
  void getAllAtoms(Arr<Atom>* atoms) const override {
    atoms->append(Atom(kOwnStep, id(), 1));
    Element::getAllAtoms(atoms);
  }

  std::vector<Atom> m_parents;
  int m_work = 0;
};
IMPLEMENT_SERIAL(RegenBenchElem, Element)
ADDTable RegenBenchElem::describe() { return ADDTable(1); }

/// The same with pre- and post-regeneration calls of its own, which count.
class RegenBenchCalledElem : public RegenBenchElem {
  DECLARE_SERIAL(RegenBenchCalledElem)
public:
  RegenBenchCalledElem() = default;
  explicit RegenBenchCalledElem(const ControlledDocAccess& access) : RegenBenchElem(access) {}
  Err preRegenUpdate(ADocument*) override {
    ++s_calls;
    return ErrSuccess;
  }
  void postRegenUpdate(ADocument*, Err, const qel::Set<ElementId>&) override { ++s_calls; }
  static inline int64_t s_calls = 0;
};
IMPLEMENT_SERIAL(RegenBenchCalledElem, RegenBenchElem)
ADDTable RegenBenchCalledElem::describe() { return ADDTable(1); }

Atom paramOf(const Element* e) { return Atom(AtomType::ElementParam, e->id(), 1); }
Atom stepOf(const Element* e) { return Atom(kOwnStep, e->id(), 1); }

double peakMiB() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kib = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::atof(line + 6);
  std::fclose(f);
  return kib / 1024.0;
}

enum class Shape { Independent, Chain, Hub, Layered, Wildcard, FarCircle };

/// A document of `count` elements shaped as asked; each element's step depends on its own
/// parameter 1 and on what the shape adds.
struct BenchDoc {
  /// One element in `calledEvery` (none when 0) declares its own pre- and post-regeneration calls.
  BenchDoc(int count, Shape shape, int fanOut = 4, int work = 0, int calledEvery = 0) {
    setDbgWarnSink([](const std::string&) {});
    doc = ADocument::createADocument(nullptr, UT_Metric);
    getOrCreateAppInfo<ADocWarnings>(doc, AIT_ADocWarnings);
    UndoMgrInterface* undo = doc->getUndoMgrForWrite();
    while (!undo->isUndoEnabled()) undo->enableUndo(false);
    undo->disableUndo(false); // building records nothing
    OwnerArr<Element> elements;
    for (int i = 0; i < count; ++i) {
      if (calledEvery > 0 && i % calledEvery == 0)
        elems.push_back(new RegenBenchCalledElem(ControlledDocAccess(doc)));
      else
        elems.push_back(new RegenBenchElem(ControlledDocAccess(doc)));
      elements.append(elems.back());
    }
    doc->addElements(&elements, ElementId());
    for (int i = 0; i < count; ++i) {
      RegenBenchElem* e = elems[static_cast<size_t>(i)];
      e->m_work = work;
      e->m_parents.push_back(paramOf(e));
      switch (shape) {
      case Shape::Independent: break;
      case Shape::Chain:
      case Shape::FarCircle:
        if (i > 0) e->m_parents.push_back(stepOf(elems[static_cast<size_t>(i - 1)]));
        break;
      case Shape::Hub:
        if (i > 0) e->m_parents.push_back(stepOf(elems[0]));
        break;
      case Shape::Layered:
        if (i > 0) e->m_parents.push_back(stepOf(elems[static_cast<size_t>((i - 1) / fanOut)]));
        break;
      case Shape::Wildcard:
        // One in a thousand watches every element of the kind.
        if (i % 1000 == 999)
          e->m_parents.push_back(Atom(kOwnStep, &RegenBenchElem::classInfo(), 1));
        break;
      }
    }
    if (shape == Shape::FarCircle && count > 1) {
      // The last element's step also feeds the one before it.
      elems[static_cast<size_t>(count - 2)]->m_parents.push_back(stepOf(elems.back()));
    }
    undo->enableUndo(false);
    getUpdatedElemDep(doc); // the first full update, as after reading
  }
  ~BenchDoc() {
    ADocument::destroyADocument(doc);
    setDbgWarnSink(nullptr);
  }

  /// One transaction: touch the parameters of the given elements, regenerate, end.
  Err touchAndRegenerate(int first, int k, int stride) {
    doc->beginUndoTransaction(1, ElementId(), false);
    for (int i = 0; i < k; ++i)
      doc->markAtomTouched(
          paramOf(elems[static_cast<size_t>((first + i * stride) % elems.size())]));
    Err result = doc->regenerate();
    doc->endOrAbortUndoTransaction(EoaType(result == ErrSuccess ? 1 : 2), 1);
    return result;
  }

  ADocument* doc = nullptr;
  std::vector<RegenBenchElem*> elems;
};

void report(benchmark::State& state, int n, int k) {
  state.counters["elements"] = n;
  state.counters["touched"] = k;
  state.counters["peak_MiB"] = peakMiB();
}

void BM_RegenIndependent(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), k = static_cast<int>(state.range(1));
  BenchDoc bench(n, Shape::Independent);
  int first = 0;
  for (auto _ : state) {
    bench.touchAndRegenerate(first, k, 7);
    first = (first + 1) % n;
  }
  report(state, n, k);
}
BENCHMARK(BM_RegenIndependent)
    ->Args({1000, 1})
    ->Args({1000, 10})
    ->Args({1000, 1000})
    ->Args({1000000, 1})
    ->Args({1000000, 10})
    ->Args({1000000, 10000})
    ->Unit(benchmark::kMicrosecond);

/// k = 10 touched, with one element in 1000 whose class declares its own pre- and
/// post-regeneration calls: those calls cost what those elements number.
void BM_RegenWithOwnUpdateCalls(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BenchDoc bench(n, Shape::Independent, 4, 0, 1000);
  int first = 0;
  RegenBenchCalledElem::s_calls = 0;
  for (auto _ : state) {
    bench.touchAndRegenerate(first, 10, 7);
    first = (first + 1) % n;
  }
  state.counters["calls_per_regen"] =
      double(RegenBenchCalledElem::s_calls) / double(state.iterations());
  report(state, n, 10);
}
BENCHMARK(BM_RegenWithOwnUpdateCalls)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_RegenChain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BenchDoc bench(n, Shape::Chain);
  for (auto _ : state)
    if (bench.touchAndRegenerate(0, 1, 1) != ErrSuccess) state.SkipWithError("the chain failed");
  report(state, n, 1);
}
BENCHMARK(BM_RegenChain)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RegenHub(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool reachAll = state.range(1) != 0;
  BenchDoc bench(n, Shape::Hub);
  ADocument* doc = bench.doc;
  for (auto _ : state) {
    doc->beginUndoTransaction(1, ElementId(), false);
    // Parameter 1 feeds the hub's step and so every child; parameter 2 reaches nothing.
    doc->markAtomTouched(Atom(AtomType::ElementParam, bench.elems[0]->id(), reachAll ? 1 : 2));
    doc->regenerate();
    doc->endOrAbortUndoTransaction(EoaType::kEnd, 1);
  }
  report(state, n, reachAll ? n : 0);
}
BENCHMARK(BM_RegenHub)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond);

/// A whole reach regenerating, with undo recorded as a user's edit records it: the first
/// element of a chain (range 1 = 0) or the hub of a fan (1) touched, so that every element
/// regenerates. ns_per_element is the CPU time per regenerated element, to compare across
/// sizes.
void BM_RegenWholeReach(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool fan = state.range(1) != 0;
  BenchDoc bench(n, fan ? Shape::Hub : Shape::Chain);
  for (auto _ : state)
    if (bench.touchAndRegenerate(0, 1, 1) != ErrSuccess)
      state.SkipWithError("the regeneration failed");
  state.counters["per_element"] = benchmark::Counter(
      n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  report(state, n, n);
}
BENCHMARK(BM_RegenWholeReach)
    ->Args({1000, 0})
    ->Args({100000, 0})
    ->Args({1000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

void BM_RegenLayered(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int fanOut = static_cast<int>(state.range(1));
  BenchDoc bench(n, Shape::Layered, fanOut);
  // Touching an element one layer above the leaves reaches it and its children.
  int first = n / (2 * fanOut);
  for (auto _ : state) bench.touchAndRegenerate(first, 10, 1);
  report(state, n, 10);
}
BENCHMARK(BM_RegenLayered)
    ->Args({1000, 2})
    ->Args({1000, 8})
    ->Args({1000000, 2})
    ->Args({1000000, 8})
    ->Unit(benchmark::kMicrosecond);

void BM_RegenWildcardDependants(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), k = static_cast<int>(state.range(1));
  BenchDoc bench(n, Shape::Wildcard);
  int first = 0;
  for (auto _ : state) {
    bench.touchAndRegenerate(first, k, 13);
    first = (first + 1) % 999;
  }
  report(state, n, k);
}
BENCHMARK(BM_RegenWildcardDependants)
    ->Args({1000, 1})
    ->Args({1000, 10})
    ->Args({100000, 1})
    ->Args({100000, 10})
    ->Unit(benchmark::kMillisecond);

void BM_RegenCircleAtTheFarEnd(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BenchDoc bench(n, Shape::FarCircle);
  for (auto _ : state)
    if (bench.touchAndRegenerate(0, 1, 1) != ErrFailure)
      state.SkipWithError("the circle was missed");
  report(state, n, 1);
}
BENCHMARK(BM_RegenCircleAtTheFarEnd)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RegenFixedCostSteps(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), k = static_cast<int>(state.range(1));
  BenchDoc bench(n, Shape::Independent, 4, 1000);
  int first = 0;
  for (auto _ : state) {
    bench.touchAndRegenerate(first, k, 7);
    first = (first + 1) % n;
  }
  report(state, n, k);
}
BENCHMARK(BM_RegenFixedCostSteps)
    ->Args({1000, 10})
    ->Args({1000000, 10})
    ->Unit(benchmark::kMicrosecond);

/// The phases of one regeneration of k touched independent elements, each timed apart.
void BM_RegenPhases(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), k = static_cast<int>(state.range(1));
  BenchDoc bench(n, state.range(2) ? Shape::Chain : Shape::Independent);
  ADocument* doc = bench.doc;
  RegenStepRepository* repo = doc->getRegenStepRepository();
  ControlledConstDocAccess access(doc);
  using Clock = std::chrono::steady_clock;
  double graphUs = 0, propagateUs = 0, sortUs = 0, perElementUs = 0;
  int first = 0;
  for (auto _ : state) {
    for (int i = 0; i < k; ++i)
      doc->markAtomTouched(paramOf(bench.elems[static_cast<size_t>((first + 7 * i) % n)]));
    first = (first + 1) % n;
    auto t0 = Clock::now();
    const ElemDep* graph = getUpdatedElemDep(doc);
    auto t1 = Clock::now();
    qel::Set<ElementId> constrained;
    propagateSteps(repo, doc, graph, true, &constrained, nullptr, nullptr, nullptr);
    auto t2 = Clock::now();
    Arr<RegenStep*> sorted;
    repo->sortSteps(&sorted, access, nullptr);
    auto t3 = Clock::now();
    // The pre- and post-regeneration calls reach every element whose class declares them.
    const ElemTable& table = doc->getElemTable();
    qel::Set<ElementId> none;
    for (ElementId id = table.firstWithRegenUpdates(); id.isValid();
         id = table.nextWithRegenUpdates(id))
      table.getElement(id)->preRegenUpdate(doc);
    for (ElementId id = table.firstWithRegenUpdates(); id.isValid();
         id = table.nextWithRegenUpdates(id))
      table.getElement(id)->postRegenUpdate(doc, ErrSuccess, none);
    auto t4 = Clock::now();
    repo->clear();
    auto us = [](auto a, auto b) {
      return std::chrono::duration<double, std::micro>(b - a).count();
    };
    graphUs += us(t0, t1);
    propagateUs += us(t1, t2);
    sortUs += us(t2, t3);
    perElementUs += us(t3, t4);
  }
  double runs = static_cast<double>(state.iterations());
  state.counters["graph_us"] = graphUs / runs;
  state.counters["propagate_us"] = propagateUs / runs;
  state.counters["sort_us"] = sortUs / runs;
  state.counters["pre_post_us"] = perElementUs / runs;
  report(state, n, k);
}
BENCHMARK(BM_RegenPhases)
    ->Args({1000, 10, 0})
    ->Args({1000000, 10, 0})
    ->Args({1000000, 10000, 0})
    ->Args({100000, 1, 1})
    ->Unit(benchmark::kMicrosecond);

/// The first update of a new graph lists every element (as after reading a document).
void BM_RegenFirstGraphUpdate(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BenchDoc bench(n, Shape::Chain);
  for (auto _ : state) {
    std::unique_ptr<ElemDep> fresh(createElemDep());
    fresh->update(bench.doc);
    benchmark::DoNotOptimize(fresh->getChildren(bench.elems[0]->id()).size());
  }
  report(state, n, n);
}
BENCHMARK(BM_RegenFirstGraphUpdate)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

/// Deleting every child of a hub, then bringing the graph up to date and reading the hub's
/// children.
void BM_RegenDeleteHubChildren(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto bench = std::make_unique<BenchDoc>(n, Shape::Hub);
    Arr<ElementId> children;
    for (size_t i = 1; i < bench->elems.size(); ++i) children.append(bench->elems[i]->id());
    state.ResumeTiming();
    ADocument* doc = bench->doc;
    doc->beginUndoTransaction(1, ElementId(), false);
    doc->deleteElementsWithoutCheckingChildren(children, 0);
    doc->endOrAbortUndoTransaction(EoaType::kEnd, 1);
    const Arr<ElementId>& left = getUpdatedElemDep(doc)->getChildren(bench->elems[0]->id());
    if (left.size() != 1) state.SkipWithError("children were left in the hub's list");
    state.PauseTiming();
    bench.reset();
    state.ResumeTiming();
  }
  report(state, n, n - 1);
}
BENCHMARK(BM_RegenDeleteHubChildren)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
