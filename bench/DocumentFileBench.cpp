// Document files: the checksum of the stored bytes, and storing a document to a file and
// opening it again (header, checksum, model, load steps; written safely with a flush to the
// disk) for documents of 10^3, 10^5 and 10^6 elements, against writing and reading the same
// document stream as a flat file (the container's overhead); and a command's update through
// the document's routing, which must not grow with the document.

#include "frame/CmdTarget.h"
#include "model/ADocument.h"
#include "model/Element.h"
#include "os/SafeFile.h"
#include "params/ParamRegistrars.h"
#include "shell/document/CArchive.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Crc32c.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

class FileBenchElem : public Element {
  DECLARE_SERIAL(FileBenchElem)
public:
  FileBenchElem() = default;
  explicit FileBenchElem(const ControlledDocAccess& access) : Element(access) {}
  void move(const double* const, Arr<Atom>*) override {}
  double m_x = 0;
  double m_y = 0;
  int32_t m_kind = 0;
  AString m_mark;
};

} // namespace

IMPLEMENT_SERIAL(FileBenchElem, Element)
ADDTable FileBenchElem::describe() {
  return ADDTable(1)
      .field<&FileBenchElem::m_x>("m_x")
      .field<&FileBenchElem::m_y>("m_y")
      .field<&FileBenchElem::m_kind>("m_kind")
      .field<&FileBenchElem::m_mark>("m_mark");
}

namespace {

std::unique_ptr<MFCDoc> makeDocument(int64_t n) {
  auto shell = std::make_unique<MFCDoc>();
  shell->OnNewDocument(UT_Metric);
  ADocument* doc = shell->getADocument();
  doc->getUndoMgrForWrite()->disableUndo(false);
  for (int64_t i = 0; i < n; ++i) {
    auto* e = new FileBenchElem(ControlledDocAccess(doc));
    e->m_x = static_cast<double>(i);
    e->m_kind = static_cast<int32_t>(i % 7);
    e->m_mark = AString(L"W-") + AString(std::to_wstring(i % 1000));
    doc->addElement(e);
  }
  doc->getUndoMgrForWrite()->enableUndo(false);
  return shell;
}

std::string benchPath() {
  return (std::filesystem::temp_directory_path() /
          ("zolmo-filebench-" + std::to_string(::getpid()) + ".zmo"))
      .string();
}

void BM_Crc32c(benchmark::State& state) {
  std::string bytes(static_cast<size_t>(state.range(0)), 'x');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131);
  for (auto _ : state) benchmark::DoNotOptimize(crc32c(bytes));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_SaveDocument(benchmark::State& state) {
  initMasterParamTable();
  ScopedWarnCapture quiet;
  auto shell = makeDocument(state.range(0));
  const std::string path = benchPath();
  for (auto _ : state)
    if (!shell->OnSaveDocument(AString(path))) state.SkipWithError(shell->getLastError().c_str());
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}

void BM_OpenDocument(benchmark::State& state) {
  initMasterParamTable();
  ScopedWarnCapture quiet;
  const std::string path = benchPath();
  {
    auto shell = makeDocument(state.range(0));
    shell->OnSaveDocument(AString(path));
  }
  for (auto _ : state) {
    MFCDoc shell;
    if (!shell.OnOpenDocument(AString(path))) state.SkipWithError(shell.getLastError().c_str());
  }
  std::filesystem::remove(path);
}

// The document stream alone, written safely as a flat file and read back whole.
std::string contentsOf(MFCDoc& shell) {
  CArchive ar(CArchive::store);
  shell.Serialize(ar);
  return ar.getBuffer();
}

void BM_WriteFlat(benchmark::State& state) {
  initMasterParamTable();
  ScopedWarnCapture quiet;
  auto shell = makeDocument(state.range(0));
  const std::string path = benchPath();
  SafeWriteRules rules;
  rules.mayReplace = [](std::string_view) { return true; };
  for (auto _ : state) {
    // The document stream is made as a save makes it, then written as it is.
    writeFileSafely(path, contentsOf(*shell), rules);
  }
  std::filesystem::remove(path);
}

void BM_ReadFlat(benchmark::State& state) {
  initMasterParamTable();
  ScopedWarnCapture quiet;
  const std::string path = benchPath();
  {
    auto shell = makeDocument(state.range(0));
    SafeWriteRules rules;
    writeFileSafely(path, contentsOf(*shell), rules);
  }
  for (auto _ : state) {
    // Read as a flat document file: the header, checksum and model, then the load steps.
    MFCDoc shell;
    if (!shell.OnOpenDocument(AString(path))) state.SkipWithError(shell.getLastError().c_str());
  }
  std::filesystem::remove(path);
}

void BM_CommandUpdate(benchmark::State& state) {
  initMasterParamTable();
  ScopedWarnCapture quiet;
  auto shell = makeDocument(state.range(0));
  for (auto _ : state) {
    CCmdUI ui(57643); // Undo: its text and state
    benchmark::DoNotOptimize(shell->OnCmdMsg(57643, CN_UPDATE_COMMAND_UI, &ui));
    CCmdUI tool(32771); // Wall: a tool command's rule
    benchmark::DoNotOptimize(shell->OnCmdMsg(32771, CN_UPDATE_COMMAND_UI, &tool));
  }
}

} // namespace

BENCHMARK(BM_WriteFlat)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFlat)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommandUpdate)->Arg(1'000)->Arg(100'000);
BENCHMARK(BM_Crc32c)->Arg(4096)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_SaveDocument)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDocument)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
