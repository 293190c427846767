// The settings grids: filling and applying the named-list editor, loading, filling and
// saving the export layers of many categories, and a check change in a long visibility
// list.

#include "dialogs/CategoryVisibilityDialog.h"
#include "frame/Controls.h"
#include "grid/ColGrid.h"
#include "grid/ExportLayersGrid.h"
#include "model/ADocument.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "tarnel/ExportLayers.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"
#include "vospin/CategoryTableInterface.h"
#include "vospin/StyleSettings.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

// A view with nothing of its own but a view type, made so that the visibility dialog has a view to
// work on.
class BenchGridView : public DBView {
  DECLARE_SERIAL(BenchGridView)
public:
  BenchGridView() = default;
  explicit BenchGridView(ADocument* doc) : DBView(doc, ElementId(), ElementId()) {}
  ViewType getViewType() const override { return VT_ThreeD; }
};
IMPLEMENT_SERIAL(BenchGridView, DBView)
ADDTable BenchGridView::describe() { return ADDTable(1); }

namespace {

// A new project whose warnings are dropped for as long as it lives. The shell is held by pointer
// so that the destructor can destroy it while the silent sink is still in place and restore the
// sink afterwards.
struct Project {
  Project() {
    setDbgWarnSink([](const std::string&) {});
    shell = std::make_unique<MFCDoc>();
    shell->OnNewDocument(UT_Metric);
    doc = shell->getADocument();
  }
  ~Project() {
    shell.reset();
    setDbgWarnSink(nullptr);
  }
  /// `count` model categories of `subs` subcategories each.
  void addCategories(int count, int subs) {
    doc->beginUndoTransaction(1, ElementId(), false);
    CategoryTableInterface* table = doc->getStyleSettingsForWrite()->getCategoryTableForWrite();
    for (int i = 0; i < count; ++i) {
      // The multiplier is a prime that shares no factor with the powers of ten passed as count, so
      // each number below count comes up once, but out of order: for 1000 the names run 00000,
      // 00919, 00838. The zero padding makes alphabetical order the same as numeric order.
      const ElementId parent = table->addCategory(
          Owner<Category>(new Category(
              ElementId(), AString::format(L"Category %05d", (i * 7919) % count), CT_Model, 0)),
          Owner<GStyle>(new GStyle(1, ColorId(-49), LineStyleId(-1), MaterialId(-1))), ElementId());
      // The names Part 0, Part 1 and so on repeat under each parent; the parent's id tells them
      // apart, so the parent is added first. With 1000 categories of ten this makes 11,000 in
      // total, and with subs at 0 only the parents.
      for (int s = 0; s < subs; ++s)
        table->addCategory(
            Owner<Category>(new Category(parent, AString::format(L"Part %d", s), CT_Model, 0)),
            Owner<GStyle>(new GStyle(1, ColorId(-49), LineStyleId(-1), MaterialId(-1))),
            ElementId());
    }
    doc->endOrAbortUndoTransaction(EoaType::kEnd, 1);
  }
  std::unique_ptr<MFCDoc> shell;
  ADocument* doc = nullptr;
};

// --- the named-list editor over a plain table --------------------------------------------------

struct Entry {
  AString name, value;
};

// A row works on its own copy of the entry. A rename therefore changes the row alone, and the
// table sees it only when applyToDocument() is called.
class BenchRow : public ColGridRow {
public:
  BenchRow(std::vector<Entry>* table, Entry entry) : m_table(table), m_entry(std::move(entry)) {}
  const AString& getName() const override { return m_entry.name; }
  void setName(const AString& name) override { m_entry.name = name; }
  void fillValueStyle(ADocument*, GridStyle& style) override { style.setValue(m_entry.value); }
  bool edit(ADocument*) override { return false; }
  // Appends without looking for an entry of the same name, so applying rows to a table that was
  // not cleared first would double its entries.
  void applyToDocument(ADocument*) override { m_table->push_back(m_entry); }
  ColGridRow* clone() const override { return new BenchRow(m_table, m_entry); }

private:
  std::vector<Entry>* m_table;
  Entry m_entry;
};

class BenchIterator : public ColGridRowIterator {
public:
  explicit BenchIterator(std::vector<Entry>* table) : m_table(table) {}
  bool atEnd() const override { return m_index >= m_table->size(); }
  void next() override { ++m_index; }
  // Makes a new row at each call, which the caller has to take over. It reads the table without a
  // bounds check, so atEnd() must be asked first.
  ColGridRow* current() const override { return new BenchRow(m_table, (*m_table)[m_index]); }

private:
  std::vector<Entry>* m_table;
  size_t m_index = 0;
};

// Connects the grid to a plain vector: the iterator reads rows out of it, clearTable() empties it
// and the rows write themselves back. The cost measured is thus the grid's own, with hardly any
// from the source.
class BenchSource : public ColGridSource {
public:
  BenchSource(ADocument* doc, std::vector<Entry>* table) : ColGridSource(doc), m_table(table) {}
  void createRowIterator(ColGridRowIterator** it) override { *it = new BenchIterator(m_table); }
  void registerCellControls(ColGrid&) override {}
  double getRowHeightFactor() override { return 1; }
  void clearTable() override { m_table->clear(); }
  ColGridRow* createNewRow() override { return nullptr; }
  bool showRenameButton() override { return true; }
  int getLabelId() override { return 0; }
  int getCaptionId() override { return 0; }
  int getHelpId() override { return 0; }

private:
  std::vector<Entry>* m_table;
};

// Distinct names in a scrambled order, by the same multiplication as in addCategories(): for
// 10,000 they start with 000000, 007919, 005838. An already sorted table could hide the cost of
// ordering the rows.
std::vector<Entry> shuffledTable(int n) {
  std::vector<Entry> table;
  for (int i = 0; i < n; ++i)
    table.push_back({AString::format(L"Pattern %06d", (i * 7919) % n), AString(L"v")});
  return table;
}

void BM_ColGridFill(benchmark::State& state) {
  Project project;
  std::vector<Entry> table = shuffledTable(static_cast<int>(state.range(0)));
  BenchSource source(project.doc, &table);
  for (auto _ : state) {
    // The grid is built and destroyed in each iteration, so the time covers its whole life and not
    // just fill(). The source and its table are shared.
    ColGrid grid(&source);
    grid.Initialize();
    grid.fill();
    benchmark::DoNotOptimize(grid.getRowCount());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ColGridFill)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// Fills the grid once and times apply() with its transaction. The abort undoes changes to the
// document, but the table is a plain vector outside its undo and keeps what apply() wrote.
void BM_ColGridApply(benchmark::State& state) {
  Project project;
  std::vector<Entry> table = shuffledTable(static_cast<int>(state.range(0)));
  BenchSource source(project.doc, &table);
  ColGrid grid(&source);
  grid.Initialize();
  grid.fill();
  for (auto _ : state) {
    project.doc->beginUndoTransaction(1, ElementId(), false);
    grid.apply();
    project.doc->endOrAbortUndoTransaction(EoaType::kAbort, 1);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ColGridApply)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// --- export layers -------------------------------------------------------------------------------

struct LayerFolder {
  LayerFolder() {
    // An array and not a pointer to the literal, because mkdtemp() writes the chosen name over the
    // X characters in place.
    char pattern[] = "/tmp/zolmo-bench-layers-XXXXXX";
    dir = ::mkdtemp(pattern);
    setExportLayerFolder(dir);
  }
  ~LayerFolder() {
    setExportLayerFolder("");
    std::error_code ec;
    // The overload with an error code does not throw when the removal fails, which matters inside
    // a destructor.
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir;
};

// Categories of ten subcategories each: 10^2, 10^3 and 10^4 of them.
void BM_ExportLayersLoadAndFill(benchmark::State& state) {
  Project project;
  project.addCategories(static_cast<int>(state.range(0)), 10);
  LayerFolder folder;
  {
    // Saves once before the clock starts, so the timed loads run with layers already written to
    // the folder. The inner scope ends this grid before the loop.
    ExportLayersGrid grid(project.doc);
    grid.Initialize();
    grid.load();
    grid.saveExportLayers(AString());
  }
  for (auto _ : state) {
    ExportLayersGrid grid(project.doc);
    grid.Initialize();
    grid.load();
    benchmark::DoNotOptimize(grid.getRowCount());
  }
  // The size given is the number of parent categories; with ten subcategories each, the categories
  // added are eleven times as many, 110,000 at the largest.
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ExportLayersLoadAndFill)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_ExportLayersSave(benchmark::State& state) {
  Project project;
  project.addCategories(1000, 10);
  LayerFolder folder;
  ExportLayersGrid grid(project.doc);
  grid.Initialize();
  grid.load();
  // The grid is loaded once and saved repeatedly, so loading is not in the time.
  for (auto _ : state) benchmark::DoNotOptimize(grid.saveExportLayers(AString()));
}
BENCHMARK(BM_ExportLayersSave)->Unit(benchmark::kMillisecond);

// --- a check change in a long visibility list ----------------------------------------------------

// Measures from inside the dialog's first question, while its window is open.
class CheckingSource : public AnswerSource {
public:
  explicit CheckingSource(benchmark::State& state) : m_state(state) {}
  std::optional<int> answer(const DialogQuestion& q) override {
    auto* list =
        dynamic_cast<CCheckListBox*>(q.window->GetDlgItem(CategoryVisibilityDialog::kList));
    // Takes a row in the middle, 500 in a list of 1000, so that the change falls at neither end.
    const int row = list->GetCount() / 2;
    // The same box is switched back and forth; the number of entries stays the same, so the
    // iterations are alike.
    for (auto _ : m_state) list->toggleCheck(row);
    m_state.counters["entries"] = list->GetCount();
    // Cancelling closes the dialog without accepting the switched boxes.
    return IDCANCEL;
  }

private:
  benchmark::State& m_state;
};

// Has no loop over the state itself: doModal() asks its question, and CheckingSource runs the loop
// from within the answer. Building the project and opening the dialog thus lie outside the timed
// loop.
void BM_VisibilityCheckChange(benchmark::State& state) {
  Project project;
  project.addCategories(1000, 0);
  project.doc->beginUndoTransaction(1, ElementId(), false);
  auto* view = new BenchGridView(project.doc);
  project.doc->endOrAbortUndoTransaction(EoaType::kEnd, 1);
  CheckingSource source(state);
  // Declared after the source it points to, so it is destroyed first and the source outlives its
  // installation.
  ScopedAnswerSource installed(&source);
  CategoryVisibilityDialog dialog(nullptr);
  // Document and view must be set before doModal(), which does not return until the question has
  // been answered.
  dialog.m_pDoc = project.doc;
  dialog.m_pView = view;
  dialog.doModal();
}
BENCHMARK(BM_VisibilityCheckChange)->Unit(benchmark::kMicrosecond);

} // namespace
