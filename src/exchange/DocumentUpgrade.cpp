// The upgrade of a stored document. The steps run in a fixed order (not the order of their
// thresholds), each when the stored version is below its threshold, inside a keyed step of
// the upgrade history so that the elements a step creates get the same identity in every
// copy of the document that is upgraded. Around them: the dependency checks are off, the
// document counts as loading, and the whole document is regenerated at the end.

#include "exchange/DocumentUpgrade.h"

#include "model/ADocument.h"
#include "model/DocumentHistory.h"
#include "model/ElemTable.h"
#include "model/MessageIds.h"
#include "model/UpgradeElementHistorySet.h"
#include "tarnel/AArchive.h"
#include "tarnel/Debug.h"
#include "tarnel/DebugModeTable.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"
#include "views/Viewer.h"
#include "views/Viewer3d.h"

#include <string>

namespace {

/// Every 3D camera of the document, in ascending id order.
Arr<ElementId> allViewer3ds(ADocument* doc) {
  Arr<ElementId> ids;
  ElemRecIterTestTrue all;
  ElemRecIterAll it(all);
  for (doc->getElemTable().initIter(&it); !it.isDone(); it.increment())
    if (dynamic_cast<Viewer3d*>(it.getElement())) ids.append(it.getElement()->id());
  return ids;
}

Viewer3d* viewer3dOf(ADocument* doc, ElementId id) {
  auto* viewer = dynamic_cast<Viewer3d*>(doc->getElement(id));
  DBG_ASSERT_MSG(viewer, "a collected 3D camera is gone");
  return viewer;
}

void upgradeSheetViewports(ADocument* doc) {
  UpgradeElementHistoryAssigner assigner(doc);
  assigner.setIntKey(1);
  DBView::upgradeSheetViewportIds(doc);
}

void giveModelClipBoxes(ADocument* doc) {
  for (ElementId id : allViewer3ds(doc)) viewer3dOf(doc, id)->initMCBElementId(doc, true);
}

void giveInViewClipBoxesTo3dCameras(ADocument* doc) {
  for (ElementId id : allViewer3ds(doc)) {
    Viewer3d* viewer = viewer3dOf(doc, id);
    UpgradeElementHistoryAssigner assigner(doc);
    viewer->createInViewClipBox(doc);
    assigner.assignElementIdSequence(Arr<ElementId>{id});
  }
}

struct Step {
  int32_t below; ///< runs when the stored version is below this; also the step's key
  void (*work)(ADocument*);
};

constexpr Step kSteps[] = {
    {64, &upgradeSheetViewports},
    {80, &Viewer3d::upgradeViewersToViewer3d},
    {107, &giveModelClipBoxes},
    {112, &Viewer::createInViewClipBoxesForViewers},
    {116, &giveInViewClipBoxesTo3dCameras},
};

/// Puts back what the upgrade changed around it, on every way out.
class UpgradeFrame {
public:
  UpgradeFrame() : m_checks(DebugModeTable::isSet(debugMode::kCheckDependencies)) {
    DebugModeTable::setMode(debugMode::kCheckDependencies, false);
  }
  ~UpgradeFrame() { DebugModeTable::setMode(debugMode::kCheckDependencies, m_checks); }
  UpgradeFrame(const UpgradeFrame&) = delete;
  UpgradeFrame& operator=(const UpgradeFrame&) = delete;

private:
  bool m_checks;
};

} // namespace

void upgradeDocument(ADocument* doc, int32_t storedVersion) {
  if (storedVersion == kCurrentDocumentVersion) return;
  const std::string stored = std::to_string(storedVersion);
  const std::string current = std::to_string(kCurrentDocumentVersion);
  if (storedVersion > kCurrentDocumentVersion)
    throw Archive::Exception("the document was stored with data version " + stored +
                             ", newer than this program's " + current +
                             "; it needs a newer program");
  if (storedVersion < kOldestDocumentVersion)
    throw Archive::Exception("the document was stored with data version " + stored +
                             ", which no program writes; the file is damaged");
  DBG_ASSERT_MSG(doc, "an upgrade without its document");
  UpgradeFrame frame;
  {
    UpgradeElementHistoryTracker tracker(doc);
    for (const Step& step : kSteps) {
      if (storedVersion >= step.below) continue;
      UpgradeElementHistoryStepScope scope(&tracker, step.below);
      step.work(doc);
    }
    // The read document is brought up to date outside any transaction.
    doc->getUndoMgrForWrite()->allowRegenOutsideUndo();
    if (doc->regenerate() != ErrSuccess)
      throw Archive::Exception("the document was stored with data version " + stored +
                               " and could not be regenerated after its upgrade");
    // What the steps and the regeneration posted is not the user's to see.
    doc->clearDocFailureInfo();
    doc->getHistoryForWrite().endEpisode(doc);
    tracker.finish();
  }
}
