// A view's graphics walked through the headless drawer and exporter: what the view hands
// out to draw is what is drawn, by object type, with the transforms of placed content
// pushed and popped in balance.

#include "ViewTestKit.h"

#include "tarnel/Trf.h"
#include "vospin/Drawer.h"
#include "vospin/Exporter.h"
#include "vospin/GFilter.h"
#include "vospin/GView.h"

namespace {

// Content drawn and exported in its own frame, as a sheet's titles are.
class Placed : public GGroup {
public:
  explicit Placed(const Vec3& at) : m_trf({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, at) {}
  void internalDraw(const Drawer& drawer) const override {
    GView::pushModelTrf(drawer.getView(), m_trf, 0);
    GGroup::internalDraw(drawer);
    GView::popModelTrf(drawer.getView());
  }
  void exportTo(const Exporter& exporter) const override {
    exportPushTransform(exporter, m_trf);
    GGroup::exportTo(exporter);
    exportPopTransform(exporter);
  }

private:
  Trf m_trf;
};

class ViewDrawTest : public ViewFixture {
protected:
  // kept: a line, plus a line placed at (0, 0, 9) and a line shown only in views of type 1;
  // note: an annotation line; hidden: in a category new views hide; invisible: answers that
  // it cannot be shown.
  ViewDrawTest() {
    kept = addElem({0, 0, 0}, {1, 0, 0});
    kept->m_category = ElementId(-2000011);
    begin();
    GRep* rep = m_doc->getGRep(kept->id());
    auto* placed = new Placed({0, 0, 9});
    placed->addNode(Owner<GNode>(new GLine({0, 0, 0}, {0, 2, 0})));
    rep->addNode(Owner<GNode>(placed));
    auto* filter = new GFilter;
    filter->setViewTypes(Arr<int32_t>{1});
    filter->addNode(Owner<GNode>(new GLine({5, 5, 5}, {6, 6, 6})));
    rep->addNode(Owner<GNode>(filter));
    end();
    note = addElem({0, 3, 0}, {1, 3, 0}, OT_Annotation);
    note->m_category = ElementId(-2000300);
    hidden = addElem({0, 4, 0}, {1, 4, 0});
    hidden->m_category = ElementId(-2000500); // "Cameras", hidden in new views
    invisible = addElem({0, 5, 0}, {1, 5, 0}, GElement::kModelObjectType, Gen::Invisible);
    m_view = addView();
    m_gview.setModelToProjTrf(m_view->getModelToProjTrf());
  }
  Arr<GRep*> toDraw() {
    Arr<GRep*> reps;
    m_view->getGRepsToDraw(&reps, nullptr, nullptr, false);
    return reps;
  }

  VTElem* kept = nullptr;
  VTElem* note = nullptr;
  VTElem* hidden = nullptr;
  VTElem* invisible = nullptr;
  VTView* m_view = nullptr;
  GView m_gview;
};

TEST_F(ViewDrawTest, TheViewsGraphicsDrawTheirPrimitivesByObjectType) {
  struct Case {
    const char* name;
    int32_t objectType;
    std::vector<ElementId> drawn; // one entry per curve, in drawing order
  } cases[] = {
      {"all graphics", Drawer::kAnyObjectType, {kept->id(), kept->id(), note->id()}},
      {"the model pass", OT_Model, {kept->id(), kept->id()}},
      {"the annotation pass", OT_Annotation, {note->id()}},
  };
  for (const Case& c : cases) {
    DrawRecord record;
    Drawer drawer(&m_gview, m_view->getViewType(), nullptr, c.objectType, &record);
    for (GRep* rep : toDraw()) rep->draw(drawer);
    std::vector<ElementId> drawn;
    for (const DrawnCurve& curve : record.getCurves()) drawn.push_back(curve.m_element);
    EXPECT_EQ(drawn, c.drawn) << c.name << ": hidden, invisible and plan-only graphics never draw";
    EXPECT_EQ(m_gview.getModelTrfDepth(), 0) << c.name;
    EXPECT_EQ(m_gview.getModelTrfPushCount(), m_gview.getModelTrfPopCount()) << c.name;
  }
  DrawRecord record;
  Drawer drawer(&m_gview, m_view->getViewType(), nullptr, OT_Model, &record);
  for (GRep* rep : toDraw()) rep->draw(drawer);
  ASSERT_EQ(record.getCurves().size(), 2u);
  EXPECT_EQ(record.getCurves()[0].m_end, (Vec3{1, 0, 0}));
  EXPECT_EQ(record.getCurves()[0].m_depth, 0);
  EXPECT_EQ(record.getCurves()[1].m_start, (Vec3{0, 0, 9})) << "drawn under the pushed transform";
  EXPECT_EQ(record.getCurves()[1].m_end, (Vec3{0, 2, 9}));
  EXPECT_EQ(record.getCurves()[1].m_depth, 1);
}

TEST_F(ViewDrawTest, TheViewsGraphicsExportUnderTheirElementsCategories) {
  ExportRecord record;
  Exporter exporter(&m_gview, &m_doc->getStyleSettings(), m_view->getViewType(), true, &record);
  std::vector<ElementId> categories;
  for (GRep* rep : toDraw()) {
    Element* element = m_doc->getElement(rep->getElementId());
    ASSERT_NE(element, nullptr);
    exporter.setCurrentCategory(element->getCategoryId());
    element->exportGRep(rep, exporter);
  }
  for (const ExportedCurve& curve : record.getCurves()) categories.push_back(curve.m_category);
  EXPECT_EQ(categories,
            (std::vector<ElementId>{kept->m_category, kept->m_category, note->m_category}));
  ASSERT_EQ(record.getCurves().size(), 3u);
  EXPECT_EQ(record.getCurves()[1].m_start, (Vec3{0, 0, 9}));
  EXPECT_EQ(record.getDepth(), 0);
  EXPECT_EQ(record.getPushCount(), 1);
  EXPECT_EQ(record.getPopCount(), 1);
}

} // namespace
