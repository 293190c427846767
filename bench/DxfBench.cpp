// Drawing exchange at 10^4 and 10^5 entities: an import (read, block split, geometry and
// graphics) of a drawing of lines, arcs and texts; a block with a text inserted 10^4 times;
// and the export of 10^5 curves against writing the same bytes raw.

#include "exchange/ImportSymbol.h"
#include "model/ADocument.h"
#include "ondrix/DxfExport.h"
#include "ondrix/DxfImport.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"
#include "vospin/Exporter.h"
#include "vospin/GCurve.h"
#include "vospin/StyleSettings.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// A view with nothing of its own beyond DBView, made so that the imports have a view id to work
// in.
class BenchPlan : public DBView {
  DECLARE_SERIAL(BenchPlan)
public:
  BenchPlan() = default;
  explicit BenchPlan(ADocument* doc) : DBView(doc, ElementId(), ElementId()) {}
  ViewType getViewType() const override { return static_cast<ViewType>(1); }
};
IMPLEMENT_SERIAL(BenchPlan, DBView)
ADDTable BenchPlan::describe() { return ADDTable(1); }

// The process id in the name keeps two runs at the same time from writing over each other's files.
// Within one run the caller's name has to tell the files apart.
std::string tempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()) + ".dxf"))
      .string();
}

// The text ends with a line break after ENDSEC, so a caller can append its next section directly.
// It declares the layer Walls, which the entities of both drawings name in their group 8.
std::string header() {
  return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n"
         "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\nWalls\n70\n0\n62\n1\n6\nCO"
         "NTINUOUS\n"
         "0\nENDTAB\n0\nENDSEC\n";
}

// n entities: lines, arcs and texts in turn.
std::string drawingOf(int n) {
  std::ostringstream out;
  out << header() << "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < n; ++i) {
    // Both operations are on ints, so the entities fill a grid 1000 wide: i = 2500 gives x = 500
    // and y = 2.
    const double x = i % 1000, y = i / 1000;
    switch (i % 3) {
    case 0:
      out << "0\nLINE\n8\nWalls\n10\n"
          << x << "\n20\n"
          << y << "\n30\n0\n11\n"
          << x + 1 << "\n21\n"
          << y << "\n31\n0\n";
      break;
    case 1:
      // The sweep from 0 to 350 degrees leaves a gap, so the entity stays an arc and is not a full
      // circle.
      out << "0\nARC\n8\nWalls\n10\n" << x << "\n20\n" << y << "\n30\n0\n40\n0.5\n50\n0\n51\n350\n";
      break;
    // The number in the text makes the strings differ (T2, T5, T8), and group 62 gives the text
    // its own colour, where the lines and arcs leave theirs to the layer.
    default:
      out << "0\nTEXT\n8\nWalls\n62\n3\n10\n"
          << x << "\n20\n"
          << y << "\n30\n0\n40\n0.2\n1\nT" << i << "\n";
    }
  }
  out << "0\nENDSEC\n0\nEOF\n";
  return out.str();
}

// The block holds its one text a single time; the n inserts only refer to it by the name Tag. The
// file therefore grows by a short INSERT per copy, and making the copies is left to the import.
std::string insertsOf(int n) {
  std::ostringstream out;
  out << header()
      << "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nTag\n70\n0\n10\n0\n20\n0\n30\n0\n3\nTag\n"
      << "0\nTEXT\n8\nWalls\n62\n1\n10\n0\n20\n0\n30\n0\n40\n0."
         "2\n1\nTag\n0\nENDBLK\n8\n0\n0\nENDSEC\n"
      << "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < n; ++i)
    out << "0\nINSERT\n8\nWalls\n2\nTag\n10\n" << i % 1000 << "\n20\n" << i / 1000 << "\n30\n0\n";
  out << "0\nENDSEC\n0\nEOF\n";
  return out.str();
}

// Holds the one document that the iterations of a benchmark share. The view is made in a
// transaction that is ended, not aborted, so it is still there after importOnce() aborts its own.
struct ImportFixture {
  ImportFixture() {
    setDbgWarnSink([](const std::string&) {});
    shell.OnNewDocument(UT_Metric);
    doc = shell.getADocument();
    doc->beginUndoTransaction(33041, ElementId(), false);
    view = (new BenchPlan(doc))->id();
    doc->regenerate();
    doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  }
  // One import as the import command makes it, regeneration included; its transaction is
  // aborted outside the measurement.
  void importOnce(benchmark::State& state, const std::string& path) {
    doc->beginUndoTransaction(33041, ElementId(), false);
    auto* master = new MasterImportSymbol(ControlledDocAccess(doc), AString("bench.dxf"));
    doc->addSymbol(master);
    // The path goes to importStartLoad() alone. The calls up to importEndLoad() work on what it
    // loaded, so they must stay between the two.
    importStartLoad(AString(path), AString("bench.dxf"), IFT_DxfR14, Trf(), true, UT_Metric);
    ImportReturnData data;
    master->import(doc, view, &data);
    master->createFontInformation(doc->getStyleSettingsForWrite());
    importEndLoad();
    doc->regenerate();
    // The abort takes the imported entities out again, so that an iteration starts from the
    // document with the view alone. Without it the tenth import would run in a document already
    // holding nine drawings.
    state.PauseTiming();
    doc->endOrAbortUndoTransaction(EoaType::kAbort, 33041);
    state.ResumeTiming();
  }
  MFCDoc shell;
  ADocument* doc = nullptr;
  ElementId view;
};

void BM_ImportDrawing(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string path = tempPath("bench-import");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the import opens it.
  std::ofstream(path) << drawingOf(n);
  ImportFixture fixture;
  for (auto _ : state) fixture.importOnce(state, path);
  state.SetItemsProcessed(state.iterations() * n);
  std::filesystem::remove(path);
}
BENCHMARK(BM_ImportDrawing)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ImportBlockInsertedManyTimes(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string path = tempPath("bench-inserts");
  std::ofstream(path) << insertsOf(n);
  ImportFixture fixture;
  for (auto _ : state) fixture.importOnce(state, path);
  // Counts the inserts, not the single text in the block.
  state.SetItemsProcessed(state.iterations() * n);
  std::filesystem::remove(path);
}
BENCHMARK(BM_ImportBlockInsertedManyTimes)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ExportCurves(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string path = tempPath("bench-export");
  Exporter exporter(nullptr, nullptr, 1, true);
  size_t bytes = 0;
  for (auto _ : state) {
    // A whole export is repeated per iteration: exportInit() before the first curve,
    // exportEndSave() to write the file, then exportFinish(). The exporter object itself is made
    // once.
    exportInit(IFT_Dxf2000);
    for (int i = 0; i < n; ++i) {
      const double x = i % 1000, y = i / 1000;
      exporter.exportCurve(GLine({x, y, 0}, {x + 1, y, 0}));
    }
    exportEndSave(AString(path), IFT_Dxf2000, true, 1.0);
    exportFinish();
    // Taken after the file is finished. The last size stands for the size of each iteration in the
    // rate below.
    bytes = std::filesystem::file_size(path);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  std::filesystem::remove(path);
}
BENCHMARK(BM_ExportCurves)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same bytes as the export of 10^5 curves, written as they are.
void BM_RawWriteOfTheExportedBytes(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string path = tempPath("bench-raw");
  Exporter exporter(nullptr, nullptr, 1, true);
  exportInit(IFT_Dxf2000);
  // These curves have to match those of BM_ExportCurves, or the two byte rates would not compare.
  // The division is on ints before the conversion, so i = 2500 again gives the line from (500, 2)
  // to (501, 2).
  for (int i = 0; i < n; ++i)
    exporter.exportCurve(
        GLine({double(i % 1000), double(i / 1000), 0}, {i % 1000 + 1.0, double(i / 1000), 0}));
  exportEndSave(AString(path), IFT_Dxf2000, true, 1.0);
  exportFinish();
  // Read in binary and before the timed loop, so that the loop writes exactly the exported bytes
  // and does no reading.
  std::ifstream in(path, std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (auto _ : state) {
    // The stream closes at the end of the iteration, so opening, writing and flushing to the
    // system are in the measured time.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * content.size()));
  std::filesystem::remove(path);
}
BENCHMARK(BM_RawWriteOfTheExportedBytes)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
