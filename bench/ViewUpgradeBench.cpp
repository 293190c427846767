// Reading a document with 3D views, stored at the current data version and at an older one
// (which runs the views' upgrade steps: model clip boxes, in-view clip boxes, and the
// regeneration that closes the upgrade), for documents of 10^3 and 10^6 elements.

#include "model/ADocument.h"
#include "params/ParamRegistrars.h"
#include "shell/document/CArchive.h"
#include "shell/document/MFCDoc.h"
#include "support/BenchElem.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Crc32c.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"
#include "views/Viewer3d.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

class UpgradeBenchView : public DBView {
  DECLARE_SERIAL(UpgradeBenchView)
public:
  UpgradeBenchView() = default;
  UpgradeBenchView(ADocument* doc, ElementId viewer) : DBView(doc, viewer, ElementId()) {}
  ViewType getViewType() const override { return VT_ThreeD; }
};

} // namespace

IMPLEMENT_SERIAL(UpgradeBenchView, DBView)
ADDTable UpgradeBenchView::describe() { return ADDTable(1); }

namespace {

constexpr int kViews = 10;

/// The stored document: n elements and ten 3D views whose cameras have no clip boxes yet.
std::string storedDocument(int64_t n, uint8_t version) {
  MFCDoc shell;
  shell.OnNewDocument(UT_Metric);
  ADocument* doc = shell.getADocument();
  doc->getUndoMgrForWrite()->disableUndo(false);
  for (int64_t i = 0; i < n; ++i) {
    auto* e = new BenchElem(ControlledDocAccess(doc));
    e->m_x = static_cast<double>(i);
    doc->addElement(e);
  }
  const double eye[3] = {0, -20, 5}, up[3] = {0, 0, 1}, forward[3] = {0, 1, 0},
               target[3] = {0, 0, 5}, axis[3] = {0, 0, 1};
  for (int v = 0; v < kViews; ++v) {
    auto* camera = new Viewer3d(ControlledDocAccess(doc), eye, up, forward, target, axis, false);
    doc->addElement(camera);
    new UpgradeBenchView(doc, camera->id());
  }
  doc->getUndoMgrForWrite()->enableUndo(false);
  CArchive stored(CArchive::store);
  shell.Serialize(stored);
  std::string bytes = stored.getBuffer();
  // The document's own level records its data version after its class name; the file's
  // checksum is then made again.
  const std::string level = std::string("ADocument") + char(123) + std::string(3, '\0');
  size_t at = bytes.find(level);
  if (at == std::string::npos) return std::string();
  bytes[at + 9] = static_cast<char>(version);
  size_t sum = 12;
  for (int text = 0; text < 2; ++text) {
    uint32_t len = 0;
    std::memcpy(&len, &bytes[sum], 4);
    sum += 4 + len;
  }
  sum += 8;
  uint32_t crc = crc32c(std::string_view(bytes).substr(sum + 4),
                        crc32c(std::string_view(bytes).substr(0, sum)));
  std::memcpy(&bytes[sum], &crc, 4);
  return bytes;
}

void BM_ReadDocumentWith3dViews(benchmark::State& state) {
  initMasterParamTable();
  ScopedWarnCapture quiet;
  std::string bytes = storedDocument(state.range(0), static_cast<uint8_t>(state.range(1)));
  if (bytes.empty()) {
    state.SkipWithError("the document's level was not found");
    return;
  }
  for (auto _ : state) {
    CArchive ar(CArchive::load, bytes);
    MFCDoc reader;
    reader.Serialize(ar);
    benchmark::DoNotOptimize(reader.getADocument());
  }
}

} // namespace

BENCHMARK(BM_ReadDocumentWith3dViews)
    ->Args({1'000, 123})
    ->Args({1'000, 100})
    ->Args({1'000'000, 123})
    ->Args({1'000'000, 100})
    ->Unit(benchmark::kMillisecond);
