// Schedules of 10^4 and 10^5 rows: filling the table, reordering its rows, grouping header
// cells, one edit committed to the model from the schedule view (validation, commit, the
// module's refresh of its row, the view's update and repaint of the visible rows), and
// writing the schedule's page against a raw write of as many bytes.

#include "grid-kit/GridDriver.h"
#include "grid/AGridView.h"
#include "grid/ScheduleData.h"
#include "grid/ScheduleHtml.h"
#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "model/Element.h"
#include "model/Register.h"
#include "os/DynamicModule.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace {

// SchedElem reports kPanels as its category and define() hands the same id to the schedule, so the
// two uses must stay in step. No element is given a value for kHeight, so that column has only
// what the model yields for an unset parameter.
constexpr ElementId kPanels(-2000170), kMark(-1001203), kWidth(-1010301), kHeight(-1010300);
constexpr int kName = 33041;
// Grid rows: the first data row; grid columns: mark and width.
constexpr unsigned long kFirstData = 5, kMarkCol = 5, kWidthCol = 6;

class SchedElem : public Element {
  DECLARE_SERIAL(SchedElem)
public:
  SchedElem() = default;
  explicit SchedElem(const ControlledDocAccess& access) : Element(access) {}
  void move(const double* const, Arr<Atom>*) override {}
  // Puts each element under the category the schedule is defined over.
  ElementId getCategoryId() const override { return kPanels; }
};
IMPLEMENT_SERIAL(SchedElem, Element)
ADDTable SchedElem::describe() { return ADDTable(1); }

class SchedView : public DBView {
  DECLARE_SERIAL(SchedView)
public:
  SchedView() = default;
  explicit SchedView(ADocument* doc) : DBView(doc, ElementId(), ElementId()) {}
  ViewType getViewType() const override { return VT_ThreeD; }
  ViewDataType getViewDataType() const override { return static_cast<ViewDataType>(2); }
};
IMPLEMENT_SERIAL(SchedView, DBView)
ADDTable SchedView::describe() { return ADDTable(1); }

// Looks up an exported function of the module by name and returns null when the module does not
// load. The result is untyped, so the aliases below must match the exported signatures exactly:
// the casts in the callers check nothing. The load and lookup happen on each call, so a table()
// inside a timed loop includes them.
void* mauvel(const char* name) {
  std::string failure;
  ModuleHandle module = systemModuleLoader().load(buildingModulePath(kMauvelDll), failure);
  return module ? systemModuleLoader().symbol(module, name) : nullptr;
}

using DefineFn = void (*)(DBView*, ElementId, const ElementId*, int);
using TableFn = const ScheduleData* (*)(DBView*);
using GroupFn = void (*)(DBView*, int, int, int);

/// n panels and a schedule of their mark, width and height in a window.
struct Fixture {
  // Elements and view are created in one transaction, which closes before the schedule is defined
  // on the view. Marks are distinct (P0, P1, ...) while widths cycle through seven values from 1.0
  // to 1.6, so element 9 gets 1.0 + 2 * 0.1 = 1.2.
  explicit Fixture(int n) {
    setDbgWarnSink([](const std::string&) {});
    shell.OnNewDocument(UT_Metric);
    doc = shell.getADocument();
    doc->beginUndoTransaction(kName, ElementId(), false);
    for (int i = 0; i < n; ++i) {
      auto* e = new SchedElem(ControlledDocAccess(doc));
      doc->addElement(e);
      e->setParamAString(kMark, AString(L"P" + std::to_wstring(i)));
      e->setParamDouble(kWidth, 1.0 + (i % 7) * 0.1);
    }
    view = new SchedView(doc);
    doc->endOrAbortUndoTransaction(EoaType::kEnd, kName);
    define();
    // Has to precede addView: it names the view that the next window opened will show.
    doc->setDBViewIdForNextWindow(view->id());
    window = static_cast<AGridView*>(shell.addView(Owner<CView>(new AGridView(&shell))));
    window->OnInitialUpdate();
    setActiveCView(window);
    // Fetches the table during setup, so that a benchmark which does not call define() finds it
    // already filled.
    table();
  }
  void define() {
    // The order here is the column order: mark and width come first, matching kMarkCol and
    // kWidthCol. The count passed below must equal the length of this array.
    const ElementId fields[] = {kMark, kWidth, kHeight};
    reinterpret_cast<DefineFn>(mauvel("zolmoDefineSchedule"))(view, kPanels, fields, 3);
  }
  ScheduleData* table() {
    // The module hands out a const table; the const is cast away because BM_MoveRows reorders the
    // rows in place.
    return const_cast<ScheduleData*>(reinterpret_cast<TableFn>(mauvel("getScheduleData"))(view));
  }

  MFCDoc shell;
  ADocument* doc = nullptr;
  SchedView* view = nullptr;
  AGridView* window = nullptr;
};

// Builds one document per row count on first use and keeps it for the rest of the process, so the
// costly setup stays out of the timed loops. Benchmarks of the same size share it, and row moves
// and edits made by one are seen by the next. The window is activated on each call because a
// fixture of another size may have taken over since.
Fixture& fixture(int n) {
  static std::map<int, std::unique_ptr<Fixture>> made;
  auto& f = made[n];
  if (!f) f.reset(new Fixture(n));
  setActiveCView(f->window);
  return *f;
}

void BM_FillTable(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    f.define(); // forgets the table: the next access fills it anew
    benchmark::DoNotOptimize(f.table());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MoveRows(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  ScheduleData* t = f.table();
  // Both bounds are inclusive and header rows stay put. With 2 header rows and 5 rows in all,
  // first is 2, last is 4 and the list becomes 4, 3, 2.
  const int first = t->getNumHeaderRows(), last = t->getRowCount() - 1;
  Arr<int> reversed;
  for (int r = last; r >= first; --r) reversed.append(r);
  for (auto _ : state) t->moveRows(first, last, reversed);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_GroupHeaders(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  // Looked up once, outside the loop, so only the table() calls repeat the lookup while the clock
  // runs.
  auto group = reinterpret_cast<GroupFn>(mauvel("scheduleGroupHeaders"));
  auto ungroup = reinterpret_cast<GroupFn>(mauvel("scheduleUngroupHeaders"));
  // Each pass groups the captions of width and height and takes the group apart again,
  // the table following each change.
  for (auto _ : state) {
    group(f.view, 1, 2, 3);
    benchmark::DoNotOptimize(f.table());
    // Takes the same arguments as the grouping, so each pass starts from the same headers and the
    // shared fixture is left ungrouped.
    ungroup(f.view, 1, 2, 3);
    benchmark::DoNotOptimize(f.table());
  }
  // Counted twice because the table is fetched after both changes.
  state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
}

void BM_OneEdit(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  GridDriver user(*f.window);
  // Starts the cursor in the mark column, where each pass also ends, so the first pass makes the
  // same moves as the others.
  user.click(kFirstData, kMarkCol);
  bool wide = false;
  for (auto _ : state) {
    // Validated, stored, committed on leaving the cell; the view updates and repaints.
    user.click(kFirstData, kWidthCol);
    // Alternates between two values so that consecutive passes never enter the same width, which
    // would leave nothing to change.
    user.type(wide ? L"1000" : L"2000");
    user.click(kFirstData, kMarkCol);
    f.window->OnUpdate();
    wide = !wide;
  }
}

std::string pageOf(Fixture& f) {
  std::ostringstream out;
  writeScheduleHtml(*f.table(), AString(L"Schedule"), out);
  return out.str();
}

void BM_WritePage(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "zolmo-schedule-bench.html";
  // The page is rendered once in memory to learn its size; the loop does not alter the table, so
  // each pass writes the same amount.
  const size_t bytes = pageOf(f).size();
  for (auto _ : state) {
    // Binary mode keeps line ends untranslated, so the file matches the counted bytes. The stream
    // is flushed and closed at the end of each pass, inside the measured time.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    writeScheduleHtml(*f.table(), AString(L"Schedule"), out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  std::filesystem::remove(path);
}

void BM_RawWrite(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "zolmo-schedule-raw.html";
  // Rendered before the loop, so only opening, writing and closing are timed; the gap to
  // BM_WritePage is the cost of fetching the table and producing the text.
  const std::string page = pageOf(f);
  for (auto _ : state) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(page.data(), static_cast<std::streamsize>(page.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
  std::filesystem::remove(path);
}

// Benchmarks run in registration order by default, so this one normally builds the fixture of each
// size, before its timed loop.
BENCHMARK(BM_FillTable)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupHeaders)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneEdit)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WritePage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawWrite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
