/*
 * Builds a canvas without a shell and feeds it input. The fixture makes a project, a view and a
 * canvas between a fake window and a fake frame, which answer through their pointer back to that
 * canvas. s_active is shared by everything here: openCanvas and makeActive set it, the canvas
 * layer reads it through activeKitCanvas, and input goes to it. Mouse and key calls look for a
 * tool on the view's stack first, then on the document's. The free functions place the view and
 * add elements with simple line graphics.
 */
#include "CanvasTestKit.h"

#include "canvas/Editor.h"
#include "tarnel/ADDTable.h"
#include "tarnel/AString.h"
#include "vospin/BBoxComputer.h"
#include "vospin/GCurve.h"
#include "vospin/GRep.h"

#include <cmath>

IMPLEMENT_SERIAL(KitView, DBView)
ADDTable KitView::describe() { return ADDTable(1); }

IMPLEMENT_SERIAL(MovableElem, Element)
ADDTable MovableElem::describe() {
  return ADDTable(1).field<&MovableElem::m_x>("m_x").field<&MovableElem::m_y>("m_y");
}

namespace {
// The canvas the fixture made active; the canvas layer asks for it through its source.
Canvas* s_active = nullptr;
Canvas* activeKitCanvas() { return s_active; }
} // namespace

// Either pointer may be null when the caller wants one corner only, so the rectangle is read into
// locals first.
void FakeFrame::getVisibleProjRect(double* leftBottom, double* rightTop) const {
  double lb[3], rt[3];
  m_canvas->getProjRect(lb, rt);
  for (int i = 0; i < 3; ++i) {
    if (leftBottom) leftBottom[i] = lb[i];
    if (rightTop) rightTop[i] = rt[i];
  }
}

void showPlan(ADocument* doc, DBView* view, Canvas* canvas) {
  double origin[3] = {0, 0, 0}, right[3] = {1, 0, 0}, up[3] = {0, 1, 0};
  doc->beginUndoTransaction(33041, ElementId(), false);
  view->setViewFrameInfo(0.05, origin, nullptr, right, up);
  doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  canvas->updateModelToProjTransformInfo();
  // Dividing by the model scale cancels the view's own scale, leaving twenty page units a model
  // unit. The transform must have been updated just before, or the scale read here would be that
  // of the old frame.
  canvas->setProjToPageScale(20.0 / canvas->modelToProjScale());
  double pageOrigin[3] = {100, -150, 0};
  canvas->setProjToPageOrigin(pageOrigin);
}

// Page y runs up and client y down, hence the minus. After showPlan the model point (2, 1) is at
// page (140, -130), so at client (140, 130).
void clientOfModel(const Canvas* canvas, double x, double y, int* cx, int* cy) {
  double model[3] = {x, y, 0}, page[3];
  canvas->modelToPage(model, page);
  *cx = int(std::lround(page[0]));
  *cy = int(std::lround(-page[1]));
}

// The answer is true whatever the canvas made of the rectangle, so a test must look at the scale
// or the visible rectangle.
bool FakeWindow::zoomAndCenterRect(const double* corner1, const double* corner2) {
  m_canvas->fitProjRect(corner1, corner2);
  return true;
}

CanvasKitTest::CanvasKitTest(UnitsType units) {
  m_doc = m_shell.newProject(units);
  m_doc->beginUndoTransaction(33041, ElementId(), false);
  m_view = new KitView(m_doc);
  m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  setActiveCanvasSource(&activeKitCanvas);
  m_canvas = openCanvas(m_view->id(), 400, 300);
  // These stay valid when more canvases are opened: the vector moves the owners, not the objects
  // they hold.
  m_window = m_shown.front().window.get();
  m_frame = m_shown.front().frame.get();
}

CanvasKitTest::~CanvasKitTest() {
  // Running tools are ended while their canvases and the active canvas still exist.
  getViewEditMgr()->abortEditors(nullptr);
  getDocEditMgr()->abortEditors(nullptr);
  s_active = nullptr;
  setActiveCanvasSource(nullptr);
  // The canvases go before the document they show.
  m_shown.clear();
}

Canvas* CanvasKitTest::openCanvas(ElementId view, int width, int height) {
  Shown shown;
  shown.window.reset(new FakeWindow);
  shown.window->m_width = width;
  shown.window->m_height = height;
  shown.frame.reset(new FakeFrame(m_doc));
  m_doc->setDBViewIdForNextWindow(view);
  shown.canvas.reset(new Canvas(m_doc, shown.frame.get(), shown.window.get()));
  Canvas* canvas = shown.canvas.get();
  // Both fakes use this pointer unchecked, so it is set before restoreWindowState, which is given
  // the frame, can lead back to them.
  shown.frame->m_canvas = canvas;
  shown.window->m_canvas = canvas;
  canvas->restoreWindowState(shown.frame.get());
  m_shown.push_back(std::move(shown));
  s_active = canvas;
  canvas->activateCanvas();
  return canvas;
}

int CanvasKitTest::mouse(int kind, unsigned flags, int x, int y) {
  // The view's stack wins whenever it has a tool, so a document tool gets no input until the view
  // tool ends.
  EditMgr* stack = getViewEditMgr()->getRoot() ? getViewEditMgr() : getDocEditMgr();
  if (!stack->getRoot()) return 0;
  Canvas::setLastEditorPoint(x, y);
  MouseEvent e;
  e.kind = kind;
  e.systemFlags(flags);
  e.flags |= flags & (MEF_Journaled | MEF_Fake);
  e.x = x;
  e.y = y;
  // With a tool running there must be an active canvas; after makeActive(nullptr) this has nothing
  // to ask.
  s_active->getModelPoint(x, y, e.position);
  s_active->getViewVectors(e.orientation[0], e.orientation[1], e.orientation[2]);
  return stack->processMouseEvent(s_active, &e);
}

// The pixel is worked out on the first canvas, but mouse() reads it in the active one. If another
// canvas is active, the tool gets the model point which that canvas shows at the same pixel.
int CanvasKitTest::at(int kind, unsigned flags, double x, double y) {
  int cx, cy;
  clientOfModel(m_canvas, x, y, &cx, &cy);
  return mouse(kind, flags, cx, cy);
}

int CanvasKitTest::key(unsigned ch, bool ctrl, bool shift) {
  EditMgr* stack = getViewEditMgr()->getRoot() ? getViewEditMgr() : getDocEditMgr();
  if (!stack->getRoot()) return 0;
  return stack->processChar(s_active, ch, shift, ctrl);
}

int CanvasKitTest::startTool(Editor* tool, int command) {
  return getDocEditMgr()->restart(tool, command);
}

void CanvasKitTest::makeActive(Canvas* canvas) { s_active = canvas; }

int CanvasKitTest::startViewTool(Editor* tool, int command) {
  return getViewEditMgr()->restart(tool, command);
}

int CanvasKitTest::metaKey(unsigned key, bool down) {
  EditMgr* stack = getViewEditMgr()->getRoot() ? getViewEditMgr() : getDocEditMgr();
  if (!stack->getRoot()) return 0;
  return stack->processMetaKey(s_active, key, down);
}

std::string CanvasKitTest::statusText() const {
  Editor* tail = getViewTailEditor() ? getViewTailEditor() : getDocTailEditor();
  AString text("Ready");
  // A tool that leaves the text alone also shows "Ready".
  if (tail) tail->getStatusPrompt(&text);
  return text.astr();
}

void giveLineGraphics(ADocument* doc, Element* element, const Vec3& a, const Vec3& b) {
  auto* rep = new GRep;
  rep->setObjectType(GElement::kModelObjectType);
  rep->setElementId(element->id());
  rep->addNode(Owner<GNode>(new GLine(a, b)));
  rep->setBBox(BBoxComputer());
  ControlledDocAccess(doc).addGRep(element->id(), rep);
}

// Needs the element to be in a document already, since the graphics go in through its document
// access under its id. At (3, 4) the line runs from (3, 4, 0) to (4, 4, 0).
void MovableElem::refreshGraphics() {
  auto* rep = new GRep;
  rep->setObjectType(GElement::kModelObjectType);
  rep->setElementId(id());
  rep->addNode(Owner<GNode>(new GLine({m_x, m_y, 0}, {m_x + 1, m_y, 0})));
  rep->setBBox(BBoxComputer());
  getControlledDocAccess().addGRep(id(), rep);
  changeAppearance();
}

MovableElem* addMovable(ADocument* doc, double x, double y, bool drawn) {
  doc->beginUndoTransaction(33041, ElementId(), false);
  auto* e = new MovableElem(ControlledDocAccess(doc));
  e->m_x = x;
  e->m_y = y;
  // Added before the graphics are made, which are filed under the element's id. Setting m_drawn
  // makes later moves rebuild them too.
  doc->addElement(e);
  e->m_drawn = drawn;
  if (drawn) e->refreshGraphics();
  doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  return e;
}
