// Unique parameter values: adding n elements of a category whose elements get the first
// free number of a parameter that requires unique values, in one transaction and one
// transaction each, on a real document of the headless shell.

#include "model/ADocument.h"
#include "model/AppInfo.h"
#include "model/Element.h"
#include "model/ElementTracking.h"
#include "params/ParamTable.h"
#include "params/Params.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <memory>

namespace {

// Each iteration gets a fresh Project, built and destroyed with the timer paused. Its constructor
// registers the unique parameter, makes a document and turns on tracking for the category that
// NumberedElem reports. Both benchmarks then call Project::add n times and differ only in how many
// transactions surround the calls, so comparing their times shows what the extra transactions
// cost.
const ElementId kRooms(-2000160);
const ElementId kNumber(-1900201); // an integer that must be unique in its category

class NumberedElem : public Element {
  DECLARE_SERIAL(NumberedElem)
public:
  NumberedElem() = default;
  explicit NumberedElem(const ControlledDocAccess& access) : Element(access) {}
  void move(const double* const, Arr<Atom>*) override {}
  ElementId getCategoryId() const override { return kRooms; }
};

} // namespace

IMPLEMENT_SERIAL(NumberedElem, Element)
ADDTable NumberedElem::describe() { return ADDTable(1); }

namespace {

void registerNumber() {
  // Every Project calls this, but the master table is shared by them all, so the definition is
  // added only the first time.
  if (getMasterParamTable()->findParamDef(kNumber, nullptr)) return;
  auto* def = new ParamDefInt(kNumber, L"Number", INT32_MIN, INT32_MAX);
  def->setRequireUnique(true);
  getMasterParamTable()->addParam(def);
}

struct Project {
  Project() {
    setDbgWarnSink([](const std::string&) {});
    registerNumber();
    shell->OnNewDocument(UT_Metric);
    doc = shell->getADocument();
    // Undo is left on here, so the tracking set-up gets a transaction of its own, closed before
    // the measured ones begin.
    doc->beginUndoTransaction(1, ElementId(), false);
    getOrCreateAppInfo<ElementTracking>(doc, AIT_ElementTracking)
        ->trackElementType(kRooms, EOS_Elem, true);
    doc->endOrAbortUndoTransaction(EoaType::kEnd, 1);
  }
  ~Project() {
    // The document goes first, while the silent sink is still in place; left to the member's own
    // destructor, it would go after the sink was reset.
    shell.reset();
    setDbgWarnSink(nullptr);
  }
  // The caller must have a transaction open. Each element arrives with the same 0, so from the
  // second one on the value is already taken.
  void add() {
    auto* e = new NumberedElem(ControlledDocAccess(doc));
    e->addParamInt(kNumber, 0);
    doc->addElement(e);
  }
  std::unique_ptr<MFCDoc> shell = std::make_unique<MFCDoc>();
  ADocument* doc = nullptr;
};

void BM_AddNumberedInOneTransaction(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto project = std::make_unique<Project>();
    state.ResumeTiming();
    project->doc->beginUndoTransaction(1, ElementId(), false);
    for (int i = 0; i < n; ++i) project->add();
    project->doc->endOrAbortUndoTransaction(EoaType::kEnd, 1);
    state.PauseTiming();
    // Reset by hand while the timer is paused; otherwise the project would be destroyed at the end
    // of the scope, with the timer running.
    project.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(n * state.iterations());
}
BENCHMARK(BM_AddNumberedInOneTransaction)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

void BM_AddNumberedOnePerTransaction(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto project = std::make_unique<Project>();
    state.ResumeTiming();
    // For n = 1000 this opens and commits 1000 transactions of one element each, where the
    // benchmark above commits one of 1000.
    for (int i = 0; i < n; ++i) {
      project->doc->beginUndoTransaction(1, ElementId(), false);
      project->add();
      project->doc->endOrAbortUndoTransaction(EoaType::kEnd, 1);
    }
    state.PauseTiming();
    project.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(n * state.iterations());
}
BENCHMARK(BM_AddNumberedOnePerTransaction)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

} // namespace
