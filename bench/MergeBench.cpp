// The merge of two copies of one project of n elements, each copy changing a fixed number
// of them (some in both, some deleted with a dependent left in the other copy): the
// element correspondence, change and conflict detection after it, Apply of the plain
// changes and resolutions, and one Resolve click with its undo recorded in both copies.
// Run at 10^3 and 10^5 elements with 10^2 changes, so the ratio shows what grows with the
// project rather than with the changes, and at 10^5 elements with 10^4 changes, so the
// ratio shows how each grows with the changes. One pass over the element table is
// measured beside them, as the yardstick of what a walk over the project costs. The read of
// the other copy's file alone is measured beside the whole start, so that the start's own
// part is their difference, and so is the dependency graph a freshly read copy builds whole
// at its first use, which the first Apply of a merge pays.

#include "support/BenchElem.h"

#include "exchange/ADocumentMerge.h"
#include "frame/AnswerSource.h"
#include "model/ADocument.h"
#include "model/ElemTable.h"
#include "regen/ElemDep.h"
#include "shell/application/MFCDocTemplate.h"
#include "shell/document/MFCDoc.h"
#include "undo/UndoMgrInterface.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kEdit = 33041;
constexpr unsigned kAccept = 33290;
constexpr unsigned kFinish = 1389;

// Messages the merge may ask (none are expected) answer the default.
ScriptedAnswerSource& answers() {
  static ScriptedAnswerSource source;
  static ScopedAnswerSource scoped(&source);
  return source;
}

void changeX(ADocument* doc, ElementId id, double x) {
  doc->registerElementForUserChange(id);
  doc->getUndoMgrForWrite()->preTouchElement(id);
  static_cast<BenchElem*>(doc->getElement(id))->m_x = x;
}

// The active copy open with its own changes, and the other copy's file: of the elements
// taken at a stride over the table, the other copy changes `changes`, the active copy
// changes changes / 2 others and changes / 10 of the same; the other copy changes
// changes / 10 more, spread over the table, whose deletion parent the active copy deletes.
struct MergePair {
  MergePair(int n, int changes) {
    answers();
    m_dir = fs::temp_directory_path() / ("zolmo_mergebench_" + std::to_string(::getpid()) + "_" +
                                         std::to_string(n) + "_" + std::to_string(changes));
    fs::create_directories(m_dir);
    m_active.setDocTemplate(&m_template);
    m_active.OnNewDocument(UT_Metric);
    ADocument* doc = m_active.getADocument();
    doc->beginUndoTransaction(kEdit, ElementId(), false);
    {
      UserChangeSetter user(doc, true);
      ElementId previous;
      for (int i = 0; i < n; ++i) {
        auto* e = new BenchElem(ControlledDocAccess(doc));
        e->m_x = i;
        // Every tenth element hangs on the one before it.
        if (i % 10 == 3) e->m_dependsOn = previous;
        doc->addElement(e);
        previous = e->id();
        m_ids.push_back(e->id());
      }
    }
    doc->endOrAbortUndoTransaction(EoaType::kEnd, kEdit);
    const AString shared((m_dir / "shared.zmo").string());
    m_theirs = AString((m_dir / "theirs.zmo").string());
    m_active.OnSaveDocument(shared);
    MFCDoc* copy = m_template.OpenDocumentFile(shared, true);
    ADocument* theirs = copy->getADocument();
    const size_t stride = m_ids.size() / (2 * changes);
    // Dependents (index 3 of each ten) at a spacing of whole tens.
    const int spacing = n / (changes / 10) / 10 * 10;
    theirs->beginUndoTransaction(kEdit, ElementId(), false);
    {
      UserChangeSetter user(theirs, true);
      for (int k = 0; k < changes; ++k) changeX(theirs, m_ids[(2 * k + 1) * stride], -k);
      for (int j = 0; j < changes / 10; ++j) changeX(theirs, m_ids[j * spacing + 3], -1000 - j);
    }
    theirs->endOrAbortUndoTransaction(EoaType::kEnd, kEdit);
    copy->OnSaveDocument(m_theirs);
    m_template.closeDocument(copy);
    doc->beginUndoTransaction(kEdit, ElementId(), false);
    {
      UserChangeSetter user(doc, true);
      for (int k = 0; k < changes / 2; ++k) changeX(doc, m_ids[2 * k * stride], k + 0.5);
      for (int k = 0; k < changes / 10; ++k) {
        const ElementId both = m_ids[(2 * k + 1) * stride];
        changeX(doc, both, k + 0.25);
        m_both.push_back(both);
      }
      // The deletion parents of the dependents the other copy changed.
      Arr<ElementId> gone;
      for (int j = 0; j < changes / 10; ++j) gone.append(m_ids[j * spacing + 2]);
      doc->deleteElementsAndChildren(gone);
    }
    doc->endOrAbortUndoTransaction(EoaType::kEnd, kEdit);
  }
  ~MergePair() {
    if (m_active.isInMerge()) m_active.leaveMergeMode(nullptr, nullptr);
    for (MFCDoc* doc : m_template.documents()) m_template.closeDocument(doc);
    fs::remove_all(m_dir);
  }
  ADocumentMerge* merge() { return dynamic_cast<ADocumentMerge*>(m_active.getMerge()); }
  // The other copy open as a document of its own, for the merge object made by hand.
  MFCDoc* openTheirs() { return m_template.OpenDocumentFile(m_theirs, true); }

  fs::path m_dir;
  MFCDocTemplate m_template{126, 126, false};
  MFCDoc m_active;
  AString m_theirs;
  std::vector<ElementId> m_ids;
  std::vector<ElementId> m_both;
};

MergePair& pairOf(const benchmark::State& state) {
  static std::map<std::pair<int, int>, std::unique_ptr<MergePair>> pairs;
  const int n = int(state.range(0));
  const int changes = int(state.range(1));
  auto& slot = pairs[{n, changes}];
  if (!slot) slot.reset(new MergePair(n, changes));
  return *slot;
}

// The sizes: 10^3 and 10^5 elements with 10^2 changes, 10^5 elements with 10^4 changes.
void sizes(benchmark::internal::Benchmark* b) {
  b->Args({1000, 100})->Args({100000, 100})->Args({100000, 10000});
}

// The yardstick: one pass over the active copy's element table, reading each history.
void BM_ElementTablePass(benchmark::State& state) {
  MergePair& pair = pairOf(state);
  ADocument* doc = pair.m_active.getADocument();
  for (auto _ : state) {
    int64_t sum = 0;
    ElemRecIterTestTrue all;
    ElemRecIterAll it(all);
    for (doc->getElemTable().initIter(&it); !it.isDone(); it.increment())
      sum += it.getHistory().m_lastModificationDate.asInteger();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ElementTablePass)->Apply(sizes)->Unit(benchmark::kMillisecond);

// The correspondence alone: the upgrade pairing and the walk over both element tables.
void BM_MergeCorrespondence(benchmark::State& state) {
  MergePair& pair = pairOf(state);
  MFCDoc* theirs = pair.openTheirs();
  for (auto _ : state) {
    ADocumentMerge merge(&pair.m_active, theirs, false);
    merge.createElementCorrespondence();
    benchmark::DoNotOptimize(&merge.getElementCorrespondence());
  }
  pair.m_template.closeDocument(theirs);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MergeCorrespondence)->Apply(sizes)->Unit(benchmark::kMillisecond);

// Classification, the deletion-parent closure, the groups and their conflicts, after the
// correspondence.
void BM_MergeDetection(benchmark::State& state) {
  MergePair& pair = pairOf(state);
  MFCDoc* theirs = pair.openTheirs();
  int conflicts = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto merge = std::make_unique<ADocumentMerge>(&pair.m_active, theirs, false);
    merge->createElementCorrespondence();
    state.ResumeTiming();
    conflicts = merge->findChangesAndConflicts();
    state.PauseTiming();
    merge.reset();
    state.ResumeTiming();
  }
  pair.m_template.closeDocument(theirs);
  state.counters["unresolved"] = conflicts;
}
BENCHMARK(BM_MergeDetection)->Apply(sizes)->Unit(benchmark::kMillisecond);

// The whole start from the file: correspondence, detection, episodes, style tables, ghosts
// and per-view sets in both copies.
void BM_MergeStart(benchmark::State& state) {
  MergePair& pair = pairOf(state);
  for (auto _ : state) {
    pair.m_active.mergeWithFile(pair.m_theirs, false, false);
    state.PauseTiming();
    pair.merge()->quitMerge();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MergeStart)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(3);

// The read the start begins with: the other copy's file opened as a document of its own.
void BM_MergeOpenOtherCopy(benchmark::State& state) {
  MergePair& pair = pairOf(state);
  for (auto _ : state) {
    MFCDoc* theirs = pair.openTheirs();
    state.PauseTiming();
    pair.m_template.closeDocument(theirs);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MergeOpenOtherCopy)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the first deletion closure or regeneration of a freshly read copy pays for its
// dependency graph: built as the copy was read, nothing is left to do.
void BM_MergeOtherCopyFirstGraph(benchmark::State& state) {
  MergePair& pair = pairOf(state);
  for (auto _ : state) {
    state.PauseTiming();
    MFCDoc* theirs = pair.openTheirs();
    state.ResumeTiming();
    benchmark::DoNotOptimize(getUpdatedElemDep(theirs->getADocument()));
    state.PauseTiming();
    pair.m_template.closeDocument(theirs);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MergeOtherCopyFirstGraph)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(3);

// Apply of every plain change and of the conflicts accepted from the active copy.
void BM_MergeApply(benchmark::State& state) {
  MergePair& pair = pairOf(state);
  for (auto _ : state) {
    state.PauseTiming();
    pair.m_active.mergeWithFile(pair.m_theirs, false, false);
    ADocumentMerge* merge = pair.merge();
    merge->resolveAllFrom(pair.m_active.getADocument(), true);
    state.ResumeTiming();
    benchmark::DoNotOptimize(merge->applyCommand());
    state.PauseTiming();
    merge->quitMerge();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MergeApply)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(3);

// One Accept click on an element changed in both copies: the paired transactions with
// both states recorded for undo; undone again between clicks.
void BM_MergeResolveClick(benchmark::State& state) {
  MergePair& pair = pairOf(state);
  pair.m_active.mergeWithFile(pair.m_theirs, false, false);
  ADocumentMerge* merge = pair.merge();
  merge->onCmdMsg(kAccept);
  ADocument* active = pair.m_active.getADocument();
  const ElementId both = pair.m_both.front();
  for (auto _ : state) {
    merge->applyToolToElement(active, both);
    state.PauseTiming();
    active->getUndoMgrForWrite()->undoTransactions(1);
    state.ResumeTiming();
  }
  merge->quitMerge();
}
BENCHMARK(BM_MergeResolveClick)->Apply(sizes)->Unit(benchmark::kMicrosecond);

// Undo of a finished merge (every plain change and conflict applied, then Finish): one
// undo step that gives back the active copy as it was before the merge; redone between.
void BM_MergeUndoFinished(benchmark::State& state) {
  MergePair& pair = pairOf(state);
  pair.m_active.mergeWithFile(pair.m_theirs, false, false);
  ADocumentMerge* merge = pair.merge();
  merge->resolveAllFrom(pair.m_active.getADocument(), true);
  merge->applyCommand();
  // Finish asks whether to save the other copy: no.
  answers().push(IDNO);
  merge->onCmdMsg(kFinish);
  UndoMgrInterface* undo = pair.m_active.getADocument()->getUndoMgrForWrite();
  for (auto _ : state) {
    undo->undoTransactions(1);
    state.PauseTiming();
    undo->redoTransactions(1);
    state.ResumeTiming();
  }
  // The pair goes back to what the other benchmarks start from.
  undo->undoTransactions(1);
}
BENCHMARK(BM_MergeUndoFinished)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
