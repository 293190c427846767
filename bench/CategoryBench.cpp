// Categories: finding a category by name among the built-in ones and a document's user
// categories, listing the parameters of an element that carries many, and the default
// styles a new project receives.

#include "model/ADocument.h"
#include "model/Element.h"
#include "params/BuiltInCategoryTable.h"
#include "params/ProcessTables.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "vospin/StyleSettings.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// An element with a fixed category and a move that does nothing. BM_ListParams uses it as a
// carrier for parameters.
class BenchWall : public Element {
  DECLARE_SERIAL(BenchWall)
public:
  BenchWall() = default;
  explicit BenchWall(const ControlledDocAccess& access) : Element(access) {}
  void move(const double* const, Arr<Atom>*) override {}
  ElementId getCategoryId() const override { return ElementId(-2000011); }
};

} // namespace

IMPLEMENT_SERIAL(BenchWall, Element)
ADDTable BenchWall::describe() { return ADDTable(1); }

namespace {

// A new project with undo switched on, ready for transactions. The constructor silences debug
// warnings before it makes the document, so those raised during creation are dropped too.
struct BenchProject {
  BenchProject() {
    setDbgWarnSink([](const std::string&) {});
    shell = std::make_unique<MFCDoc>();
    shell->OnNewDocument(UT_Metric);
    doc = shell->getADocument();
    // The loop below asks the manager after each call instead of calling enableUndo just once, so
    // undo is on whenever the constructor returns.
    UndoMgrInterface* undo = doc->getUndoMgrForWrite();
    while (!undo->isUndoEnabled()) undo->enableUndo(false);
  }
  ~BenchProject() {
    // The document goes first, while the silent sink is still in place, so warnings raised during
    // its teardown are swallowed as well.
    shell.reset();
    setDbgWarnSink(nullptr);
  }
  CategoryTableInterface* table() {
    return doc->getStyleSettingsForWrite()->getCategoryTableForWrite();
  }
  // Adds "User category 0" up to count - 1 in a single transaction. A count of 0 leaves the table
  // as it was.
  void addUserCategories(int count) {
    doc->beginUndoTransaction(1, ElementId(), false);
    for (int i = 0; i < count; ++i)
      table()->addCategory(
          Owner<Category>(
              new Category(ElementId(), AString::format(L"User category %d", i), CT_Model, 0)),
          Owner<GStyle>(new GStyle(1, ColorId(-49), LineStyleId(-1), MaterialId(-1))), ElementId());
    doc->endOrAbortUndoTransaction(EoaType::kEnd, 1);
  }
  std::unique_ptr<MFCDoc> shell;
  // Borrowed from shell, and not to be used after shell is reset.
  ADocument* doc = nullptr;
};

void BM_FindBuiltInCategoryByName(benchmark::State& state) {
  // Runs before the table is fetched, since this benchmark makes no document.
  initProcessTables();
  const BuiltInCategoryTable* table = getBuiltInCategoryTable();
  const AString name(L"walls"); // near the end of the walk in id order
  for (auto _ : state) benchmark::DoNotOptimize(table->findCategoryByName(name));
}
BENCHMARK(BM_FindBuiltInCategoryByName);

// The last user category: the built-in table first, then every user category.
void BM_FindUserCategoryByName(benchmark::State& state) {
  BenchProject project;
  const int count = int(state.range(0));
  project.addUserCategories(count);
  // Lower case on purpose: the categories were added as "User category ...", so a hit depends on
  // the lookup ignoring case. With a count of 10 the name is "user category 9".
  const AString name = AString::format(L"user category %d", count - 1);
  CategoryTableInterface* table = project.table();
  // Checked once outside the timing. After SkipWithError the loop below runs no passes, so a
  // failed lookup is never reported as a fast one.
  if (!table->findCategoryByName(name).isValid()) state.SkipWithError("not found");
  for (auto _ : state) benchmark::DoNotOptimize(table->findCategoryByName(name));
  state.SetComplexityN(count);
}
BENCHMARK(BM_FindUserCategoryByName)->Arg(10)->Arg(1000)->Arg(10000)->Complexity();

// Model categories sorted by name, built-in and user together.
void BM_CategoryIdsByName(benchmark::State& state) {
  BenchProject project;
  project.addUserCategories(int(state.range(0)));
  CategoryTableInterface* table = project.table();
  for (auto _ : state) {
    // A new array for each pass, so its growth is timed along with the listing, whereas
    // BM_ListParams reuses one array.
    Arr<ElementId> ids;
    table->getCategoryIds(CT_Model, false, &ids);
    benchmark::DoNotOptimize(ids.size());
  }
}
// Argument 0 adds no user categories and gives the cost of the built-in ones alone.
BENCHMARK(BM_CategoryIdsByName)->Arg(0)->Arg(1000);

void BM_ListParams(benchmark::State& state) {
  BenchProject project;
  ADocument* doc = project.doc;
  auto* wall = new BenchWall(ControlledDocAccess(doc));
  doc->addElement(wall);
  const int count = int(state.range(0));
  // Ids count down from -1800000, so each parameter has its own id; 200 of them end at -1800199.
  for (int i = 0; i < count; ++i) wall->addParamDouble(ElementId(-1800000 - i), double(i));
  Arr<ElementId> ids;
  for (auto _ : state) {
    ids.clear();
    wall->listParams(&ids);
    benchmark::DoNotOptimize(ids.size());
  }
  // Gives Complexity() the size to fit the growth of the time against.
  state.SetComplexityN(count);
}
BENCHMARK(BM_ListParams)->Arg(1)->Arg(200)->Arg(2000)->Complexity();

void BM_NewProjectDocument(benchmark::State& state) {
  setDbgWarnSink([](const std::string&) {});
  for (auto _ : state) {
    // The shell lives for one pass, so the time covers closing the document as well as creating
    // it.
    MFCDoc shell;
    shell.OnNewDocument(UT_Metric);
    benchmark::DoNotOptimize(shell.getADocument());
  }
  setDbgWarnSink(nullptr);
}
BENCHMARK(BM_NewProjectDocument)->Unit(benchmark::kMicrosecond);

} // namespace
