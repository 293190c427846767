// Types, families and the new document: making a new project, storing and reading it with
// many types, type look-up in a family's table, display names, and item numbering.
#include "family/FamilyParams.h"
#include "model/ADocument.h"
#include "model/ElementTracking.h"
#include "params/NewItemNumber.h"
#include "params/ParamTable.h"
#include "params/Params.h"
#include "params/Symbol.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "undo/UndoMgrInterface.h"

#include <benchmark/benchmark.h>

namespace {

// Most of these benchmarks build their input before the timed loop, so that only the operation
// itself is measured. The two archive benchmarks take their document from projectWithTypes, and
// the search by type name takes its table from tableOf. Project creation, item numbering and
// tracked additions need fresh state, so they build it inside each iteration. The two small
// serialisable classes exist to fill documents: BenchType as a symbol, TypesBenchElem as an
// element of the tracked category.
class BenchType : public Symbol {
  DECLARE_SERIAL(BenchType)
public:
  BenchType() = default;
  explicit BenchType(const ControlledDocAccess& access) : Symbol(access) {}
};
IMPLEMENT_SERIAL(BenchType, Symbol)
ADDTable BenchType::describe() { return ADDTable(1); }

// Argument 0 makes a metric project and 1 an imperial one. The shell is local to the iteration, so
// destroying the document is timed together with making it.
void BM_NewProject(benchmark::State& state) {
  UnitsType units = state.range(0) ? UT_Imperial : UT_Metric;
  for (auto _ : state) {
    MFCDoc shell;
    shell.OnNewDocument(units);
    benchmark::DoNotOptimize(shell.getADocument());
  }
}
BENCHMARK(BM_NewProject)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A new project with n type elements, added without undo as a reader would.
std::unique_ptr<MFCDoc> projectWithTypes(int64_t n) {
  auto shell = std::make_unique<MFCDoc>();
  shell->OnNewDocument(UT_Metric);
  ADocument* doc = shell->getADocument();
  // Undo is off because the types are added outside any transaction; it is turned on again before
  // the shell is handed to the caller.
  doc->getUndoMgrForWrite()->disableUndo(false);
  for (int64_t i = 0; i < n; ++i) {
    auto* type = new BenchType(ControlledDocAccess(doc));
    doc->addSymbol(type);
    // The name is set through the raw pointer after the type has joined the document. The index
    // makes each name distinct, from "Type 0" up to "Type 999999" for the largest run.
    type->setName(AString::format(L"Type %d", static_cast<int>(i)));
  }
  doc->getUndoMgrForWrite()->enableUndo(false);
  return shell;
}

// The run with 0 types gives the size of a bare project. Subtracting it from the "bytes" counter
// of another run and dividing by n gives the stored bytes per type.
void BM_StoreProjectWithTypes(benchmark::State& state) {
  auto shell = projectWithTypes(state.range(0));
  size_t bytes = 0;
  for (auto _ : state) {
    std::string stored = AArchive::store(*shell->getADocument());
    bytes = stored.size();
    benchmark::DoNotOptimize(stored);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StoreProjectWithTypes)->Arg(0)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ReadProjectWithTypes(benchmark::State& state) {
  auto shell = projectWithTypes(state.range(0));
  std::string stored = AArchive::store(*shell->getADocument());
  // The document read back is destroyed at the end of each iteration, so the time covers freeing
  // it as well as loading it.
  for (auto _ : state) {
    Owner<ADocument> back = AArchive::loadAs<ADocument>(stored);
    benchmark::DoNotOptimize(back.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(stored.size()) * state.iterations());
}
BENCHMARK(BM_ReadProjectWithTypes)->Arg(0)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Every row gets the same two parameters, so rows differ only in name and a search has nothing
// else to tell them apart by.
FamilyTypeTable tableOf(int64_t n) {
  FamilyTypeTable table;
  FamilyParams params;
  params.addParam(AString(L"Width"), ElementId(-1000005), ParamStorage(0.9));
  params.addParam(AString(L"Height"), ElementId(-1000006), ParamStorage(2.1));
  for (int64_t i = 0; i < n; ++i)
    table.appendOne(FamilyTypePair(AString::format(L"Type %d", static_cast<int>(i)), params), 16);
  return table;
}

// The worst case of the search from the last type to the first: the first type.
void BM_FamilyTypeLookup(benchmark::State& state) {
  FamilyTypeTable table = tableOf(state.range(0));
  AString first(L"Type 0");
  for (auto _ : state) {
    int index = -1;
    benchmark::DoNotOptimize(table.exists(first, &index));
    benchmark::DoNotOptimize(index);
  }
}
BENCHMARK(BM_FamilyTypeLookup)->Arg(1000)->Arg(1000000);

void BM_FamilyParamLookup(benchmark::State& state) {
  FamilyParams params;
  for (int64_t i = 0; i < state.range(0); ++i)
    params.addParam(AString::format(L"P%06d", static_cast<int>(i)), ElementId(-1000005),
                    ParamStorage(1.0));
  // Picks a name a third of the way through: P000333 of 1000, P033333 of 100000. Both are within
  // the names added above.
  AString wanted = AString::format(L"P%06d", static_cast<int>(state.range(0) / 3));
  for (auto _ : state) {
    double v = 0;
    benchmark::DoNotOptimize(params.lookupDbl(wanted, nullptr, &v));
  }
}
BENCHMARK(BM_FamilyParamLookup)->Arg(1000)->Arg(100000);

void BM_ItemNumbering(benchmark::State& state) {
  for (auto _ : state) {
    // A new record for each iteration keeps numbers given earlier from carrying over. All calls
    // within it pass the same arguments, so a cost that grows with the numbers already given would
    // show.
    NewItemNumber record(nullptr);
    for (int64_t i = 0; i < state.range(0); ++i)
      benchmark::DoNotOptimize(
          record.getNewItemNumber(ElementId(-2000240), EOS_Elem, AString(L"Level 1")));
  }
  state.SetItemsProcessed(state.range(0) * state.iterations());
}
BENCHMARK(BM_ItemNumbering)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_IncrementName(benchmark::State& state) {
  // The name is not reset in the loop: each iteration increments the result of the one before.
  AString name(L"A100");
  for (auto _ : state) {
    incrementItemName(name);
    benchmark::DoNotOptimize(name);
  }
}
BENCHMARK(BM_IncrementName);

class TypesBenchElem : public Element {
  DECLARE_SERIAL(TypesBenchElem)
public:
  TypesBenchElem() = default;
  explicit TypesBenchElem(const ControlledDocAccess& access) : Element(access) {}
  void move(const double* const, Arr<Atom>*) override {}
  // Must be the category passed to trackElementType below, or the additions would not be measured
  // as tracked ones.
  ElementId getCategoryId() const override { return ElementId(-2000160); }
};
IMPLEMENT_SERIAL(TypesBenchElem, Element)
ADDTable TypesBenchElem::describe() { return ADDTable(1); }

const ElementId kBenchNumber(-1900901);

// Elements of a tracked category, each with a unique number to be given (range(1) 1) or
// without any unique parameter (0): the first walks the tracked elements for every value.
void BM_TrackedAdditions(benchmark::State& state) {
  // The master table outlives a single run, and the library calls this function several times, so
  // a static initialiser adds the definition just once per process.
  static bool registered = [] {
    auto* def = new ParamDefInt(kBenchNumber, L"Number", INT32_MIN, INT32_MAX);
    def->setRequireUnique(true);
    getMasterParamTable()->addParam(def);
    return true;
  }();
  (void)registered;
  const bool unique = state.range(1) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    MFCDoc shell;
    shell.OnNewDocument(UT_Metric);
    ADocument* doc = shell.getADocument();
    doc->getUndoMgrForWrite()->disableUndo(false);
    getOrCreateAppInfo<ElementTracking>(doc, AIT_ElementTracking)
        ->trackElementType(ElementId(-2000160), EOS_Elem, true);
    state.ResumeTiming();
    for (int64_t i = 0; i < state.range(0); ++i) {
      auto* e = new TypesBenchElem(ControlledDocAccess(doc));
      // The parameter is attached before the element enters the document, and with the same value
      // 0 each time, so uniqueness has to be settled during addElement.
      if (unique) e->addParamInt(kBenchNumber, 0);
      doc->addElement(e);
    }
    state.PauseTiming();
    doc->getUndoMgrForWrite()->enableUndo(false);
    // The timer has to be running when the iteration ends. The shell is destroyed after this line,
    // so tearing down the document is part of the measured time.
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.range(0) * state.iterations());
}
BENCHMARK(BM_TrackedAdditions)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
