// Drawing and exporting graphics trees headless: what shows, where it lands, and the
// transforms pushed on the way.

#include "vospin/Drawer.h"
#include "tarnel/Trf.h"
#include "vospin/Exporter.h"
#include "vospin/GCurve.h"
#include "vospin/GFilter.h"
#include "vospin/GRep.h"
#include "vospin/GView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

Trf translation(const Vec3& by) { return Trf({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, by); }

// A group that draws and exports its nodes in its own frame, as placed content does.
class Placed : public GGroup {
public:
  explicit Placed(const Trf& trf) : m_trf(trf) {}
  // The push and the pop must enclose the nodes exactly; a missing pop would shift everything
  // drawn afterwards. Nested groups add up, as each pushes onto what is already there.
  void internalDraw(const Drawer& drawer) const override {
    GView::pushModelTrf(drawer.getView(), m_trf, 0);
    GGroup::internalDraw(drawer);
    GView::popModelTrf(drawer.getView());
  }
  void exportTo(const Exporter& exporter) const override {
    // The exporter is const and shared with the sibling nodes, so the new kind is set on a copy.
    // The copy still writes to the same record, and the pop has to go through the copy that
    // pushed.
    Exporter copy(exporter);
    copy.setExportKind(2);
    exportPushTransform(copy, m_trf);
    GGroup::exportTo(copy);
    exportPopTransform(copy);
  }

private:
  Trf m_trf;
};

// Makes an empty tree for one element. In these tests object type 3 is model and 2 is annotation,
// which the drawer's own object type selects by; 1 there lets both through.
Owner<GRep> rep(ElementId id, int32_t objectType) {
  Owner<GRep> g(new GRep);
  g->setElementId(id);
  g->setObjectType(objectType);
  return g;
}

// Element 1 (model): a line, a filter for plan views (type 1) with a line, and placed content
// two deep with an arc. Element 2 (annotation): one tagged line.
struct Scene {
  // Each node is filled through its raw pointer before or after an Owner takes it, and stays valid
  // because the tree keeps the same object.
  Scene() {
    model = rep(ElementId(1), 3);
    model->addNode(Owner<GNode>(new GLine({0, 0, 0}, {1, 0, 0})));
    auto* filter = new GFilter;
    filter->setViewTypes(Arr<int32_t>{1});
    filter->addNode(Owner<GNode>(new GLine({0, 5, 0}, {1, 5, 0})));
    model->addNode(Owner<GNode>(filter));
    auto* outer = new Placed(translation({10, 0, 0}));
    auto* inner = new Placed(translation({0, 20, 0}));
    // A half circle of radius 1 about the origin, from (1, 0) to (-1, 0). The two placements move
    // it by (10, 20), so it is drawn from (11, 20) to (9, 20).
    inner->addNode(Owner<GNode>(new GArc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 0, M_PI)));
    outer->addNode(Owner<GNode>(inner));
    model->addNode(Owner<GNode>(outer));
    note = rep(ElementId(2), 2);
    auto* line = new GLine({0, 0, 3}, {0, 1, 3});
    line->setTag(7);
    note->addNode(Owner<GNode>(line));
  }
  Owner<GRep> model, note;
};

TEST(DrawerTest, DrawsWhatShowsInTheViewUnderThePushedTransforms) {
  Scene scene;
  struct Case {
    const char* name;
    int32_t viewType, objectType;
    int modelCurves, noteCurves;
  } cases[] = {
      {"plan view, all graphics", 1, 1, 3, 1},
      {"section view: the plan-only line is left out", 3, 1, 2, 1},
      {"annotation only", 1, 2, 0, 1},
      {"model only", 1, 3, 3, 0},
  };
  for (const Case& c : cases) {
    // A new view and record for each case, so that curves and push counts do not add up across
    // cases.
    GView view;
    DrawRecord record;
    Drawer drawer(&view, c.viewType, nullptr, c.objectType, &record);
    scene.model->draw(drawer);
    scene.note->draw(drawer);
    EXPECT_EQ(static_cast<int>(record.curvesOf(ElementId(1)).size()), c.modelCurves) << c.name;
    EXPECT_EQ(static_cast<int>(record.curvesOf(ElementId(2)).size()), c.noteCurves) << c.name;
    EXPECT_EQ(view.getModelTrfDepth(), 0) << c.name;
    EXPECT_EQ(view.getModelTrfPushCount(), view.getModelTrfPopCount()) << c.name;
  }
  GView view;
  DrawRecord record;
  scene.model->draw(Drawer(&view, 1, nullptr, 1, &record));
  scene.note->draw(Drawer(&view, 1, nullptr, 1, &record));
  // Both trees went into one record: line, filtered line and arc from the model, then the note,
  // which makes the arc number 2 and the note number 3.
  ASSERT_EQ(record.getCurves().size(), 4u);
  const DrawnCurve& arc = record.getCurves()[2];
  EXPECT_TRUE(arc.m_arc);
  EXPECT_EQ(arc.m_depth, 2);
  EXPECT_NEAR(arc.m_start.x, 11, 1e-12) << "both pushed transforms apply";
  EXPECT_NEAR(arc.m_start.y, 20, 1e-12);
  EXPECT_NEAR(arc.m_end.x, 9, 1e-12);
  EXPECT_EQ(record.getCurves()[0].m_depth, 0);
  EXPECT_EQ(record.getCurves()[3].m_tag, 7);
  // One push for each of the two placed groups; the filter and the plain lines push none.
  EXPECT_EQ(view.getModelTrfPushCount(), 2);
  EXPECT_EQ(view.getModelTrfPopCount(), 2);
}

TEST(DrawerTest, ExportsUnderTheExportersSettingsAndPushedTransforms) {
  Scene scene;
  GView view;
  ExportRecord record;
  // View type 3 leaves out the filtered line, so the arc moves up to index 1 and the note to index
  // 2.
  Exporter exporter(&view, nullptr, 3, true, &record);
  exporter.setCurrentCategory(ElementId(-2000011));
  scene.model->exportTo(exporter);
  Exporter copy(&view, nullptr, 1, false);
  // Takes over the settings of the other exporter, including its record, in place of those given
  // to the constructor. The category set next belongs to the copy alone.
  copy.assign(exporter);
  copy.setCurrentCategory(ElementId(-2000300));
  scene.note->exportTo(copy);
  ASSERT_EQ(record.getCurves().size(), 3u) << "the section view leaves the plan-only line out";
  const ExportedCurve& arc = record.getCurves()[1];
  EXPECT_TRUE(arc.m_arc);
  EXPECT_EQ(arc.m_exportKind, 2);
  EXPECT_EQ(arc.m_depth, 2);
  EXPECT_NEAR(arc.m_start.x, 11, 1e-12);
  EXPECT_NEAR(arc.m_start.y, 20, 1e-12);
  // Still 0, because the placed groups set kind 2 on their own copies.
  EXPECT_EQ(record.getCurves()[0].m_exportKind, 0);
  EXPECT_EQ(record.getCurves()[0].m_category, ElementId(-2000011));
  EXPECT_EQ(record.getCurves()[2].m_category, ElementId(-2000300))
      << "the assigned copy writes to the same record";
  EXPECT_EQ(record.getDepth(), 0);
  EXPECT_EQ(record.getPushCount(), 2);
  EXPECT_EQ(record.getPopCount(), 2);
  // Without a record nothing is kept and pushing and popping are harmless.
  Exporter silent(&view, nullptr, 1, false);
  // The model contains placed groups, so this runs the push and pop helpers without a record as
  // well.
  scene.model->exportTo(silent);
  EXPECT_EQ(silent.getRecord(), nullptr);
}

} // namespace
