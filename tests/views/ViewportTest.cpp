// Viewports on a sheet: their box and title, the drags of the whole viewport, its title and
// its view's crop edges, snapping, copy refusal, parameters, commands and the export of a
// sheet's viewport.

#include "views/ViewTestKit.h"

#include "params/ChoiceList.h"
#include "params/ParamRegistrars.h"
#include "params/ParamTable.h"
#include "params/ScaleText.h"
#include "tarnel/AArchive.h"
#include "views/ActionUI.h"
#include "views/DBDrawing.h"
#include "views/GViewport.h"
#include "views/Viewport.h"
#include "vospin/Drawer.h"
#include "vospin/Exporter.h"
#include "vospin/GView.h"
#include "vospin/Pick.h"

namespace {

// Kept as an element id and turned into a `ViewType` with `asInt()` wherever a plan is made. The
// export test passes the same number, 1, as the view type of a drawing that is no sheet.
const ElementId kPlanType(1);

// Each test starts from one plan with a line in it, one empty sheet and one viewport type. Tests
// call `place` to put a view on the sheet, change things inside `inTransaction`, and read the
// resulting graphics through `nodeOf`. The member pointers refer to elements of `m_doc`, so a test
// that undoes or aborts has to look its elements up again by id before it goes on.
class ViewportTest : public ViewFixture {
protected:
  // `addView` and `addElem` open and close their own transactions, so they must stay outside the
  // `begin`/`end` pair around the type. The sheet's drawing is looked up last, once the sheet
  // exists.
  ViewportTest() {
    // A plan whose projected outline runs from (0, 0) to (0.4, 0.3): the camera looks
    // along +y from the origin at scale 0.05, so x maps to x and z to y.
    m_plan = addView(ViewType(kPlanType.asInt()));
    // At scale 0.05 the far end (8, 10, 6) projects to x = 8 * 0.05 = 0.4 and y = 6 * 0.05 = 0.3.
    // The expected numbers of the box, title and export tests rest on this line.
    addElem({0, 10, 0}, {8, 10, 6});
    m_sheet = addView(VT_Drafting);
    begin();
    // The last three arguments are show title, show box and show extension line. Tests that need
    // the extension line turn it on themselves, and the store test expects these values back.
    m_type = new ViewportAttributes(ControlledDocAccess(m_doc), ElementId(),
                                    ViewportAttributes::SL_Yes, true, false);
    m_doc->addSymbol(m_type);
    end();
    m_sheetDrawing = drawingOf(m_sheet);
  }

  // Goes from the view's id to its drawing's id to the element. The cast is unchecked, so the view
  // must already have a drawing in `m_doc`.
  DBDrawing* drawingOf(const DBView* view) {
    return static_cast<DBDrawing*>(
        m_doc->getElement(getDBDrawingIdFromActiveDBViewId(m_doc, view->id())));
  }

  /// Places `view` on the sheet at `offset`, as the canvas does.
  Viewport* place(DBView* view, const Vec3& offset) {
    // Runs in a transaction of its own, so it must not be called from inside `inTransaction`. The
    // closing `end` regenerates, and the viewport is returned with its placing already committed.
    begin();
    // Only what the placing changes: the viewports placed before stay as they are.
    m_doc->registerElementForUserChange(m_sheetDrawing->id());
    m_doc->registerElementForUserChange(view->id());
    auto* viewport = new Viewport(m_doc, m_sheetDrawing->id(), view->id(), m_type->id());
    viewport->setSpecificDBViewId(m_sheet->id());
    // The link is kept on both sides: the drawing lists the viewport here, and the view gets the
    // viewport's id below. Both elements are written to, which is why both are registered first.
    m_sheetDrawing->getViewportsForWrite().append(viewport->id());
    double o[3] = {offset.x, offset.y, offset.z};
    viewport->setOffset(o);
    view->setSheetViewportId(viewport->id());
    end();
    return viewport;
  }

  /// The fixture's elements may change in a transaction of the test.
  void registerFixture() {
    // A viewer is an element separate from its view, and crop changes land in it, so both are
    // registered. Only the plan and the sheet are covered: a test that changes another view or its
    // viewer registers that itself.
    for (DBView* view : {static_cast<DBView*>(m_plan), static_cast<DBView*>(m_sheet)}) {
      m_doc->registerElementForUserChange(view->id());
      m_doc->registerElementForUserChange(view->getViewerId());
    }
    m_doc->registerElementForUserChange(m_type->id());
    m_doc->registerElementForUserChange(m_sheetDrawing->id());
    // Takes the viewports listed at this moment, so those placed earlier in the test are included
    // without being named.
    for (ElementId id : m_sheetDrawing->getViewports()) m_doc->registerElementForUserChange(id);
  }
  // Registration comes before `f` so that `f` may write to the fixture's elements, and `end`
  // regenerates before it commits. Pointers to graphics nodes fetched earlier should be fetched
  // again afterwards. A test that must abort cannot use this and calls `begin` and
  // `registerFixture` by itself.
  void inTransaction(const std::function<void()>& f) {
    begin();
    registerFixture();
    f();
    end();
  }

  /// The node of the viewport's sheet graphics with `tag` (5 the title), or the box.
  template <class Node> Node* nodeOf(Viewport* viewport) {
    // Cleaning first brings the sheet's graphics up to date with the last transaction. The node is
    // then chosen by its class alone: the first one that casts to `Node` wins, and null means no
    // graphics or no such node. The node stays the property of the sheet's graphics.
    m_sheet->cleanDBView();
    GRep* rep = m_sheet->getGRep(viewport->id(), false);
    if (!rep) return nullptr;
    for (int i = 0; i < rep->getNodeCount(); ++i)
      if (auto* node = dynamic_cast<Node*>(rep->getNode(i))) return node;
    return nullptr;
  }

  // A negative tag gives a pick of the whole viewport by its id alone. Otherwise the pick is the
  // path {viewport id, tag}, where the tests use 1 to 4 for the crop edges and 5 for the title.
  Pick pickOf(const Viewport* viewport, int tag) const {
    if (tag < 0) return Pick(viewport->id());
    return Pick(Arr<int>{viewport->id().asInt(), tag});
  }

  VTView* m_plan = nullptr;
  VTView* m_sheet = nullptr;
  ViewportAttributes* m_type = nullptr;
  DBDrawing* m_sheetDrawing = nullptr;
};

// The plan's outline, (0, 0) to (0.4, 0.3), moved by (1, 1) runs from (1, 1) to (1.4, 1.3).
// Widening by 0.01 on every side gives 0.99 to 1.41 in x and 0.99 to 1.31 in y.
TEST_F(ViewportTest, TheBoxIsTheMovedOutlineOfTheViewWidenedOnEverySide) {
  Viewport* viewport = place(m_plan, {1, 1, 0});
  auto* box = nodeOf<GViewportBox>(viewport);
  ASSERT_NE(box, nullptr);
  Outline outline = box->computeBoxOutline();
  EXPECT_NEAR(outline.minAt(0), 0.99, 1e-12);
  EXPECT_NEAR(outline.minAt(1), 0.99, 1e-12);
  EXPECT_NEAR(outline.maxAt(0), 1.41, 1e-12);
  EXPECT_NEAR(outline.maxAt(1), 1.31, 1e-12);

  // Drawn as four lines (top, left, bottom, right) while the type shows the box.
  DrawRecord record;
  GView gview;
  Drawer drawer(&gview, VT_Drafting, nullptr, Drawer::kAnyObjectType, &record);
  box->draw(drawer);
  ASSERT_EQ(record.getCurves().size(), 4u);
  EXPECT_NEAR(record.getCurves()[0].m_start.y, 1.31, 1e-12) << "the top first";
  EXPECT_NEAR(record.getCurves()[1].m_start.x, 0.99, 1e-12) << "then the left";

  // Without it the box is not drawn, yet a click on it still picks the whole viewport.
  inTransaction([&] { m_type->setShowBox(false); });
  // The transaction above regenerated the sheet, so the node is fetched anew instead of using the
  // old pointer. The record is cleared too, or the four lines of the first drawing would still be
  // counted.
  box = nodeOf<GViewportBox>(viewport);
  record.clear();
  box->draw(drawer);
  EXPECT_TRUE(record.getCurves().empty());
  GRep* rep = m_sheet->getGRep(viewport->id(), false);
  // The ray passes through the middle of the box's bottom edge at y = 0.99. The view's own edge at
  // y = 1.0 is 0.01 away, outside the reach of 0.005, so the single hit can only come from the
  // box.
  Picker picker(Vec3{1.2, 0.99, 5}, Vec3{0, 0, 1}, 0.005);
  Arr<GPick> hits;
  rep->pick(picker, false, false, hits);
  ASSERT_EQ(hits.size(), 1);
  EXPECT_EQ(hits[0].m_elementId, viewport->id());
  EXPECT_TRUE(hits[0].m_tags.isEmpty()) << "a hit on the box carries no tag";
}

TEST_F(ViewportTest, ShowTitleWhenMultipleShowsEveryTitleOnceTwoViewsArePlaced) {
  VTView* section = addView(ViewType(kPlanType.asInt()));
  // `withOne` and `withTwo` tell whether a title shows with one and with two viewports on the
  // sheet. Only `SL_WhenMultiple` gives different answers.
  struct Case {
    ViewportAttributes::ShowLabel show;
    bool withOne, withTwo;
  } cases[] = {{ViewportAttributes::SL_No, false, false},
               {ViewportAttributes::SL_Yes, true, true},
               {ViewportAttributes::SL_WhenMultiple, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.show);
    inTransaction([&] { m_type->setShowLabel(c.show); });
    Viewport* first = place(m_plan, {1, 1, 0});
    auto* title = nodeOf<GViewportLabel>(first);
    if (c.show == ViewportAttributes::SL_No) {
      EXPECT_EQ(title, nullptr) << "a type that never shows a title builds none";
    } else {
      // With `SL_WhenMultiple` the node exists even while a single viewport keeps it hidden. Only
      // `SL_No` leaves it out altogether.
      ASSERT_NE(title, nullptr);
      EXPECT_EQ(title->isShown(), c.withOne);
      EXPECT_EQ(title->getTag(), 5);
    }
    // A title built before the second view is placed answers for the sheet as it is now:
    // the first viewport need not be regenerated.
    Owner<GViewportLabel> built(c.show == ViewportAttributes::SL_No ? nullptr
                                                                    : first->createViewportLabel());
    // `built` belongs to the test and not to the sheet's graphics, so it outlives the regeneration
    // this placing causes. Its answer for `SL_WhenMultiple` must turn from false to true without a
    // rebuild.
    Viewport* second = place(section, {2, 1, 0});
    if (built) {
      EXPECT_EQ(built->isShown(), c.withTwo);
    }
    if (auto* other = nodeOf<GViewportLabel>(second)) {
      EXPECT_EQ(other->isShown(), c.withTwo);
    }
    // Empties the sheet for the next case. A viewport left over would make the next "one viewport"
    // check run with two or more.
    inTransaction([&] {
      m_doc->deleteElementsAndChildren(Arr<ElementId>{first->id(), second->id()});
    });
  }
}

TEST_F(ViewportTest, TheTitleHangsBelowTheViewAndItsExtensionLineEndsAtTheRightEdge) {
  inTransaction([&] { m_type->setShowExtensionLine(true); });
  Viewport* viewport = place(m_plan, {1, 1, 0});
  // Dragging the title by 0.1 puts its origin at 1 + 0.1 = 1.1, while the view's right edge stays
  // at 1 + 0.4 = 1.4. An extension line of fixed length would miss that edge after the drag.
  inTransaction([&] {
    m_doc->registerElementForUserChange(viewport->id());
    double delta[3] = {0.1, 0, 0};
    viewport->movePick(delta, pickOf(viewport, 5), nullptr);
  });
  auto* title = nodeOf<GViewportLabel>(viewport);
  ASSERT_NE(title, nullptr);
  Vec3 origin = title->getTitleTrf().getOrigin();
  EXPECT_NEAR(origin.x, 1.1, 1e-12) << "the outline's corner moved by the title's offset";
  EXPECT_NEAR(origin.y, 1.0, 1e-12);
  DrawRecord record;
  GView gview;
  Drawer drawer(&gview, VT_Drafting, nullptr, Drawer::kAnyObjectType, &record);
  title->draw(drawer);
  ASSERT_EQ(record.getCurves().size(), 1u) << "no tag type: only the extension line";
  EXPECT_NEAR(record.getCurves()[0].m_end.x, 1.4, 1e-12) << "to the view's right edge";
  EXPECT_NEAR(record.getCurves()[0].m_end.y, 1.0, 1e-12);
  // The line is drawn inside one pushed transform, the title's frame, yet its recorded end is in
  // sheet coordinates.
  EXPECT_EQ(record.getCurves()[0].m_depth, 1);
  EXPECT_EQ(gview.getModelTrfDepth(), 0) << "every push popped";
}

TEST_F(ViewportTest, DragsMoveTheCropEdgesTheTitleOrTheWholeViewportScaledToTheSheet) {
  // The plan at 1:100 on a sheet at 1:1: a move on the sheet is a hundred times longer
  // in the view.
  inTransaction([&] {
    m_doc->registerElementForUserChange(m_plan->id());
    m_doc->registerElementForUserChange(m_sheet->id());
    m_plan->setViewScale(0.01);
    m_sheet->setViewScale(1.0);
  });
  Viewport* viewport = place(m_plan, {1, 1, 0});
  // Checked first because the expected moves depend on it: 0.01 on the sheet becomes 0.01 / 0.01 =
  // 1 in the view, and 0.02 becomes 2. These are the `by` values below.
  ASSERT_NEAR(viewport->getScaleFactor(), 0.01, 1e-12);
  Viewer* camera = m_plan->getViewer();
  // Both sides of an axis change by plus the move, so a clip offset behaves as a position along
  // the axis and not as a distance outwards. Tags 1 and 2 take only the x part of the drag, tags 3
  // and 4 only the y part.
  struct Case {
    int tag;
    int axis, side; // the clip offset that moves, or -1
    double by;
  } cases[] = {{1, 0, 0, 1}, {2, 0, 1, 1}, {3, 1, 0, 2}, {4, 1, 1, 2}};
  const double delta[3] = {0.01, 0.02, 0};
  for (const Case& c : cases) {
    // Read again for each case, since the moves of the earlier cases stay in the camera.
    double before[2][2];
    for (int a = 0; a < 2; ++a)
      for (int s = 0; s < 2; ++s) before[a][s] = camera->getClipOffset(a, s);
    Arr<Atom> atoms;
    // Given an array of atoms, `movePick` must leave the camera as it is, so this call needs no
    // transaction. The same call with null, below, performs the move.
    viewport->movePick(delta, pickOf(viewport, c.tag), &atoms);
    EXPECT_EQ(camera->getClipOffset(c.axis, c.side), before[c.axis][c.side]) << "asked only";
    inTransaction([&] {
      m_doc->registerElementForUserChange(viewport->id());
      viewport->movePick(delta, pickOf(viewport, c.tag), nullptr);
    });
    // Compares all four offsets, so a drag that also shifted a neighbouring edge would fail here.
    for (int a = 0; a < 2; ++a)
      for (int s = 0; s < 2; ++s)
        EXPECT_NEAR(camera->getClipOffset(a, s),
                    before[a][s] + (a == c.axis && s == c.side ? c.by : 0), 1e-9)
            << "tag " << c.tag << ", offset " << a << s;
  }
  // The title moves only the label offset; the whole viewport only the offset.
  double offset[3], label[3];
  inTransaction([&] {
    m_doc->registerElementForUserChange(viewport->id());
    viewport->movePick(delta, pickOf(viewport, 5), nullptr);
  });
  viewport->getOffset(offset);
  viewport->getLabelOffset(label);
  EXPECT_EQ((Vec3{offset[0], offset[1], offset[2]}), (Vec3{1, 1, 0}));
  EXPECT_EQ((Vec3{label[0], label[1], label[2]}), (Vec3{0.01, 0.02, 0}));
  inTransaction([&] {
    m_doc->registerElementForUserChange(viewport->id());
    viewport->movePick(delta, pickOf(viewport, -1), nullptr);
  });
  viewport->getOffset(offset);
  viewport->getLabelOffset(label);
  EXPECT_EQ((Vec3{offset[0], offset[1], offset[2]}), (Vec3{1.01, 1.02, 0}));
  EXPECT_EQ((Vec3{label[0], label[1], label[2]}), (Vec3{0.01, 0.02, 0}));
  // Undo takes the title's and the whole viewport's moves back.
  ElementId planId = m_plan->id(), sheetId = m_sheet->id(), typeId = m_type->id();
  // Ids are taken before the undo because they stay valid across it, while the pointers held so
  // far are not relied on afterwards.
  ElementId viewportId = viewport->id();
  // The two newest transactions are the title's move and the whole viewport's move. The crop drags
  // before them remain.
  m_doc->getUndoMgrForWrite()->undoTransactions(2);
  m_plan = static_cast<VTView*>(m_doc->getElement(planId));
  m_sheet = static_cast<VTView*>(m_doc->getElement(sheetId));
  m_type = static_cast<ViewportAttributes*>(m_doc->getElement(typeId));
  // Depends on the new `m_sheet`, so it follows that lookup. The fixture's members must all be
  // refreshed, because the next `inTransaction` registers elements through them.
  m_sheetDrawing = drawingOf(m_sheet);
  viewport = static_cast<Viewport*>(m_doc->getElement(viewportId));
  viewport->getOffset(offset);
  viewport->getLabelOffset(label);
  EXPECT_EQ((Vec3{offset[0], offset[1], offset[2]}), (Vec3{1, 1, 0}));
  EXPECT_EQ((Vec3{label[0], label[1], label[2]}), (Vec3{0, 0, 0}));

  // Another tag only tells the developer.
  m_allowedWarnings.push_back("DO SOMETHING WITH");
  // The fixture's destructor reports any warning that contains none of the allowed texts, so the
  // text is allowed before this move. The count below then makes sure the warning did come,
  // exactly once.
  inTransaction([&] { viewport->movePick(delta, pickOf(viewport, 9), nullptr); });
  EXPECT_EQ(warningsWith("pick.getLastTag(1) = 9"), 1);
}

TEST_F(ViewportTest, AWholeViewportSnapsItsCropEdgesToThoseOfTheOtherViewports) {
  VTView* section = addView(ViewType(kPlanType.asInt()));
  Viewport* moving = place(m_plan, {1, 1, 0});
  Viewport* other = place(section, {3, 2, 0});
  // With equal clip offsets, matching edges are exactly as far apart as the viewports: 3 - 1 = 2
  // in x and 2 - 1 = 1 in y. The section's viewer is registered here because `registerFixture`
  // does not cover it.
  inTransaction([&] {
    m_doc->registerElementForUserChange(m_plan->getViewerId());
    m_doc->registerElementForUserChange(section->getViewerId());
    m_plan->getViewer()->setClipOffset(0, 0, 0.4);
    section->getViewer()->setClipOffset(0, 0, 0.4);
  });
  MoveHelper* helper = moving->getMoveHelper();
  Owner<PickFilter> filter;
  ASSERT_TRUE(helper->doesCustomSnapping(nullptr, &filter));
  ASSERT_TRUE(filter);
  EXPECT_TRUE(filter->allowElement(other));
  EXPECT_FALSE(filter->allowElement(moving)) << "not itself";
  EXPECT_FALSE(filter->allowElement(m_plan));

  OwnerArr<Pick> candidates;
  candidates.append(new Pick(other->id()));
  Pick whole(moving->id());
  const double moveVec[3] = {1.98, 0.5, 0}, reference[3] = {1, 1, 0};
  double out[3];
  // The move of 1.98 leaves the right edges 0.02 apart, within the reach of 0.05, so x becomes
  // 2.0. In y the move of 0.5 still leaves 0.5 to go, so it is passed through unchanged.
  helper->getCustomSnappedMoveVec(&whole, moveVec, 0.05, candidates, false, reference, out);
  EXPECT_NEAR(out[0], 2.0, 1e-9) << "the right edges meet";
  EXPECT_NEAR(out[1], 0.5, 1e-9);
  // A dragged top edge snaps only along y, to the other's top edge.
  Pick top(Arr<int>{moving->id().asInt(), 3});
  // The x part stays 1.98 although it lies within reach, because a top edge has no say along x.
  // The top edges start 1 apart and are still 0.5 apart after the move, so y does not snap either.
  helper->getCustomSnappedMoveVec(&top, moveVec, 0.05, candidates, false, reference, out);
  EXPECT_NEAR(out[0], 1.98, 1e-9);
  EXPECT_NEAR(out[1], 0.5, 1e-9) << "1 apart: out of reach";
}

TEST_F(ViewportTest, ViewportsAreNeverCopied) {
  Viewport* viewport = place(m_plan, {1, 1, 0});
  const PasteHelper* helper = static_cast<const Viewport*>(viewport)->getPasteHelper();
  ASSERT_NE(helper, nullptr);
  // Starts from a different message id, so the check for 10942 shows that `canCopy` replaced it.
  int message = 10898;
  EXPECT_FALSE(helper->canCopy(qel::Set<ElementId>{viewport->id()}, &message));
  EXPECT_EQ(message, 10942);
  EXPECT_EQ(AString::loadString(message).astr(),
            "Multiple instances of the same view in sheets not supported.");
}

TEST_F(ViewportTest, ClippingTurnsTheFourCropSidesOfTheCameraOnAndOff) {
  Viewport* viewport = place(m_plan, {0, 0, 0});
  EXPECT_FALSE(viewport->getClipping());
  EXPECT_EQ(viewport->getDetailNumber().astr(), "");
  Viewer* camera = m_plan->getViewer();
  // On comes before off because a new viewport is not clipped, so each pass makes a real change.
  // The parameter belongs to the viewport, but the effect is read from the plan's camera.
  for (int on : {1, 0}) {
    inTransaction([&] { EXPECT_EQ(viewport->setParamInt(ElementId(-1005200), on), ErrSuccess); });
    // Preset to a value that is neither on nor off, so a parameter that is not served cannot pass
    // for one.
    int value = -1;
    viewport->getParamInt(ElementId(-1005200), &value);
    EXPECT_EQ(value, on);
    for (int a = 0; a < 2; ++a)
      for (int s = 0; s < 2; ++s) EXPECT_EQ(camera->getClipActive(a, s), on == 1) << a << s;
  }
}

TEST_F(ViewportTest, TheViewportAndItsTypeServeTheirParameters) {
  // Fills the table that the lookups below search, so it has to run first.
  initMasterParamTable();
  ParamTable* master = getMasterParamTable();
  const struct {
    int id;
    const char* caption;
    bool readOnly;
  } defs[] = {{-1005201, "Detail number", false}, {-1005203, "View Name", true},
              {-1005204, "View Scale", true},     {-1005250, "Title", false},
              {-1005251, "Show Title", false},    {-1005252, "Show extension line", false},
              {-1005253, "Show Box", false}};
  for (const auto& d : defs) {
    const ParamDef* def = master->findParamDef(ElementId(d.id), nullptr);
    ASSERT_NE(def, nullptr) << d.id;
    EXPECT_EQ(def->getCaption().astr(), d.caption) << d.id;
    EXPECT_EQ(def->isReadOnly(), d.readOnly) << d.id;
  }
  // "Show Title": 2, 1, 0 in this order; "No" disables the tag and the extension line.
  auto* showTitle =
      dynamic_cast<ParamDefCombo*>(master->findParamDef(ElementId(-1005251), nullptr));
  ASSERT_NE(showTitle, nullptr);
  ComboChoiceList list;
  showTitle->getChoiceList(m_doc, nullptr, &list);
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list.getItem(0).getString().astr(), "When multiple viewports");
  EXPECT_EQ(list.getItem(2).getValue(), 0);
  Arr<ElementId> disabled;
  // The 0 is the value of "No", the last item, and not a position in the list.
  list.getDisabledParamIds(0, &disabled);
  EXPECT_EQ(disabled, (Arr<ElementId>{ElementId(-1005250), ElementId(-1005252)}));

  Arr<ElementId> ids;
  m_type->listParams(&ids);
  EXPECT_EQ(ids, (Arr<ElementId>{ElementId(-1005250), ElementId(-1005251), ElementId(-1005252)}));
  int box = -1;
  EXPECT_EQ(m_type->getParamInt(ElementId(-1005253), &box), ErrSuccess)
      << "served though not listed";
  EXPECT_EQ(box, 1);
  inTransaction([&] { m_type->setParamInt(ElementId(-1005251), 2); });
  EXPECT_EQ(m_type->getShowLabel(), ViewportAttributes::SL_WhenMultiple);
  AString family;
  EXPECT_EQ(m_type->getFamilyName(&family).astr(), "Viewport");

  // The viewport's text parameters; the scale only for a view with a scale of its own.
  Viewport* viewport = place(m_plan, {0, 0, 0});
  inTransaction([&] {
    m_doc->registerElementForUserChange(m_plan->id());
    m_plan->setName(AString("Level 1"));
    m_plan->setViewScale(0.01);
    viewport->setParamAString(ElementId(-1005201), AString("A3"));
  });
  AString text;
  viewport->getParamAString(ElementId(-1005201), &text);
  EXPECT_EQ(text.astr(), "A3");
  viewport->getParamAString(ElementId(-1005203), &text);
  EXPECT_EQ(text.astr(), "Level 1");
  AString scale;
  // The expected text comes from the formatter itself, so the test checks which scale the viewport
  // passes on and not how a scale is spelled.
  getStringForScale(UT_Metric, 0.01, false, &scale);
  viewport->getParamAString(ElementId(-1005204), &text);
  EXPECT_EQ(text, scale);
  VTView* threeD = addView(VT_ThreeD);
  // A 3D view answers the scale parameter with a single blank, not with an empty text.
  Viewport* placed3d = place(threeD, {0, 0, 0});
  placed3d->getParamAString(ElementId(-1005204), &text);
  EXPECT_EQ(text.astr(), " ");
}

TEST_F(ViewportTest, TheCommandsToggleClippingAndActivateTheViewportInTheSheetsWindow) {
  // Installs itself as the canvas link for the length of the test and puts the previous link back
  // when destroyed. The viewport's commands reach the fake window through it.
  FakeLink link;
  Viewport* viewport = place(m_plan, {0, 0, 0});
  FakeCanvas* window = link.add(m_sheetDrawing->id(), m_sheet->id());
  window->doc = m_doc;
  // The fake link casts this pointer back to `FakeCanvas` to find the document, so it must point
  // to one of the link's own canvases.
  CanvasInterface* canvas = reinterpret_cast<CanvasInterface*>(window);
  ActionUI ui;
  // The command is recognised, hence true, even while it is disabled for lack of an active window.
  // Setting `m_active` is enough to enable it on the next update.
  EXPECT_TRUE(viewport->onUpdateCommand(canvas, false, nullptr, 33142, &ui));
  EXPECT_FALSE(ui.isEnabled()) << "no active window";
  link.m_active = window;
  inTransaction(
      [&] { EXPECT_TRUE(viewport->onCommand(canvas, nullptr, 33142, nullptr, nullptr)); });
  EXPECT_TRUE(viewport->getClipping());
  viewport->onUpdateCommand(canvas, false, nullptr, 33142, &ui);
  EXPECT_TRUE(ui.isEnabled());
  EXPECT_TRUE(ui.isChecked());

  EXPECT_TRUE(viewport->onCommand(canvas, nullptr, 33181, nullptr, nullptr));
  // A fake canvas starts with active viewport 0, so 1 shows that the command went through the
  // link.
  EXPECT_EQ(window->activeViewport, 1);
  EXPECT_FALSE(viewport->onCommand(canvas, nullptr, 33000, nullptr, nullptr));
  EXPECT_EQ(viewport->onContextMenu(), 251);

  // The commands act in the window's document, which a window must have.
  window->doc = nullptr;
  // Turns a crash report into an exception while it is in scope. It is created only now, so the
  // calls above run without it.
  ScopedThrowingCrashHandler crash;
  EXPECT_THROW(viewport->onCommand(canvas, nullptr, 33181, nullptr, nullptr), DbgCrashException);
}

TEST_F(ViewportTest, TheExportOfASheetsViewportIsCheckedCallByCall) {
  inTransaction([&] { m_type->setShowExtensionLine(true); });
  Viewport* viewport = place(m_plan, {1, 1, 0});
  ExportRecord record;
  GView gview;
  Exporter exporter(&gview, &m_doc->getStyleSettings(), VT_Drafting, true, &record);
  viewport->exportGRep(nullptr, exporter);
  ASSERT_EQ(record.getViewports().size(), 1u);
  const ExportedViewport& out = record.getViewports()[0];
  double target[3];
  m_plan->getViewer()->getTargetPos(target);
  // The centre on the sheet is the placed corner plus half the outline: 1 + 0.4 / 2 = 1.2 and 1 +
  // 0.3 / 2 = 1.15. The centre in the view, below, is the same point without the offset.
  EXPECT_NEAR(out.m_sheetCentre.x, 1.2, 1e-12);
  EXPECT_NEAR(out.m_sheetCentre.y, 1.15, 1e-12);
  EXPECT_EQ(out.m_sheetCentre.z, 0.0);
  EXPECT_NEAR(out.m_height, 0.3, 1e-12);
  EXPECT_NEAR(out.m_width, 0.4, 1e-12);
  EXPECT_NEAR(out.m_viewCentre.x, 0.2, 1e-12);
  EXPECT_NEAR(out.m_viewCentre.y, 0.15, 1e-12);
  EXPECT_EQ(out.m_target, (Vec3{target[0], target[1], target[2]}));
  // The height on paper divided by the plan's scale gives the model height, 0.3 / 0.05 = 6, which
  // is the height of the fixture's line.
  EXPECT_NEAR(out.m_modelHeight, 0.3 / 0.05, 1e-9);
  EXPECT_EQ(out.m_viewId, m_plan->id());
  // Then the title: its extension line, as a title, in the title's frame.
  ASSERT_EQ(record.getCurves().size(), 1u);
  EXPECT_EQ(record.getCurves()[0].m_exportKind, 2);
  EXPECT_EQ(record.getCurves()[0].m_depth, 1);
  EXPECT_NEAR(record.getCurves()[0].m_end.x, 1.4, 1e-12);
  EXPECT_EQ(record.getPushCount(), record.getPopCount());

  // While the sheet's own export runs, the titles are left out.
  ExportRecord quiet;
  Exporter second(&gview, &m_doc->getStyleSettings(), VT_Drafting, true, &quiet);
  // The switch is static and therefore shared by all viewports and later tests, so the returned
  // old value is put back right after the export.
  bool was = Viewport::setSuppressLabelExport(true);
  viewport->exportGRep(nullptr, second);
  Viewport::setSuppressLabelExport(was);
  EXPECT_EQ(quiet.getViewports().size(), 1u);
  EXPECT_TRUE(quiet.getCurves().empty());

  // A viewport of a drawing that is not a sheet exports nothing.
  ExportRecord none;
  Exporter third(&gview, &m_doc->getStyleSettings(), 1, true, &none);
  drawingOf(m_plan)->getBaseViewport()->exportGRep(nullptr, third);
  EXPECT_TRUE(none.getViewports().empty());
  EXPECT_TRUE(none.getCurves().empty());
}

TEST_F(ViewportTest, AViewShowingEveryViewportDrawsBaseViewportsWithoutTitles) {
  // Every viewport is a candidate in a view of kind 7, base viewports too: those of views
  // that are not sheets have no title, and none shows the viewport of the view itself.
  place(m_plan, {1, 1, 0});
  VTView* all = addView(VT_FamilyTypes);
  // `getGRep` is asked next for graphics that cleaning the view has to produce first.
  all->cleanDBView();
  Viewport* planBase = drawingOf(m_plan)->getBaseViewport();
  GRep* rep = all->getGRep(planBase->id(), false);
  ASSERT_NE(rep, nullptr);
  for (int i = 0; i < rep->getNodeCount(); ++i)
    EXPECT_EQ(dynamic_cast<GViewportLabel*>(rep->getNode(i)), nullptr);
  EXPECT_FALSE(all->isElementVisible(drawingOf(all)->getBaseViewport()->id()));
}

TEST_F(ViewportTest, AViewportWhoseTypeIsNoViewportTypeIsBrokenData) {
  Viewport* viewport = place(m_plan, {1, 1, 0});
  // Opened by hand because this transaction has to be aborted. Closing it with `end` would
  // regenerate the viewport with a plan as its type.
  begin();
  registerFixture();
  m_doc->registerElementForUserChange(viewport->id());
  viewport->changeSymbolId(m_plan->id());
  {
    ScopedThrowingCrashHandler crash;
    bool visible = false;
    // The `Owner` frees the graphics should the call return instead of throwing.
    EXPECT_THROW(Owner<GRep>(viewport->generateGRep(m_sheet, &visible, nullptr)),
                 DbgCrashException);
  }
  // Read before the abort, after which the viewport is looked up by id and not through the old
  // pointer.
  const ElementId id = viewport->id(), type = m_type->id();
  m_doc->endOrAbortUndoTransaction(EoaType::kAbort, 33041);
  auto* kept = dynamic_cast<Viewport*>(m_doc->getElement(id));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->getSymbolId(), type) << "the aborted change is gone";
}

TEST_F(ViewportTest, TypesViewportsAndTheirSheetGraphicsStoreAndReadBack) {
  Viewport* viewport = place(m_plan, {1, 1, 0});
  m_sheet->cleanDBView();
  // Makes sure the title's graphics exist before the document is stored. The copy is then read
  // without cleaning its sheet, so what is found there came from the archive.
  ASSERT_NE(nodeOf<GViewportLabel>(viewport), nullptr);
  Owner<ADocument> back = AArchive::loadAs<ADocument>(AArchive::store(*m_doc));
  ASSERT_TRUE(back);
  auto* type = dynamic_cast<ViewportAttributes*>(back->getElement(m_type->id()));
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->getShowLabel(), ViewportAttributes::SL_Yes);
  EXPECT_TRUE(type->getShowBox());
  EXPECT_FALSE(type->getShowExtensionLine());
  auto* sheet = dynamic_cast<DBView*>(back->getElement(m_sheet->id()));
  ASSERT_NE(sheet, nullptr);
  GRep* rep = sheet->getGRep(viewport->id(), false);
  ASSERT_NE(rep, nullptr) << "the sheet kept its viewport's graphics";
  ASSERT_EQ(rep->getNodeCount(), 2);
  // The order of the nodes is part of the check: the title comes first, then the box.
  auto* title = dynamic_cast<GViewportLabel*>(rep->getNode(0));
  auto* box = dynamic_cast<GViewportBox*>(rep->getNode(1));
  ASSERT_NE(title, nullptr);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(title->getTag(), 5);
  EXPECT_EQ(title->getStyleId(), ElementId(-2000515)) << "drawn and exported as a view title";
  EXPECT_EQ(title->getFlags() & 0x400u, 0x400u);
  // The box must lead to the viewport in `back`, not to the one in `m_doc` it was stored from. Ids
  // are the same in both documents, but the elements are different objects.
  EXPECT_EQ(box->getViewport(), back->getElement(viewport->id())) << "found in the document read";
}

} // namespace
