// A real new document: a change in a transaction reaches the open view's visible set and
// graphics, undo and redo bring both back, and the document with its views, cameras,
// drawings and viewports stores and reads back equal.

#include "shell/document/MFCDoc.h"

// Before the fixture, so that it makes its project in the program's shell document.
inline ADocument* newProjectIn(MFCDoc& shell, UnitsType units) {
  shell.OnNewDocument(units);
  return shell.getADocument();
}

#include "views/ViewTestKit.h"

#include "shell/view/CView.h"
#include "undo/UndoMgr.h"
#include "views/DBDrawing.h"
#include "views/DBDrawingInfo.h"
#include "views/Viewport.h"

#include <filesystem>

#include <unistd.h>

namespace {

class ViewEndToEndTest : public ViewFixtureIn<MFCDoc> {
protected:
  ViewEndToEndTest() {
    // The process id keeps test programs running at the same time out of each other's directory,
    // which the destructor removes whole.
    m_dir = std::filesystem::temp_directory_path() / ("zolmo-views-" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_dir);
  }
  ~ViewEndToEndTest() override { std::filesystem::remove_all(m_dir); }
  std::string path(const char* name) const { return (m_dir / name).string(); }

  std::filesystem::path m_dir;
};

// Looks an element up with a record built from its id alone, so the visible set's lookup depends
// on the id and not on the record's other contents.
const ViewElemRec* recordOf(const DBView* view, ElementId id) {
  return view->getVisibleElems().find(ViewElemRec(id));
}

TEST_F(ViewEndToEndTest, AChangeReachesTheOpenViewOnceAndUndoBringsItBack) {
  FakeLink link;
  // Both elements have the same geometry and kind, so any difference between them later comes from
  // the change to a.
  VTElem* a = addElem({0, 10, 0}, {1, 10, 0}, GElement::kModelObjectType, Gen::Specific);
  VTElem* b = addElem({0, 10, 0}, {1, 10, 0}, GElement::kModelObjectType, Gen::Specific);
  VTView* view = addView();
  // A window shows the view: the document counts it open; the canvas is the active one.
  m_doc->setDBViewIdForNextWindow(view->id());
  m_shell.addView(Owner<CView>(new MFCView(&m_shell)));
  ElementId drawing = getDBDrawingIdFromActiveDBViewId(m_doc, view->id());
  FakeCanvas* canvas = link.add(drawing, view->id());
  link.m_active = canvas;
  // Brings the view up to date before anything is counted; graphics still missing here would
  // otherwise be generated later and spoil the count below.
  view->cleanDBView();
  GRep* bGraphics = view->getGRep(b->id(), false);
  ASSERT_NE(bGraphics, nullptr);
  int updates = canvas->contentsUpdates;

  // The generation counter is static and already includes the work done so far, so the checks
  // compare against this starting value.
  int generated = VTElem::s_generated;
  GRep* aGraphics = view->getGRep(a->id(), false);
  change(a->id());
  ASSERT_TRUE(view->isFresh());
  // The transaction's end cleans the open view: only the changed element's graphics were
  // made again.
  EXPECT_EQ(VTElem::s_generated, generated + 1) << "only the changed element's record went dirty";
  EXPECT_FALSE(recordOf(view, a->id())->isDirty());
  EXPECT_NE(view->getGRep(a->id(), false), nullptr);
  // Compares pointers, not contents: equal graphics that had been generated again would fail here.
  EXPECT_EQ(view->getGRep(b->id(), false), bGraphics) << "the others stay as they were";
  (void)aGraphics;
  EXPECT_EQ(canvas->undrawCalls, 1) << "the canvas is told once";
  EXPECT_EQ(canvas->undrawnGraphics, 1) << "and takes the old graphics of the changed element";
  EXPECT_EQ(canvas->contentsUpdates, updates + 1);

  // A new element in a transaction joins the view; undo takes it out again, redo back.
  VTElem* c = addElem({0, 10, 0}, {1, 10, 0});
  EXPECT_TRUE(view->isElementVisible(c->id()));
  // Copied while the element exists, because the undo below takes it out of the document and the
  // pointer must not be used after that.
  ElementId cId = c->id();
  m_doc->getUndoMgrForWrite()->undoTransactions(1);
  // Undo and redo may put another object in the view's place, so the pointer is fetched again by
  // id after each of them.
  view = static_cast<VTView*>(m_doc->getElement(view->id()));
  EXPECT_FALSE(view->isElementVisible(cId));
  EXPECT_TRUE(view->isClean()) << "undo cleans the views";
  m_doc->getUndoMgrForWrite()->redoTransactions(1);
  view = static_cast<VTView*>(m_doc->getElement(view->id()));
  EXPECT_TRUE(view->isElementVisible(cId));
  EXPECT_TRUE(view->isClean());
}

TEST_F(ViewEndToEndTest, ViewsCamerasDrawingsAndViewportsStoreAndReadBackEqual) {
  VTElem* e = addElem({0, 10, 0}, {1, 10, 0}, GElement::kModelObjectType, Gen::Specific);
  VTView* plan = addView();
  VTView* sheet = addView(VT_Drafting);
  begin();
  // Each existing element is registered before it is written. The camera is an element of its own,
  // so registering the view does not cover it.
  m_doc->registerElementForUserChange(plan->id());
  m_doc->registerElementForUserChange(plan->getViewerId());
  m_doc->registerElementForUserChange(sheet->id());
  plan->setName(AString("Plan"));
  sheet->setName(AString("A101"));
  Viewer* camera = plan->getViewer();
  camera->setClipActive(0, 0, true);
  camera->setClipOffset(0, 0, 42);
  ElementId sheetDrawing = getDBDrawingIdFromActiveDBViewId(m_doc, sheet->id());
  m_doc->registerElementForUserChange(sheetDrawing);
  // The viewport is the link between the two views: it lies on the sheet's drawing and shows the
  // plan.
  auto* placed = new Viewport(m_doc, sheetDrawing, plan->id(), ElementId());
  m_doc->registerElementForUserChange(placed->id());
  m_doc->registerElementForUserChange(sheet->getViewerId());
  placed->setDetailNumber(AString("7"));
  double offset[3] = {1, 2, 0};
  placed->setOffset(offset);
  // The link is written from both ends, the drawing's list of viewports here and the plan's own
  // reference just below. The reopened document is checked for each of them.
  static_cast<DBDrawing*>(m_doc->getElement(sheetDrawing))
      ->getViewportsForWrite()
      .append(placed->id());
  plan->setSheetViewportId(placed->id());
  end();
  // Generates the plan's graphics before saving, so that there are records to store; the check
  // near the end looks for them without asking for new ones.
  plan->cleanDBView();

  ASSERT_TRUE(m_shell.OnSaveDocument(AString(path("views.zmo")))) << m_shell.getLastError();
  // A separate shell document reads the file, so nothing can be found merely because it was still
  // in memory. Elements are looked up by their old ids, which the file must therefore preserve.
  MFCDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(AString(path("views.zmo")))) << reopened.getLastError();
  ADocument* doc = reopened.getADocument();
  EXPECT_EQ(doc->getAllDBViews(), m_doc->getAllDBViews());
  EXPECT_EQ(doc->getAllDBDrawings(), m_doc->getAllDBDrawings());
  // The cast also checks the type: an element read back as another class gives null and stops the
  // test.
  auto* plan2 = dynamic_cast<VTView*>(doc->getElement(plan->id()));
  ASSERT_NE(plan2, nullptr);
  EXPECT_EQ(plan2->getName().astr(), "Plan");
  EXPECT_EQ(plan2->getViewerId(), plan->getViewerId());
  EXPECT_EQ(plan2->getModelToProjTrf(), plan->getModelToProjTrf());
  EXPECT_EQ(plan2->getExclusionMgr()->getSet(), plan->getExclusionMgr()->getSet());
  EXPECT_EQ(plan2->getSheetViewportId(), placed->id());
  ASSERT_NE(plan2->getViewer(), nullptr);
  EXPECT_DOUBLE_EQ(plan2->getViewer()->getClipOffset(0, 0), 42);
  EXPECT_TRUE(plan2->getViewer()->getClipActive(0, 0));
  EXPECT_EQ(plan2->getViewer()->getDBViewId(), plan->id());
  auto* placed2 = dynamic_cast<Viewport*>(doc->getElement(placed->id()));
  ASSERT_NE(placed2, nullptr);
  EXPECT_EQ(placed2->getDetailNumber().astr(), "7");
  double back[3];
  placed2->getOffset(back);
  // The y value was stored as 2, unlike its neighbours 1 and 0, so a shifted or swapped coordinate
  // would show.
  EXPECT_EQ(back[1], 2.0);
  auto* drawing2 = dynamic_cast<DBDrawing*>(doc->getElement(sheetDrawing));
  ASSERT_NE(drawing2, nullptr);
  EXPECT_EQ(drawing2->getViewports(),
            static_cast<DBDrawing*>(m_doc->getElement(sheetDrawing))->getViewports());
  // The stored view kept its graphics records.
  ASSERT_TRUE(plan2->isElementVisible(e->id()));
  EXPECT_NE(plan2->getGRep(e->id(), false), nullptr);
  AString text;
  // The text joins the sheet's name and the viewport's detail number, "A101" and "7". Neither is
  // held by the plan itself, so the right answer needs the links from plan to viewport to sheet to
  // have survived.
  plan2->getParamAString(ElementId(-1005157), &text);
  EXPECT_EQ(text.astr(), "A101 - 7");
}

} // namespace
