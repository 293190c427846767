// The window's text (the shell document's title and the view's), and the unnamed view that
// goes with the last window showing it.

#include "canvas/CanvasBase.h"
#include "canvas/ViewFrame.h"
#include "model/ADocument.h"
#include "tarnel/AString.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"
#include "views/Viewport.h"

namespace {
// The name of the transaction that deletes a closed window's unnamed view.
constexpr int kDeleteViewTransaction = 1138;
} // namespace

AString ViewFrame::getFrameDocumentTitle() const { return AString(); }

void CanvasBase::getTitle(AString* out) const {
  if (DBView* base = getBaseDBView()) base->getTitleFormatted(out);
}

AString CanvasBase::getCanvasPieceOfTitle() const {
  AString title;
  getTitle(&title);
  DBView* base = getBaseDBView();
  if (int number = base ? base->calcSeqIdx(this) : 0; number != 0)
    title += AString::format(L": %d", number);
  return title;
}

AString CanvasBase::getCanvasTitleForUI() const {
  AString title = m_pFrame ? m_pFrame->getFrameDocumentTitle() : AString();
  return title + AString(L" - ") + getCanvasPieceOfTitle();
}

ElementId CanvasBase::isSingleNamelessView() const {
  ADocument* doc = getADocument();
  DBG_ASSERT_MSG(doc, "asking for a nameless view without a document");
  Arr<CanvasBase*> canvases;
  doc->getCanvases(canvases);
  // The last window of a document never deletes its view.
  if (canvases.size() <= 1) return ElementId();
  DBDrawing* drawing = getDBDrawing();
  if (!drawing) return ElementId();
  Viewport* base = drawing->getBaseViewport();
  DBG_ASSERT_MSG(base, "a drawing without its base viewport");
  DBView* view = base->getDBView();
  DBG_ASSERT_MSG(view, "a base viewport without its view");
  if (!view->getNamed() && drawing->numCanvases() == 1) return view->id();
  return ElementId();
}

void CanvasBase::deleteDBView(ADocument* doc, ElementId view) {
  if (!doc || !view.isValid()) return;
  doc->beginUndoTransaction(kDeleteViewTransaction, ElementId(), false);
  doc->deleteElementAndChildren(view);
  doc->endOrAbortUndoTransaction(EoaType::kEnd, kDeleteViewTransaction);
  doc->updateAllViews(nullptr, 0, nullptr);
}
