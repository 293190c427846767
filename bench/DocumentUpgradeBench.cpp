// Reading a document of 10^5 elements stored at data version 44 (every row of the upgrade
// runs) against one stored at the current version (only the rows of every read and the
// closing regeneration), and the current one in the load-corrupt mode, which leaves the
// regeneration out: the differences are the upgrade's rows and the regeneration.

#include "model/ADocument.h"
#include "model/MessageIds.h"
#include "params/ParamRegistrars.h"
#include "shell/document/CArchive.h"
#include "shell/document/MFCDoc.h"
#include "support/BenchElem.h"
#include "tarnel/AArchive.h"
#include "tarnel/Debug.h"
#include "tarnel/DebugModeTable.h"
#include "undo/UndoMgrInterface.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string storedDocument(int64_t n, uint32_t version) {
  MFCDoc shell;
  shell.OnNewDocument(UT_Metric);
  ADocument* doc = shell.getADocument();
  doc->getUndoMgrForWrite()->disableUndo(false);
  for (int64_t i = 0; i < n; ++i) {
    auto* e = new BenchElem(ControlledDocAccess(doc));
    e->m_x = static_cast<double>(i);
    doc->addElement(e);
  }
  doc->getUndoMgrForWrite()->enableUndo(false);
  archiveTesting::StoredVersionOverride old("ADocument", version);
  CArchive stored(CArchive::store);
  shell.Serialize(stored);
  return stored.getBuffer();
}

/// Arguments: elements, stored version, 1 for the load-corrupt mode (no regeneration).
void BM_ReadStoredDocument(benchmark::State& state) {
  initMasterParamTable();
  ScopedWarnCapture quiet;
  const std::string bytes = storedDocument(state.range(0), static_cast<uint32_t>(state.range(1)));
  DebugModeTable::setMode(debugMode::kLoadCorruptDocuments, state.range(2) != 0);
  for (auto _ : state) {
    CArchive ar(CArchive::load, bytes);
    MFCDoc reader;
    reader.Serialize(ar);
    benchmark::DoNotOptimize(reader.getADocument());
  }
  DebugModeTable::setMode(debugMode::kLoadCorruptDocuments, false);
}

} // namespace

BENCHMARK(BM_ReadStoredDocument)
    ->Args({100'000, 123, 1})
    ->Args({100'000, 123, 0})
    ->Args({100'000, 44, 1})
    ->Args({100'000, 44, 0})
    ->Unit(benchmark::kMillisecond);
