// View names, copies, parameters, commands, sheets, deletion rules, drawings and viewports.

#include "ViewTestKit.h"

#include "tarnel/Persistence.h"
#include "views/ActionUI.h"
#include "views/DBDrawing.h"
#include "views/DBDrawingInfo.h"
#include "views/DBViewInfo.h"
#include "views/Viewport.h"

namespace {

/// A view whose rename the model refuses.
class RefusingView : public VTView {
public:
  using VTView::VTView;
  // The error returned here does not reach the caller as it is: setParamAString reports a refused
  // rename as ErrNameInUse.
  Err onRenameMakeConsistent(const AString&, const AString&) override { return ErrFailure; }
};

// Changes go between begin() and end(), and an element that existed before is registered before it
// is changed.
class ViewNamingTest : public ViewFixture {
protected:
  // Opens and closes a transaction of its own, so the tests call it outside begin() and end(). The
  // name is set directly with setName, not through the view name parameter.
  VTView* named(const char* name, ViewType type = VT_ThreeD) {
    VTView* view = addView(type);
    begin();
    m_doc->registerElementForUserChange(view->id());
    view->setName(AString(name));
    end();
    return view;
  }
  // Call it after begin(). It reaches the views and drawings that exist at that moment; cameras
  // and viewports are not among them, so a test that changes one registers it separately.
  void registerAll() {
    for (ElementId id : m_doc->getAllDBViews()) m_doc->registerElementForUserChange(id);
    for (ElementId id : m_doc->getAllDBDrawings()) m_doc->registerElementForUserChange(id);
  }
};

// A copy of a copy goes back to the base name: with "Copy of" and "Copy (2) of Level 1" taken,
// copying the latter gives "Copy (3) of Level 1", not a nested name. In "Copy (x)" the x is no
// number, so the whole name counts as the base and gets a new prefix.
TEST_F(ViewNamingTest, CopiesAreNamedAfterTheFirstFreeCopyName) {
  struct Case {
    std::vector<const char*> existing;
    const char* copied;
    const char* proposed;
  } cases[] = {
      {{"Level 1"}, "Level 1", "Copy of Level 1"},
      {{"Level 1", "Copy of Level 1"}, "Level 1", "Copy (2) of Level 1"},
      {{"Level 1", "Copy of Level 1", "Copy (2) of Level 1"},
       "Copy (2) of Level 1",
       "Copy (3) of Level 1"},
      {{"Copy of Level 1"}, "Copy of Level 1", "Copy (2) of Level 1"},
      {{"Copy (x) of Level 1"}, "Copy (x) of Level 1", "Copy of Copy (x) of Level 1"},
  };
  for (const Case& c : cases) {
    // Each case gets a project of its own, since names left over from an earlier case would count
    // as taken.
    TestShell shell;
    ADocument* doc = shell.newProject(UT_Metric);
    VTView* copied = nullptr;
    for (const char* name : c.existing) {
      doc->beginUndoTransaction(33041, ElementId(), false);
      auto* view = new VTView(doc, VT_ThreeD);
      doc->registerElementForUserChange(view->id());
      view->setName(AString(name));
      doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
      if (std::string(name) == c.copied) copied = view;
    }
    // Guards the table itself: the copied name must also be listed in existing, or there is no
    // view to ask.
    ASSERT_NE(copied, nullptr);
    AString out;
    copied->getNameForCopy(doc, &out);
    EXPECT_EQ(out.astr(), c.proposed) << c.copied;
  }
}

TEST_F(ViewNamingTest, TheViewNameParameterTrimsAndRefusesEmptyAndTakenNames) {
  named("Level 1");
  VTView* view = named("Level 2");
  begin();
  registerAll();
  // The rows run in order on one view, and the last column is its name afterwards. " Level 1 " is
  // refused because it is trimmed before the comparison and so meets the first view's name; "
  // Roof  " is stored as "Roof".
  const struct {
    const char* value;
    Err result;
    const char* name;
  } cases[] = {{"", ErrEmptyName, "Level 2"},
               {"   ", ErrEmptyName, "Level 2"},
               {" Level 1 ", ErrNameInUse, "Level 2"},
               {"  Roof  ", ErrSuccess, "Roof"}};
  for (const auto& c : cases) {
    EXPECT_EQ(view->setParamAString(ElementId(-1005112), AString(c.value)), c.result) << c.value;
    EXPECT_EQ(view->getName().astr(), c.name) << c.value;
  }
  end();

  RefusingView* refusing = nullptr;
  begin();
  refusing = new RefusingView(m_doc, VT_ThreeD);
  m_doc->registerElementForUserChange(refusing->id());
  refusing->setName(AString("Old"));
  // Cleared before the attempt, so that the check below would show a refused rename that had still
  // marked the view as named.
  refusing->setNamed(false);
  // This test names no view "New"; the refusal comes from onRenameMakeConsistent alone.
  EXPECT_EQ(refusing->setParamAString(ElementId(-1005112), AString("New")), ErrNameInUse);
  EXPECT_EQ(refusing->getName().astr(), "Old") << "a refused rename changes nothing";
  EXPECT_FALSE(refusing->getNamed());
  end();
}

TEST_F(ViewNamingTest, ViewScaleChoicesAndTheViewportParameter) {
  VTView* view = named("Plan");
  begin();
  registerAll();
  m_doc->registerElementForUserChange(view->getViewerId());
  // The rows build on each other. Choosing 50 gives 1/50 = 0.02, and the two refused values, 0 and
  // -20, must leave that 0.02 in place.
  const struct {
    int param, value;
    Err result;
    double scale;
  } cases[] = {{-1005151, -1, ErrSuccess, 0.05},
               {-1005151, 50, ErrSuccess, 0.02},
               {-1005151, 0, ErrFailure, 0.02},
               {-1005150, -20, ErrFailure, 0.02}};
  for (const auto& c : cases) {
    EXPECT_EQ(view->setParamInt(ElementId(c.param), c.value), c.result) << c.value;
    EXPECT_DOUBLE_EQ(view->getViewScale(), c.scale) << c.value;
  }
  int n = 0;
  view->getParamInt(ElementId(-1005150), &n);
  // Reads back as the denominator, 1/0.02 = 50, although this parameter itself was never set
  // successfully.
  EXPECT_EQ(n, 50);
  AString text;
  ASSERT_EQ(view->getParamAString(ElementId(-1005157), &text), ErrSuccess);
  EXPECT_EQ(text.astr(), "Not in a sheet");
  Arr<ElementId> params;
  view->listParams(&params);
  // Only the first three places are fixed; more parameters may follow. The assertion stops the
  // test before the indexing below if there are fewer.
  ASSERT_GE(params.size(), 3);
  EXPECT_EQ(params[0], ElementId(-1005112));
  EXPECT_EQ(params[1], ElementId(-1005151));
  EXPECT_EQ(params[2], ElementId(-1005150));
  end();

  // On a sheet: the sheet's title and the detail number.
  VTView* sheet = named("A101", VT_Drafting);
  begin();
  registerAll();
  ElementId sheetDrawing = getDBDrawingIdFromActiveDBViewId(m_doc, sheet->id());
  auto* placed = new Viewport(m_doc, sheetDrawing, view->id(), ElementId());
  m_doc->registerElementForUserChange(placed->id());
  placed->setDetailNumber(AString("3"));
  placed->setSpecificDBViewId(sheet->id());
  // The placement is recorded at both ends: the sheet's drawing lists the viewport, and the view
  // keeps its id through setSheetViewportId. The texts and lookups below are read only after both
  // are set.
  static_cast<DBDrawing*>(m_doc->getElement(sheetDrawing))
      ->getViewportsForWrite()
      .append(placed->id());
  view->setSheetViewportId(placed->id());
  end();
  view->getParamAString(ElementId(-1005157), &text);
  EXPECT_EQ(text.astr(), "A101 - 3");
  // The view has been at 0.02 since the scale cases above, so the factor is 0.4.
  EXPECT_DOUBLE_EQ(placed->getScaleFactor(), 0.02 / 0.05);
  ElementId vp;
  EXPECT_EQ(view->getMyDBViewDraftingId(&vp), sheet->id());
  EXPECT_EQ(vp, placed->id());
  AString detail;
  view->getViewer()->getParamAString(ElementId(-1006602), &detail);
  EXPECT_EQ(detail.astr(), "3");

  // Copying never takes the place on the sheet; deleting the viewport only clears it.
  qel::Set<ElementId> children{placed->id()};
  // The set already holds the viewport, so addCopyChildren has to take it out; merely not adding
  // it would fail.
  view->addCopyChildren(&children);
  EXPECT_FALSE(children.contains(placed->id()));
  qel::Set<ElementId> parents, referenced;
  view->addDeletionParents(&parents, nullptr, &referenced);
  EXPECT_TRUE(parents.contains(view->getViewerId())) << "deleting the camera deletes the view";
  // Being among the referenced ids rather than the parents is what lets the view outlive its
  // viewport; updateForDeletion then clears the stored id.
  EXPECT_TRUE(referenced.contains(placed->id()));
  begin();
  registerAll();
  // The predicate plays the part of the set of elements being deleted. The viewport itself is
  // still in the document here.
  view->updateForDeletion(
      qel::Closure1<ElementId, bool>([&](ElementId id) { return id == placed->id(); }), m_doc);
  EXPECT_FALSE(view->getSheetViewportId().isValid());
  end();
}

TEST_F(ViewNamingTest, TheUsersUnhidingSurvivesACopyThroughTheStoredForm) {
  VTView* view = addView();
  begin();
  m_doc->registerElementForUserChange(view->id());
  // One id is erased and -2000520 is left as the new view had it. The copy must lack the first and
  // hold the second, so neither a set refilled with both nor an emptied one passes.
  view->getExclusionMgrForWrite()->getSetForWrite().erase(ElementId(-2000261));
  end();
  Owner<VTView> back = copyObjectAs<VTView>(*view);
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->getExclusionMgr()->getSet().contains(ElementId(-2000261)));
  EXPECT_TRUE(back->getExclusionMgr()->getSet().contains(ElementId(-2000520)));
}

TEST_F(ViewNamingTest, WindowsOfAViewAreNumberedButNotTheSheetsThatPlaceIt) {
  FakeLink link;
  VTView* view = named("Plan");
  VTView* sheet = named("A101", VT_Drafting);
  ElementId own = getDBDrawingIdFromActiveDBViewId(m_doc, view->id());
  ElementId sheetDrawingId = getDBDrawingIdFromActiveDBViewId(m_doc, sheet->id());
  auto* sheetDrawing = static_cast<DBDrawing*>(m_doc->getElement(sheetDrawingId));
  begin();
  registerAll();
  auto* placed = new Viewport(m_doc, sheetDrawingId, view->id(), ElementId());
  sheetDrawing->getViewportsForWrite().append(placed->id());
  end();
  // The sheet's window is added before the view's own, so counting it by mistake would upset the
  // numbers 1 and 2 expected below.
  FakeCanvas* onSheet = link.add(sheetDrawingId, sheet->id());
  FakeCanvas* first = link.add(own, view->id());
  EXPECT_EQ(view->calcSeqIdx(FakeLink::h(first)), 0) << "one window of its own: no number";
  FakeCanvas* second = link.add(own, view->id());
  EXPECT_EQ(view->calcSeqIdx(FakeLink::h(onSheet)), 0) << "the sheet's window shows the sheet";
  // The first window had no number while it was alone; the number is worked out from the windows
  // open at the time of the call.
  EXPECT_EQ(view->calcSeqIdx(FakeLink::h(first)), 1);
  EXPECT_EQ(view->calcSeqIdx(FakeLink::h(second)), 2);
}

TEST_F(ViewNamingTest, AddViewToSheetGoesToTheOneCanvasOrTheActiveOne) {
  FakeLink link;
  VTView* view = named("Plan");
  ElementId drawing = getDBDrawingIdFromActiveDBViewId(m_doc, view->id());
  FakeCanvas* first = link.add(drawing, view->id());
  // The view handles 33330 by sending 33132 on to a canvas, which is what the fake canvas records.
  view->onCommand(nullptr, nullptr, 33330, nullptr, nullptr);
  EXPECT_EQ(first->commands, std::vector<int>{33132});
  FakeCanvas* second = link.add(drawing, view->id());
  view->onCommand(nullptr, nullptr, 33330, nullptr, nullptr);
  EXPECT_EQ(first->commands.size(), 1u) << "two canvases and none active: nobody";
  link.m_active = second;
  view->onCommand(nullptr, nullptr, 33330, nullptr, nullptr);
  // Exactly one entry also proves that the second canvas got nothing from the earlier call, when
  // neither was active.
  EXPECT_EQ(second->commands, std::vector<int>{33132});
  EXPECT_EQ(view->calcSeqIdx(FakeLink::h(second)), 2);
  EXPECT_EQ(view->calcSeqIdx(FakeLink::h(first)), 1);

  ActionUI ui;
  // True means the command was recognised, even though it is disabled; an unknown one, as with
  // onCommand below, gives false.
  EXPECT_TRUE(view->onUpdateCommand(nullptr, false, nullptr, 33244, &ui));
  EXPECT_FALSE(ui.isEnabled()) << "no open sheet shows the view";
  // The same ActionUI is used again after being disabled, so this update has to enable it
  // explicitly.
  EXPECT_TRUE(view->onUpdateCommand(nullptr, false, nullptr, 33243, &ui));
  EXPECT_TRUE(ui.isEnabled());
  EXPECT_FALSE(view->onCommand(nullptr, nullptr, 12345, nullptr, nullptr));

  begin();
  registerAll();
  view->renameView(AString("Plan 2"), true);
  end();
  EXPECT_EQ(first->titles, 1) << "every frame of the document updates its title";
  EXPECT_EQ(second->titles, 1);
}

TEST_F(ViewNamingTest, DrawingsAndViewportsLookUpDeleteAndClip) {
  VTView* model = named("Plan");
  VTView* sheet = named("A101", VT_Drafting);
  auto* modelDrawing = static_cast<DBDrawing*>(
      m_doc->getElement(getDBDrawingIdFromActiveDBViewId(m_doc, model->id())));
  auto* sheetDrawing = static_cast<DBDrawing*>(
      m_doc->getElement(getDBDrawingIdFromActiveDBViewId(m_doc, sheet->id())));
  // An index below zero or past the last viewport gives an invalid id rather than failing.
  EXPECT_EQ(modelDrawing->getViewportElementId(-1), ElementId());
  EXPECT_EQ(modelDrawing->getViewportElementId(1), ElementId());
  EXPECT_EQ(modelDrawing->getDraftingViewport(), nullptr) << "not a sheet";
  EXPECT_EQ(sheetDrawing->getDraftingViewport(), sheetDrawing->getBaseViewport());
  AString name;
  EXPECT_EQ(sheetDrawing->getName(&name).astr(), "A101");

  begin();
  registerAll();
  // Stays in the document, so the lookup by view below has to pass over a drawing that has no base
  // viewport to compare.
  auto* empty = new DBDrawing(m_doc);
  end();
  EXPECT_EQ(empty->getBaseViewport(), nullptr);
  EXPECT_EQ(empty->getDraftingViewport(), nullptr);
  EXPECT_EQ(getDBDrawingIDFromDBViewID(m_doc, model->id(), false), modelDrawing->id())
      << "a drawing without viewports matches nothing";
  {
    // An element is made for a document; only reading makes one without.
    ScopedThrowingCrashHandler crash;
    EXPECT_THROW(DBDrawing{nullptr}, DbgCrashException);
  }

  begin();
  registerAll();
  auto* placed = new Viewport(m_doc, sheetDrawing->id(), model->id(), ElementId());
  sheetDrawing->getViewportsForWrite().append(placed->id());
  m_doc->registerElementForUserChange(placed->id());
  m_doc->registerElementForUserChange(model->getViewerId());
  // Clipping set on the viewport switches on planes of the placed view's camera, which is why the
  // camera was registered too.
  placed->setClipping(true);
  end();
  // k runs over axes 0 and 1 with sides 0 and 1, so k = 3 asks for axis 1, side 1. Axis 2, the
  // depth, must stay unclipped.
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(model->getViewer()->getClipActive(k % 2, k / 2)) << k;
  EXPECT_FALSE(model->getViewer()->getClipActive(2, 0));
  double off[3];
  placed->getOffset(off);
  EXPECT_EQ(off[0], 0.0);

  // Deleting the placed viewport leaves the sheet; deleting the model view deletes its
  // camera, its drawing and its viewports.
  FakeLink link;
  FakeCanvas* window = link.add(modelDrawing->id(), model->id());
  // Ids are taken now because the pointers must not be used once their elements are deleted.
  ElementId placedId = placed->id(), modelDrawingId = modelDrawing->id(),
            cameraId = model->getViewerId();
  begin();
  m_doc->deleteElementAndChildren(placedId);
  end();
  // The one left is the sheet's own base viewport.
  EXPECT_EQ(sheetDrawing->getViewports().size(), 1);
  begin();
  // Only the view is named; its drawing and camera have to follow as its children, and the drawing
  // must also leave the list kept in DBDrawingInfo.
  m_doc->deleteElementAndChildren(model->id());
  end();
  EXPECT_EQ(m_doc->getElement(modelDrawingId), nullptr);
  EXPECT_EQ(m_doc->getElement(cameraId), nullptr);
  EXPECT_TRUE(window->destroyed) << "the drawing's window closes";
  EXPECT_FALSE(getAppInfoAs<DBDrawingInfo>(m_doc, AIT_DBDrawingInfo)
                   ->getAllDBDrawings()
                   .contains(modelDrawingId));
}

TEST_F(ViewNamingTest, ViewsAndCamerasAmongPicksAreNeverDeletedWithThem) {
  VTView* view = named("Plan");
  VTElem* e = addElem({0, 0, 0}, {1, 0, 0});
  Pick whole(view->id()), camera(view->getViewerId()),
      part(Arr<int>{view->getViewerId().asInt(), 3}), elem(e->id());
  EXPECT_TRUE(isDBViewOrViewerId(view, whole));
  EXPECT_TRUE(isDBViewOrViewerId(view, camera));
  EXPECT_FALSE(isDBViewOrViewerId(view, part)) << "a part of the camera is not the camera";
  Arr<Pick*> withCamera{&camera, &elem};
  // One protected pick is enough to make "all" false, while the ordinary element keeps "any" true.
  EXPECT_FALSE(allPicksDeletable(view, m_doc, withCamera));
  EXPECT_TRUE(anyPickDeletable(view, m_doc, withCamera));
  EXPECT_FALSE(anyPickDeletable(view, m_doc, Arr<Pick*>()));
  // With no picks, "all" holds and "any" does not, so a caller cannot take true here to mean there
  // is something to delete.
  EXPECT_TRUE(allPicksDeletable(view, m_doc, Arr<Pick*>()));
  Arr<ElementId> ids{e->id(), view->getViewerId(), view->id()};
  // Edits the list in place: of the element, the camera and the view, only the element's id
  // remains.
  deleteDBViewOrViewerFromElems(view, ids);
  EXPECT_EQ(ids, Arr<ElementId>{e->id()});
}

} // namespace
