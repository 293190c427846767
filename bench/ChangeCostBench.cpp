// What a change costs: a transaction that changes a few elements of a small and of a large
// document (commit, undo, redo), the copy an element's first change makes against storing
// that element, a transaction of 10^3 changes against storing those 10^3 elements, the undo
// memory per changed element against its stored size, and one transaction that adds and
// then deletes M elements.

#include "model/ADocument.h"
#include "model/ElemTable.h"
#include "model/Element.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "tarnel/FieldImage.h"
#include "undo/UndoItem.h"
#include "undo/UndoMgr.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <chrono>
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
void operator delete(void* p) noexcept {
  if (!p) return;
  g_liveBytes -= static_cast<int64_t>(malloc_usable_size(p));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

/// A plain element of a few stored fields.
class CostElem : public Element {
  DECLARE_SERIAL(CostElem)
public:
  CostElem() = default;
  explicit CostElem(const ControlledDocAccess& access) : Element(access) {}
  void move(const double* const, Arr<Atom>*) override {}
  void setX(double x) {
    preTouchElement();
    m_x = x;
  }
  double m_x = 0;
  double m_y = 0;
  int32_t m_kind = 0;
  AString m_mark;
};
IMPLEMENT_SERIAL(CostElem, Element)
ADDTable CostElem::describe() {
  return ADDTable(1)
      .field<&CostElem::m_x>("m_x")
      .field<&CostElem::m_y>("m_y")
      .field<&CostElem::m_kind>("m_kind")
      .field<&CostElem::m_mark>("m_mark");
}

constexpr int kName = 33100;

/// A new project of n elements, added with undo off so that the history starts empty.
struct Doc {
  std::unique_ptr<MFCDoc> shell = std::make_unique<MFCDoc>();
  ADocument* doc = nullptr;
  UndoMgrInterface* undo = nullptr;
  Arr<ElementId> ids;

  explicit Doc(int64_t n) {
    setDbgWarnSink([](const std::string&) {});
    shell->OnNewDocument(UT_Metric);
    doc = shell->getADocument();
    undo = doc->getUndoMgrForWrite();
    undo->disableUndo(false);
    ControlledDocAccess access(doc);
    OwnerArr<Element> elements;
    for (int64_t i = 0; i < n; ++i) {
      auto* e = new CostElem(access);
      e->m_x = static_cast<double>(i);
      e->m_mark = AString("W-101");
      elements.append(e);
    }
    Arr<Element*> made;
    for (Element* e : elements) made.append(e);
    doc->addElements(&elements, ElementId());
    for (Element* e : made) ids.append(e->id());
    undo->enableUndo(false);
  }
  ~Doc() {
    shell.reset();
    setDbgWarnSink(nullptr);
  }
  /// k elements spread evenly over the document.
  Arr<ElementId> spread(int64_t k) const {
    Arr<ElementId> touched;
    int64_t step = ids.size() / k;
    for (int64_t i = 0; i < k; ++i) touched.append(ids[static_cast<int>(i * step)]);
    return touched;
  }
  void changeTransaction(const Arr<ElementId>& touched, double value) {
    doc->beginUndoTransaction(touched, kName, false);
    for (ElementId id : touched) static_cast<CostElem*>(doc->getElement(id))->setX(value);
    doc->endOrAbortUndoTransaction(EoaType::kEnd, kName);
  }
};

/// The bytes the manager counts for its records, where it counts them.
template <class M> int64_t countedBytes(M* mgr) {
  if constexpr (requires { mgr->getRecordBytes(); })
    return mgr ? static_cast<int64_t>(mgr->getRecordBytes()) : 0;
  else
    return 0;
}

// Commit, undo and redo of a transaction that changes 10 elements of a document of n.
void BM_CommitTen(benchmark::State& state) {
  Doc d(state.range(0));
  Arr<ElementId> touched = d.spread(10);
  double value = 0;
  for (auto _ : state) {
    d.changeTransaction(touched, ++value);
    state.PauseTiming();
    d.undo->flushUndoManager();
    state.ResumeTiming();
  }
}
void BM_UndoTen(benchmark::State& state) {
  Doc d(state.range(0));
  d.changeTransaction(d.spread(10), 1.0);
  for (auto _ : state) {
    d.undo->undoTransactions(1);
    state.PauseTiming();
    d.undo->redoTransactions(1);
    state.ResumeTiming();
  }
}
void BM_RedoTen(benchmark::State& state) {
  Doc d(state.range(0));
  d.changeTransaction(d.spread(10), 1.0);
  for (auto _ : state) {
    state.PauseTiming();
    d.undo->undoTransactions(1);
    state.ResumeTiming();
    d.undo->redoTransactions(1);
  }
}
BENCHMARK(BM_CommitTen)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoTen)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RedoTen)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The copy of one plain element that its first change in a transaction makes, against
// storing that element once.
void BM_PreTouchCopy(benchmark::State& state) {
  Doc d(1000);
  ElementId id = d.ids[500];
  double value = 0;
  d.doc->beginUndoTransaction(d.ids, kName, false);
  for (auto _ : state) {
    static_cast<CostElem*>(d.doc->getElement(id))->setX(++value);
    state.PauseTiming();
    d.doc->endOrAbortUndoTransaction(EoaType::kAbort, kName);
    d.doc->beginUndoTransaction(d.ids, kName, false);
    state.ResumeTiming();
  }
  d.doc->endOrAbortUndoTransaction(EoaType::kAbort, kName);
}
// Storing one element: a document of 10^3 elements stored whole, less the empty
// document, per element (an element alone refers to its document and is not stored apart).
void BM_StoreOneElement(benchmark::State& state) {
  Doc empty(0);
  Doc d(1000);
  for (auto _ : state) {
    benchmark::DoNotOptimize(AArchive::store(*d.doc));
    state.PauseTiming();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(1000 * state.iterations());
  int64_t emptyIterations = 20;
  auto start = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < emptyIterations; ++i)
    benchmark::DoNotOptimize(AArchive::store(*empty.doc));
  double emptyUs =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
      double(emptyIterations);
  state.counters["empty_doc_us"] = emptyUs;
}
// The copy alone: the compact image of one element's record, as its first change takes it.
void BM_RecordCopy(benchmark::State& state) {
  Doc d(1000);
  const ElemRec* rec = d.doc->getElemTable().getElemRec(d.ids[500]);
  for (auto _ : state) benchmark::DoNotOptimize(FieldImage::capture(rec, ElemRec::classInfo()));
}
BENCHMARK(BM_RecordCopy)->Unit(benchmark::kMicrosecond);

// The packed image of the same record, as an undo record keeps it.
void BM_RecordPacked(benchmark::State& state) {
  Doc d(1000);
  const ElemRec* rec = d.doc->getElemTable().getElemRec(d.ids[500]);
  for (auto _ : state)
    benchmark::DoNotOptimize(FieldImage::capturePacked(rec, ElemRec::classInfo()).size());
}
BENCHMARK(BM_RecordPacked)->Unit(benchmark::kMicrosecond);

// The same copy through the archive stream, as records were copied before images.
void BM_RecordStreamCopy(benchmark::State& state) {
  Doc d(1000);
  const ElemRec* rec = d.doc->getElemTable().getElemRec(d.ids[500]);
  for (auto _ : state) benchmark::DoNotOptimize(UndoElement::copyElemRec(*rec));
}
BENCHMARK(BM_RecordStreamCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreTouchCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreOneElement)->Unit(benchmark::kMicrosecond);

// A transaction changing 10^3 elements of 10^4, against storing those 10^3 elements.
void BM_CommitThousand(benchmark::State& state) {
  Doc d(10000);
  Arr<ElementId> touched = d.spread(1000);
  double value = 0;
  for (auto _ : state) {
    d.changeTransaction(touched, ++value);
    state.PauseTiming();
    d.undo->flushUndoManager();
    state.ResumeTiming();
  }
}
void BM_StoreThousand(benchmark::State& state) {
  Doc d(1000);
  for (auto _ : state) benchmark::DoNotOptimize(AArchive::store(*d.doc));
}
BENCHMARK(BM_CommitThousand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreThousand)->Unit(benchmark::kMillisecond);

// The undo memory per changed element against the bytes each element adds to the stored
// form of the document; `undo_B_per_elem` is the figure the byte-counting size limit counts.
void BM_UndoMemory(benchmark::State& state) {
  const int64_t k = state.range(0);
  Doc base(0);
  size_t empty = AArchive::store(*base.doc).size();
  Doc d(k);
  double storedPerElement = double(AArchive::store(*d.doc).size() - empty) / double(k);
  Arr<ElementId> touched = d.spread(k);
  int64_t kept = 0;
  int64_t counted = 0;
  double value = 0;
  auto* mgr = dynamic_cast<UndoMgr*>(d.undo);
  for (auto _ : state) {
    int64_t before = g_liveBytes.load();
    d.changeTransaction(touched, ++value);
    kept += g_liveBytes.load() - before;
    counted += countedBytes(mgr);
    state.PauseTiming();
    d.undo->flushUndoManager();
    state.ResumeTiming();
  }
  double perElement = double(kept) / double(state.iterations()) / double(k);
  state.counters["heap_B_per_elem"] = perElement;
  state.counters["counted_B_per_elem"] = double(counted) / double(state.iterations()) / double(k);
  state.counters["stored_B_per_elem"] = storedPerElement;
  state.counters["ratio"] = perElement / storedPerElement;
}
BENCHMARK(BM_UndoMemory)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

// One transaction that adds M elements and deletes them again, in a document of 10^3.
void BM_AddThenDelete(benchmark::State& state) {
  Doc d(1000);
  const int64_t m = state.range(0);
  for (auto _ : state) {
    d.doc->beginUndoTransaction(kName, ElementId(), false);
    OwnerArr<Element> elements;
    Arr<Element*> made;
    for (int64_t i = 0; i < m; ++i) {
      made.append(new CostElem(ControlledDocAccess(d.doc)));
      elements.append(made.last());
    }
    d.doc->addElements(&elements, ElementId());
    Arr<ElementId> added;
    for (Element* e : made) added.append(e->id());
    d.doc->deleteElementsAndChildren(added);
    d.doc->endOrAbortUndoTransaction(EoaType::kEnd, kName);
  }
  state.SetItemsProcessed(m * state.iterations());
}
BENCHMARK(BM_AddThenDelete)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
