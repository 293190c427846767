// Placing a view on the sheet a canvas shows. The viewport is made at once, inside an undo
// transaction left open for the building module's placing editor, which positions it with
// the mouse and ends or aborts the transaction. A view is on at most one sheet, once.

#include "canvas/Canvas.h"
#include "canvas/Editor.h"
#include "canvas/ViewFrame.h"
#include "model/ADocument.h"
#include "model/BuildingModules.h"
#include "model/MessageIds.h"
#include "params/ParamId.h"
#include "params/SymbolIdMgr.h"
#include "regen/Atom.h"
#include "tarnel/AString.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"
#include "views/Viewer.h"
#include "views/Viewport.h"

#include <cstdio>

namespace {

constexpr ElementId kTitleBlocksCategory(-2000280);
constexpr int kTitleBlockSheetParam = -1007402;

// Whether a viewport of any sheet of the document shows the view.
bool isOnASheet(ADocument* doc, ElementId viewId) {
  for (ElementId drawingId : doc->getAllDBDrawings()) {
    auto* drawing = dynamic_cast<DBDrawing*>(doc->getElement(drawingId));
    DBG_ASSERT_MSG(drawing, "the drawing index names an element that is not a drawing");
    if (!drawing->getDraftingViewport()) continue;
    for (int i = 0; i < drawing->getViewports().size(); ++i) {
      Viewport* viewport = drawing->getViewport(i);
      DBG_ASSERT_MSG(viewport, "a sheet lists an element that is not a viewport");
      if (viewport->getDBViewId() == viewId) return true;
    }
  }
  return false;
}

} // namespace

int ViewFrame::startDocumentEditor(Editor* editor, int command) {
  return getDocEditMgr()->restart(editor, command);
}

bool Canvas::placeDBView(ElementId viewId) {
  DBG_ASSERT_MSG(getViewType() == VT_Drafting, "a view is placed only on a sheet");
  ADocument* doc = getADocument();
  DBG_ASSERT_MSG(doc, "placing a view without a document");
  auto* view = dynamic_cast<DBView*>(doc->getElement(viewId));
  DBG_ASSERT_MSG(view, "placing an element that is not a view");
  DBG_ASSERT_MSG(view->getViewer(), "placing a view without a camera");
  DBG_ASSERT_MSG(view->getViewType() != VT_Drafting, "placing a sheet's view on a sheet");

  if (isOnASheet(doc, viewId)) {
    dbgWarn(__LINE__, __FILE__,
            "That view is currently in another Drawing Sheet. This needs a dbox.\n");
    return false;
  }

  doc->beginUndoTransaction(cmd::kAddView, getDBDrawingId(), false);
  DBDrawing* drawing = getDBDrawing();
  DBG_ASSERT_MSG(drawing, "placing a view in a canvas without its drawing");
  ControlledDocAccess(doc).preTouchElement(drawing->id());
  Viewport* drafting = drawing->getDraftingViewport();
  DBView* sheetView = drafting ? drafting->getDBView() : nullptr;
  DBG_ASSERT_MSG(sheetView, "placing a view on a drawing that is not a sheet");

  const SymbolIdMgr* defaults = getSymbolIdMgr(doc);
  ElementId typeId = defaults ? defaults->getDefViewportAttrId() : ElementId();
  auto* viewport = new Viewport(doc, drawing->id(), viewId, typeId);
  // The detail number counts the viewports before this one, the base viewport among them:
  // the first placed view gets 1.
  char number[16];
  std::snprintf(number, sizeof number, "%d", drawing->getViewports().size());
  viewport->setDetailNumber(AString(number));
  DBG_ASSERT_MSG(viewport->id().isValid(), "the new viewport was not added");

  viewport->setSpecificDBViewId(sheetView->id());
  drawing->getViewportsForWrite().append(viewport->id());
  doc->changeAppearance(Arr<ElementId>{viewport->id(), drawing->id()});

  // The sheet's title blocks show what is placed on it.
  for (const ViewElemRec& rec : sheetView->getVisibleElems()) {
    Element* element = doc->getElement(rec.getId());
    if (element && element->getCategoryId() == kTitleBlocksCategory)
      element->markAtomTouched(AtomType::ElementParam, kTitleBlockSheetParam);
  }
  doc->registerElementForUserChange(viewId);
  view->setSheetViewportId(viewport->id());
  view->getViewer()->markAtomTouched(AtomType::ElementParam, builtInParam::kViewSheetNumber);

  doc->regenerate();
  doc->updateAllViews(nullptr, 0, nullptr);

  std::optional<Editor*> editor = buildingModules::newPlaceViewEditor(doc, viewport);
  if (!editor || !*editor) {
    // Nobody would end the transaction: give the placing up.
    doc->endOrAbortUndoTransaction(EoaType::kAbort, cmd::kAddView);
    dbgWarn(__LINE__, __FILE__,
            "The building module has no editor to place the view; the view was not placed.",
            editor ? "newPlaceViewEditor gave no editor" : "newPlaceViewEditor not found");
    return false;
  }
  getViewFrame()->startDocumentEditor(*editor, cmd::kModify);
  return true;
}
