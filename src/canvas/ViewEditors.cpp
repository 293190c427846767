// The zoom-region and dynamic-view tools: rubber-band zoom, and pan, zoom and rotate while a
// button is held, each drag one transaction on the view's camera; and the scoped view mode
// type the building modules are offered.

#include "canvas/ViewEditors.h"

#include "canvas/Canvas.h"
#include "journal/JournalArchive.h"
#include "journal/JournalData.h"
#include "model/ADocument.h"
#include "model/MessageIds.h"
#include "tarnel/Debug.h"
#include "tarnel/DebugModeTable.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"
#include "views/Viewer.h"
#include "vospin/GDragRect.h"

#include <algorithm>

namespace {
Vec3 toVec(const double* p) { return {p[0], p[1], p[2]}; }

// The view's frame after a rotation: scale, origin, view, horizontal and vertical
// directions, thirteen numbers.
class RotatedFrame : public JournalData {
public:
  AString name() const override { return AString(L"ViewManipRotate"); }
  AString version() const override { return AString(L"1.005"); }
  // One loop serves both directions, so the thirteen values are read in exactly the order they
  // were written; a change of order would make existing journals read wrongly.
  void serialize(JournalArchive& ar) override {
    for (double& value : m_frame) {
      if (ar.isWriting())
        ar.writeDouble(value);
      else
        ar.readDouble(value);
    }
  }
  // Index 0 is the scale, 1 to 3 the origin, 4 to 6 the view direction, 7 to 9 the horizontal and
  // 10 to 12 the vertical one; onLButtonUp passes addresses into the array by these offsets.
  double m_frame[13] = {};
};
} // namespace

// --- zoom region ---------------------------------------------------------------------------------

ZoomRegionEditor::~ZoomRegionEditor() { nukeTmpDrawList(); }

// The first press fixes the corner and later presses are ignored. A release before the rectangle
// shows does not end the tool, so click, move, click works as well as a drag.
EditorResult ZoomRegionEditor::onLButtonDown(MouseEvent* e) {
  DBG_ASSERT_MSG(e && getCanvas(), "a zoom region needs a canvas and an event");
  if (m_started) return 0;
  getCanvas()->pushPrevView();
  // The corner is kept in page coordinates; onMouseMove turns it back into model coordinates each
  // time to measure the distance.
  getCanvas()->modelToPage(e->position, m_first);
  for (int i = 0; i < 3; ++i) m_second[i] = m_first[i];
  m_started = true;
  return 0;
}

EditorResult ZoomRegionEditor::onMouseMove(MouseEvent* e) {
  DBG_ASSERT_MSG(e && getCanvas(), "a zoom region needs a canvas and an event");
  if (!m_started) return 0;
  Canvas* canvas = getCanvas();
  double firstModel[3];
  canvas->pageToModel(m_first, firstModel);
  // The rectangle shows only once the cursor is two pick tolerances from the first corner: with a
  // tolerance of 0.5, from a distance of 1.0 on. This keeps a plain click from zooming to a tiny
  // region.
  bool show = vecDist(toVec(firstModel), toVec(e->position)) >= 2.0 * canvas->getModelPickEps();
  bool changed = show != m_shown;
  m_shown = show;
  // Nothing is redrawn while the rectangle stays hidden, but the move that hides it must go on, so
  // that the old one is taken off the screen.
  if (!m_shown && !changed) return 0;
  giveTmpDrawListToUndrawList();
  if (m_shown) {
    double page[3];
    canvas->modelToPage(e->position, page);
    lendToTmpDrawList(new GDragRect(toVec(m_first), toVec(page)));
    for (int i = 0; i < 3; ++i) m_second[i] = page[i];
  }
  dynamicRedrawRequest();
  return 0;
}

EditorResult ZoomRegionEditor::onLButtonUp(MouseEvent* e) {
  DBG_ASSERT_MSG(e && getCanvas(), "a zoom region needs a canvas and an event");
  if (!m_shown) return 0;
  Canvas* canvas = getCanvas();
  double a[3], b[3], lo[3], hi[3];
  canvas->pageToProj(m_first, a);
  canvas->pageToProj(m_second, b);
  // The corners are sorted after the conversion, so the drag may run in any direction: (5, 2) to
  // (1, 6) gives lo (1, 2) and hi (5, 6).
  for (int i = 0; i < 3; ++i) {
    lo[i] = std::min(a[i], b[i]);
    hi[i] = std::max(a[i], b[i]);
  }
  canvas->pushPrevView();
  canvas->zoomAndCenterRect(lo, hi);
  canvas->invalidate(1);
  m_shown = false;
  return 1;
}

void ZoomRegionEditor::onAbortEditor() {
  if (!getCanvas()) return;
  giveTmpDrawListToUndrawList();
  dynamicRedrawRequest();
}

// --- dynamic view --------------------------------------------------------------------------------

DynamicViewEditor::~DynamicViewEditor() = default;

int DynamicViewEditor::statusPrompt() {
  switch (m_mode) {
  case kPan: return 10063;
  case kZoom: return 10064;
  case kRotate: return 10070;
  default: return 10062;
  }
}

int DynamicViewEditor::getCursor() {
  switch (m_mode) {
  case kPan: return 171;
  case kZoom: return 282;
  case kRotate: return 281;
  default: return 169;
  }
}

int DynamicViewEditor::transactionName() const {
  return m_mode == kZoom ? msg::kZoom : m_mode == kRotate ? msg::kRotate : msg::kPan;
}

EditorResult DynamicViewEditor::onLoadEditor() {
  ADocument* doc = getADocument();
  DBG_ASSERT_MSG(doc, "the dynamic view needs a document");
  const UndoMgrInterface* undo = doc->getUndoMgr();
  // Read once at load: true when the tool starts inside a transaction that already holds changes,
  // outside failure mode. Drags then join that transaction, and rotation is refused.
  m_insideOpenChanges =
      undo && undo->isInATransaction() && !undo->isTransactionClean() && !doc->isInFailureMode();
  return 0;
}

bool DynamicViewEditor::rotationAllowed() const {
  bool kind =
      static_cast<int>(getViewType()) == 4 || DebugModeTable::isSet(debugMode::kRotateAnyView);
  return kind && !m_insideOpenChanges;
}

// The middle button always starts as a pan, and the mode stays pan afterwards. During a drag the
// mode is left alone.
EditorResult DynamicViewEditor::onMButtonDown(MouseEvent* e) {
  if (!m_buttonDown) m_mode = kPan;
  return onLButtonDown(e);
}

EditorResult DynamicViewEditor::onLButtonDown(MouseEvent* e) {
  DBG_ASSERT_MSG(e && getCanvas(), "the dynamic view needs a canvas and an event");
  // A second button pressed mid-drag begins no second transaction.
  if (m_buttonDown) return 0;
  Canvas* canvas = getCanvas();
  ADocument* doc = getADocument();
  DBView* view = getDBView();
  DBG_ASSERT_MSG(doc && view, "the dynamic view needs a document and a view");
  canvas->pushPrevView();
  m_ownTransaction = false;
  // The drag either opens its own transaction or adds the camera to the changes already open.
  // m_ownTransaction tells the release and the abort whether closing it is their task.
  if (!m_insideOpenChanges) {
    doc->beginUndoTransaction(transactionName(), view->getViewerId(), false);
    m_ownTransaction = true;
    // The camera's record opens the transaction with the window's zoom and pan, so that
    // undoing the drag gives the view back even when only the window moved.
    if (view->getViewerId().isValid())
      doc->getUndoMgrForWrite()->preTouchElement(view->getViewerId());
  } else if (view->getViewerId().isValid()) {
    doc->registerElementForUserChange(view->getViewerId());
  }
  // The mode can change while the button is held, so each kind of movement has its own flag and
  // one drag may set several.
  m_panned = m_zoomed = m_rotated = false;
  m_buttonDown = true;
  canvas->setCapture();
  m_lastX = e->x;
  m_lastY = e->y;
  return 0;
}

EditorResult DynamicViewEditor::onMouseMove(MouseEvent* e) {
  DBG_ASSERT_MSG(e && getCanvas(), "the dynamic view needs a canvas and an event");
  if (e->isFake() || !m_buttonDown) return 0;
  Canvas* canvas = getCanvas();
  switch (m_mode) {
  case kPan:
    canvas->panViewBySceenCoords(m_lastX, m_lastY, e->x, e->y);
    m_panned = true;
    break;
  case kZoom:
    canvas->zoomViewDynamic(m_lastX, m_lastY, e->x, e->y);
    m_zoomed = true;
    break;
  case kRotate: {
    DBView* view = getDBView();
    canvas->rotateViewDynamic(m_lastX, m_lastY, e->x, e->y);
    m_viewChanged = true;
    if (Viewer* camera = view->getViewer()) camera->changeInViewClipBoxAppearance();
    m_rotated = true;
    break;
  }
  default: return 0;
  }
  // Each move is applied as a step from the last point, so the point must advance after every step
  // or the movement would be counted twice.
  m_lastX = e->x;
  m_lastY = e->y;
  canvas->invalidate(0);
  return 0;
}

EditorResult DynamicViewEditor::onLButtonUp(MouseEvent* e) {
  DBG_ASSERT_MSG(e && getCanvas(), "the dynamic view needs a canvas and an event");
  // Both buttons end up here, so the first release ends the drag and a second one, or one after an
  // abort, does nothing.
  if (!m_buttonDown) return 0;
  m_buttonDown = false;
  Canvas* canvas = getCanvas();
  ADocument* doc = getADocument();
  DBView* view = getDBView();
  double flags[3] = {double(m_panned), double(m_zoomed), double(m_rotated)};
  const wchar_t* names[3] = {L"ViewManipPanFlag", L"ViewManipZoomFlag", L"ViewManipRotateFlag"};
  // Each flag is read back after lookAhead, so a value replaced there, not the mouse movement,
  // decides which of the steps below run.
  for (int i = 0; i < 3; ++i) {
    JournalDataNamed<JournalDataDouble> flag(names[i], L"1.005");
    flag.m_value = flags[i];
    flag.lookAhead(JournalData::MC_Replace);
    flags[i] = flag.m_value;
  }
  m_panned = flags[0] != 0.0;
  m_zoomed = flags[1] != 0.0;
  m_rotated = flags[2] != 0.0;
  // UndoCanvas::undo mutes the journal around these same setters. Here they run unmuted, so
  // setting the window's present origin or scale again hands the drag's final value to the
  // journal.
  if (m_panned) {
    double origin[3];
    canvas->getProjToPageOrigin(origin);
    canvas->setProjToPageOrigin(origin);
  }
  if (m_zoomed) canvas->setProjToPageScale(canvas->projToPageScale());
  if (m_rotated) {
    // The frame: scale, origin, view, horizontal and vertical directions.
    RotatedFrame rotated;
    double* frame = rotated.m_frame;
    view->getViewFrameInfo(&frame[0], &frame[1], &frame[4], &frame[7], &frame[10]);
    // The frame is applied only when lookAhead reports a replacement; otherwise the view already
    // has it from the drag. The view direction is read but not passed back.
    if (rotated.lookAhead(JournalData::MC_Replace)) {
      view->setViewFrameInfo(frame[0], &frame[1], nullptr, &frame[7], &frame[10]);
      m_viewChanged = true;
    }
  }
  Canvas::releaseCapture();
  bool failed = false;
  // Pan and zoom alone skip the regeneration. When it fails after a rotation, the drag's own
  // transaction is aborted instead of ended.
  if (m_viewChanged) {
    failed = doc->regenerate() != ErrSuccess;
    canvas->redrawRequest(2);
  }
  // The name follows the mode at release: a drag begun as a pan and switched to zoom with the
  // space bar ends under the zoom name.
  if (m_ownTransaction && doc->getUndoMgr()->isInATransaction())
    doc->endOrAbortUndoTransaction(failed ? EoaType::kAbort : EoaType::kEnd, transactionName());
  m_ownTransaction = false;
  m_viewChanged = false;
  return 0;
}

void DynamicViewEditor::onAbortEditor() {
  if (!m_buttonDown) return;
  m_buttonDown = false;
  Canvas::releaseCapture();
  // A drag that joined open changes leaves that transaction open, since aborting it would discard
  // work done before the tool started.
  if (m_ownTransaction && getCanvas()) {
    ADocument* doc = getADocument();
    if (doc->getUndoMgr()->isInATransaction())
      doc->endOrAbortUndoTransaction(EoaType::kAbort, transactionName());
  }
  m_ownTransaction = false;
  m_viewChanged = false;
}

// The space bar steps from pan to zoom to rotate and back to pan, leaving out rotate where it is
// not allowed.
EditorResult DynamicViewEditor::onChar(unsigned ch, bool, bool) {
  if (ch != 32) return 0;
  if (m_mode == kPan)
    m_mode = kZoom;
  else if (m_mode == kZoom)
    m_mode = rotationAllowed() ? kRotate : kPan;
  else
    m_mode = kPan;
  return 0;
}

// The mode lasts while the key is held. Releasing either key returns to pan, even if another mode
// had been chosen with the space bar.
EditorResult DynamicViewEditor::onMetaKey(unsigned key, bool down) {
  if (key == 16)
    m_mode = down && rotationAllowed() ? kRotate : kPan;
  else if (key == 17)
    m_mode = down ? kZoom : kPan;
  return 0;
}

Editor* newZoomRegionEditor() { return new ZoomRegionEditor; }
Editor* newDynamicViewEditor() { return new DynamicViewEditor; }

// Construction only remembers the current type. The document is kept as a plain pointer and used
// again in the destructor, so it must outlive the setter.
ViewModeTypeSetter::ViewModeTypeSetter(ADocument* doc)
    : m_saved(GCondition::getViewModeType()), m_pADoc(doc) {}

ViewModeTypeSetter::~ViewModeTypeSetter() {
  GCondition::setViewModeType(m_saved);
  if (m_pADoc) m_pADoc->updateAllViews(nullptr, 1, nullptr);
}

// May be called repeatedly; the type put back is still the one found at construction. The type is
// global to GCondition, so nested setters must end in reverse order.
void ViewModeTypeSetter::set(GViewModeType type) {
  GCondition::setViewModeType(type);
  if (m_pADoc) m_pADoc->updateAllViews(nullptr, 1, nullptr);
}
