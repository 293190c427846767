// The Object Styles grid over a document of many user categories: filling it (every row
// put at its sorted place), applying it with every row's pen changed, typing every row's
// pen through the cell validation and the whole OK (the check of every cell's text, then
// the apply), at 10^3 and 10^4 rows. Sorted insertion and validation must keep all near
// linear.

#include "grid-kit/GridDriver.h"
#include "grid/ObjectStylesDlg.h"
#include "model/ADocument.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "vospin/CategoryTableInterface.h"
#include "vospin/StyleSettings.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kSubcategories = 9;

struct Project {
  /// `rows` rows: categories of nine subcategories each, made out of name order.
  explicit Project(int rows) {
    setDbgWarnSink([](const std::string&) {});
    shell = std::make_unique<MFCDoc>();
    shell->OnNewDocument(UT_Metric);
    doc = shell->getADocument();
    doc->beginUndoTransaction(1, ElementId(), false);
    CategoryTableInterface* table = doc->getStyleSettingsForWrite()->getCategoryTableForWrite();
    const int count = rows / (kSubcategories + 1);
    for (int i = 0; i < count; ++i) {
      const ElementId parent = table->addCategory(
          Owner<Category>(new Category(
              ElementId(), AString::format(L"Category %05d", (i * 7919) % count), CT_Model, 0)),
          Owner<GStyle>(new GStyle(1, ColorId(-49), LineStyleId(-1), MaterialId(-1))), ElementId());
      for (int s = kSubcategories; s > 0; --s)
        table->addCategory(
            Owner<Category>(new Category(parent, AString::format(L"Part %d", s), CT_Model, 0)),
            Owner<GStyle>(new GStyle(1, ColorId(-49), LineStyleId(-1), MaterialId(-1))),
            ElementId());
    }
    doc->endOrAbortUndoTransaction(EoaType::kEnd, 1);
  }
  ~Project() {
    shell.reset();
    setDbgWarnSink(nullptr);
  }
  std::unique_ptr<ObjectStylesGrid> grid() const {
    auto made = std::make_unique<ObjectStylesGrid>(doc, CT_Model, qel::Set<ElementId>(),
                                                   qel::Set<ElementId>(), 0);
    made->Initialize();
    return made;
  }
  std::unique_ptr<MFCDoc> shell;
  ADocument* doc = nullptr;
};

// Pen 5 in every row, stored straight into the cells: no validation runs.
void setEveryPen(ObjectStylesGrid& grid) {
  GridUnlock unlock(&grid, true);
  for (int r = 1; r <= grid.getRowCount(); ++r)
    grid.StoreStyleRowCol(static_cast<unsigned long>(r), PenNumberCol,
                          GridStyle().setValue(AString(L"5")), GridStyle::Override);
}

void BM_ObjectStylesFill(benchmark::State& state) {
  Project project(static_cast<int>(state.range(0)));
  int rows = 0;
  for (auto _ : state) {
    auto grid = project.grid();
    grid->fillGrid();
    rows = grid->getRowCount();
  }
  state.counters["rows"] = rows;
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ObjectStylesFill)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// Pen 5 in every row, then the grid applied to the document, each time in a transaction
// that is rolled back untimed; with `checkCells`, every cell's text is first checked
// against its list, as OK does.
void timeApply(benchmark::State& state, bool checkCells) {
  Project project(static_cast<int>(state.range(0)));
  auto grid = project.grid();
  grid->fillGrid();
  setEveryPen(*grid);
  for (auto _ : state) {
    project.doc->beginUndoTransaction(1, ElementId(), false);
    int row = 0, col = 0;
    if (checkCells && grid->findUnreadableCell(&row, &col))
      state.SkipWithError("a cell names no entry");
    grid->applyToDocument();
    state.PauseTiming();
    project.doc->endOrAbortUndoTransaction(EoaType::kAbort, 1);
    state.ResumeTiming();
  }
  state.counters["rows"] = grid->getRowCount();
  state.SetComplexityN(state.range(0));
}

void BM_ObjectStylesApply(benchmark::State& state) { timeApply(state, false); }
BENCHMARK(BM_ObjectStylesApply)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// Each row's pen typed as a user would: the cell validation runs once per row.
void BM_ObjectStylesTypeValidated(benchmark::State& state) {
  Project project(static_cast<int>(state.range(0)));
  auto grid = project.grid();
  grid->fillGrid();
  GridDriver driver(*grid);
  for (auto _ : state) {
    for (int r = 1; r <= grid->getRowCount(); ++r) {
      driver.click(static_cast<unsigned long>(r), PenNumberCol);
      driver.type(AString(L"5"));
      if (!driver.enter()) state.SkipWithError("a pen of the list was refused");
    }
  }
  state.counters["rows"] = grid->getRowCount();
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ObjectStylesTypeValidated)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// What OK does: every cell's text is checked against its list, then the grid is applied.
void BM_ObjectStylesOk(benchmark::State& state) { timeApply(state, true); }
BENCHMARK(BM_ObjectStylesOk)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
