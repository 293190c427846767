/*
 * Implements a drawing as an ordered list of viewport ids in which position 0 is special: that
 * viewport's view gives the drawing its name, decides whether it counts as a sheet, and identifies
 * the drawing when one is looked up by view. Since the list holds ids, viewports are resolved
 * through the element table when needed. Canvases are not stored either; they are found by
 * filtering the document's canvases by drawing id. Writers of the list pre-touch the drawing
 * first. The functions at the end build a drawing together with its first viewport and search from
 * a view back to its drawing.
 */
#include "views/DBDrawing.h"

#include "model/DocumentExchange.h"

#include "model/ADocument.h"
#include "params/SymbolIdMgr.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "views/DBDrawingInfo.h"
#include "views/DBView.h"
#include "views/ViewCanvasLink.h"
#include "views/Viewport.h"

IMPLEMENT_SERIAL(DBDrawing, Element)

ADDTable DBDrawing::describe() {
  return ADDTable(2)
      .field<&DBDrawing::m_viewports>("m_viewports")
      .field<&DBDrawing::m_pADoc>("m_pADoc");
}

DBDrawing::DBDrawing() = default;

DBDrawing::DBDrawing(ADocument* doc) : Element(ControlledDocAccess(doc)), m_pADoc(doc) {
  DBG_ASSERT_MSG(doc, "a new drawing needs its document");
  // The invalid id asks the document to assign a new one, so id() is of use to callers only after
  // this line.
  doc->addElement(this, ElementId());
}

DBDrawing::~DBDrawing() = default;

Arr<ElementId>& DBDrawing::getViewportsForWrite() {
  preTouchElement();
  return m_viewports;
}

ElementId DBDrawing::getViewportElementId(int index) const {
  if (index < 0 || index >= m_viewports.size()) return ElementId();
  return m_viewports[index];
}

Viewport* DBDrawing::getViewport(ElementId viewportId) const {
  if (!viewportId.isValid()) return nullptr;
  return dynamic_cast<Viewport*>(getOtherElement(viewportId));
}

// An empty drawing answers null before the assertions run; once there is a first viewport, it and
// its view must both resolve.
Viewport* DBDrawing::getDraftingViewport() const {
  if (m_viewports.isEmpty()) return nullptr;
  Viewport* base = getBaseViewport();
  DBG_ASSERT_MSG(base, "a drawing whose base viewport is missing");
  DBView* view = base->getDBView();
  DBG_ASSERT_MSG(view, "a base viewport without its view");
  return view->getViewType() == VT_Drafting ? base : nullptr;
}

void DBDrawing::getCanvases(Arr<CanvasBase*>& out) const {
  out.clear();
  if (!m_pADoc) return;
  ViewCanvasLink& link = viewCanvasLink();
  Arr<CanvasBase*> all;
  link.getCanvases(m_pADoc, all);
  for (CanvasBase* canvas : all)
    if (link.getDBDrawingId(canvas) == id()) out.append(canvas);
}

int DBDrawing::numCanvases() const {
  Arr<CanvasBase*> canvases;
  getCanvases(canvases);
  return canvases.size();
}

void DBDrawing::closeAllCanvases() {
  Arr<CanvasBase*> canvases;
  getCanvases(canvases);
  // The canvases were collected into a local array, so destroying one does not disturb the loop.
  for (int i = canvases.size() - 1; i >= 0; --i) viewCanvasLink().destroyCanvas(canvases[i]);
}

// `out` must not be null: it receives the title and is also what the returned reference refers to.
const AString& DBDrawing::getName(AString* out) const {
  Viewport* base = getBaseViewport();
  DBG_ASSERT_MSG(base && base->getDBView(), "the name of a drawing without its base view");
  base->getDBView()->getTitleFormatted(out);
  return *out;
}

void DBDrawing::removeViewport(ElementId viewportId) {
  preTouchElement();
  int index = m_viewports.find(viewportId);
  DBG_ASSERT_MSG(index >= 0, "removing a viewport the drawing does not list");
  m_viewports.removeAt(index);
}

void DBDrawing::move(const double* const, Arr<Atom>*) {
  DBG_ASSERT_MSG(false, "a drawing is never moved");
}

void DBDrawing::addDeletionParents(qel::Set<ElementId>* parents, DependencySets* dependencySets,
                                   qel::Set<ElementId>* referenced) {
  for (int i = 0; i < m_viewports.size(); ++i) {
    // Ids below zero are skipped, but the role goes by position: with a list of -1, 15, 18 nothing
    // becomes a parent and 15 and 18 are referenced, while 12, 15, 18 makes 12 the parent. Either
    // set may be null.
    if (m_viewports[i].asInt() < 0) continue;
    if (i == 0) {
      if (parents) parents->insert(m_viewports[i]);
    } else if (referenced) {
      referenced->insert(m_viewports[i]);
    }
  }
  Element::addDeletionParents(parents, dependencySets, referenced);
}

void DBDrawing::updateForDeletion(const qel::Closure1<ElementId, bool>& isDeleted, ADocument* doc) {
  // Walking from the end keeps the indices still to be visited valid after a removal. The list is
  // fetched for writing only on a hit, so a drawing that loses no viewport is not pre-touched
  // here.
  for (int i = m_viewports.size() - 1; i >= 0; --i)
    if (isDeleted(m_viewports[i])) getViewportsForWrite().removeAt(i);
  Element::updateForDeletion(isDeleted, doc);
}

Err DBDrawing::import(ImportFileData** data, bool link, ElementId* symbol) {
  // Import and export are both delegated to the document's exchange object. Without a document or
  // an exchange, import reports ErrFailure and exportDrawing does nothing.
  DocumentExchange* exchange = m_pADoc ? m_pADoc->getDocumentExchange() : nullptr;
  return exchange ? exchange->importDrawing(this, data, link, symbol) : ErrFailure;
}

void DBDrawing::exportDrawing(CanvasInterface* canvas) {
  if (DocumentExchange* exchange = m_pADoc ? m_pADoc->getDocumentExchange() : nullptr)
    exchange->exportDrawing(this, canvas);
}

ElementId makeDefaultDBDrawingAndViewportForDBView(ADocument* doc, ElementId viewId) {
  DBG_ASSERT_MSG(doc, "a default drawing needs its document");
  // The drawing comes first because the viewport is constructed with its id. The viewport's own id
  // exists only after its constructor, so it is appended last; that append is what makes it the
  // base viewport.
  auto* drawing = new DBDrawing(doc);
  DBG_ASSERT_MSG(drawing->id().isValid(), "the default drawing was not added");
  const SymbolIdMgr* defaults = getSymbolIdMgr(doc);
  ElementId typeId = defaults ? defaults->getDefViewportAttrId() : ElementId();
  auto* viewport = new Viewport(doc, drawing->id(), viewId, typeId);
  DBG_ASSERT_MSG(viewport->id().isValid(), "the default viewport was not added");
  drawing->getViewportsForWrite().append(viewport->id());
  return drawing->id();
}

// Tolerant lookup through the drawing index: a missing document or index gives the invalid id, and
// an indexed id that is not a drawing, or a drawing without a base viewport, is passed over.
// getDBDrawingIDFromDBViewID asserts in the comparable cases, except for a drawing without
// viewports.
ElementId getDBDrawingIdFromActiveDBViewId(ADocument* doc, ElementId viewId) {
  if (!doc) return ElementId();
  const DBDrawingInfo* info = getAppInfoAs<DBDrawingInfo>(doc, AIT_DBDrawingInfo);
  if (!info) return ElementId();
  for (ElementId drawingId : info->getAllDBDrawings()) {
    auto* drawing = dynamic_cast<DBDrawing*>(doc->getElement(drawingId));
    if (!drawing) continue;
    Viewport* base = drawing->getBaseViewport();
    if (base && base->getDBViewId() == viewId) return drawingId;
  }
  return ElementId();
}

ElementId getDBDrawingIDFromDBViewID(ADocument* doc, ElementId viewId, bool openOnly) {
  DBG_ASSERT_MSG(doc, "looking for a drawing without a document");
  qel::Set<ElementId> ids;
  if (openOnly)
    doc->getOpenDBDrawings(&ids);
  else
    ids = doc->getAllDBDrawings();
  for (ElementId drawingId : ids) {
    auto* drawing = dynamic_cast<DBDrawing*>(doc->getElement(drawingId));
    DBG_ASSERT_MSG(drawing, "the drawing index names an element that is not a drawing");
    // A drawing without viewports shows no view.
    if (drawing->getViewports().isEmpty()) continue;
    Viewport* first = drawing->getBaseViewport();
    DBG_ASSERT_MSG(first, "a drawing's first viewport is not a viewport");
    if (first->getDBViewId() == viewId) return drawingId;
  }
  return ElementId();
}
