// A view's hidden-line graphics: made once per clean state by the geometry library from
// copies of the drawn graphics, with the symbol graphics its instances refer to.

#include "ViewTestKit.h"

#include "kelgar/PlanarFace.h"
#include "kelgar/VHLR.h"
#include "views/InstanceInfo.h"
#include "views/VHLRStuff.h"
#include "vospin/GInstance.h"
#include "vospin/ViewDisplayMgr.h"

#include <string>

namespace {

// The default camera's view looks along +y: a smaller y is nearer, x and z show.
class ViewHiddenLineTest : public ViewFixture {
protected:
  // A square face in the plane y = 0 over x and z in [0, 4].
  VTElem* addWall() {
    VTElem* e = addElem({0, 0, 0}, {0, 0, 0});
    begin();
    GRep* rep = m_doc->getGRep(e->id());
    rep->removeNode(0);
    rep->addNode(Owner<GNode>(
        new PlanarFace(Arr<GPoint>{Vec3{0, 0, 0}, Vec3{4, 0, 0}, Vec3{4, 0, 4}, Vec3{0, 0, 4}})));
    rep->setBBox(BBoxComputer());
    m_doc->changeAppearance(Arr<ElementId>{e->id()});
    end();
    return e;
  }
  // An element whose graphics place the graphics of `symbol` at `at`.
  VTElem* addInstance(ElementId symbol, const Vec3& at) {
    VTElem* e = addElem({0, 0, 0}, {0, 0, 0});
    begin();
    GRep* rep = m_doc->getGRep(e->id());
    rep->removeNode(0);
    Owner<InstInfoBase> info(new InstanceInfo(m_doc));
    info->setSymbolRef(symbol.asInt());
    info->setTrf(Trf({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, at));
    rep->addNode(Owner<GNode>(new GInstance(std::move(info))));
    rep->setBBox(BBoxComputer());
    m_doc->changeAppearance(Arr<ElementId>{e->id()});
    end();
    return e;
  }
  const GRep* hiddenLineGraphics(VTView* view, ElementId id) {
    const ViewElemRec* rec = view->getVHLRStuff()->getElemRecs().find(ViewElemRec(id));
    return rec ? rec->getSpecGRep() : nullptr;
  }
  static std::string ends(const GRep* rep) {
    std::string out;
    for (int i = 0; rep && i < rep->getNodeCount(); ++i)
      if (auto* line = dynamic_cast<const GLine*>(rep->getNode(i)))
        out += (out.empty() ? "" : " ") + std::to_string(int(line->getStart().x)) + ".." +
               std::to_string(int(line->getEnd().x));
    return out;
  }
};

TEST_F(ViewHiddenLineTest, LinesBehindAFaceLoseTheirHiddenPartsOncePerCleanState) {
  VTElem* wall = addWall();
  VTElem* behind = addElem({-2, 5, 2}, {2, 5, 2});
  VTElem* before = addElem({1, -1, 1}, {3, -1, 1});
  VTView* view = addView();

  int calls = applyVHLRCallCount();
  Arr<GRep*> drawn;
  view->getGRepsToDraw(&drawn, nullptr, nullptr, true);
  EXPECT_EQ(applyVHLRCallCount(), calls + 1);
  EXPECT_EQ(ends(hiddenLineGraphics(view, behind->id())), "-2..0")
      << "the part behind the wall goes";
  EXPECT_EQ(ends(hiddenLineGraphics(view, before->id())), "1..3");
  EXPECT_EQ(ends(m_doc->getGRep(behind->id())), "-2..2")
      << "the element's own graphics are untouched";
  EXPECT_NE(hiddenLineGraphics(view, wall->id()), nullptr);

  view->getGRepsToDraw(&drawn, nullptr, nullptr, true);
  EXPECT_EQ(applyVHLRCallCount(), calls + 1) << "drawn again without a change: not processed again";

  // Moving the line in front of the wall: the view becomes unclean, the state is dropped
  // and the next hidden-line drawing rebuilds it.
  begin();
  static_cast<GLine*>(m_doc->getGRep(behind->id())->getNode(0))->setEnds({-2, -5, 2}, {2, -5, 2});
  m_doc->changeAppearance(Arr<ElementId>{behind->id()});
  end();
  view->cleanDBView();
  EXPECT_FALSE(view->getVHLRStuff()->isValid());
  view->getGRepsToDraw(&drawn, nullptr, nullptr, true);
  EXPECT_EQ(applyVHLRCallCount(), calls + 2);
  EXPECT_EQ(ends(hiddenLineGraphics(view, behind->id())), "-2..2");
}

TEST_F(ViewHiddenLineTest, InstancesFindTheirSymbolAmongTheHiddenLineStatesSymbols) {
  // The symbol: a line and a face in the plane y = 0 over x and z in [0, 4].
  VTElem* symbol = addElem({0, 0, 0}, {1, 0, 0});
  begin();
  GRep* own = m_doc->getGRep(symbol->id());
  own->addNode(Owner<GNode>(
      new PlanarFace(Arr<GPoint>{Vec3{0, 0, 0}, Vec3{4, 0, 0}, Vec3{4, 0, 4}, Vec3{0, 0, 4}})));
  own->setBBox(BBoxComputer());
  end();
  VTElem* first = addInstance(symbol->id(), {10, 0, 0});
  VTElem* second = addInstance(symbol->id(), {20, 0, 0});
  VTView* view = addView();
  Arr<GRep*> drawn;
  view->getGRepsToDraw(&drawn, nullptr, nullptr, true);
  const VHLRStuff* state = view->getVHLRStuff();
  ASSERT_NE(state->getSymbolGRep(0), nullptr);
  EXPECT_NE(state->getSymbolGRep(0), m_doc->getGRep(symbol->id())) << "a copy, owned by the state";
  EXPECT_EQ(state->getSymbolId(0), symbol->id());
  for (VTElem* e : {first, second}) {
    const GRep* copy = hiddenLineGraphics(view, e->id());
    ASSERT_NE(copy, nullptr);
    auto* instance = dynamic_cast<const GInstance*>(copy->getNode(0));
    ASSERT_NE(instance, nullptr);
    auto* info = dynamic_cast<const InstanceInfoVHLR*>(instance->getInfo());
    ASSERT_NE(info, nullptr) << "the instance now refers to the state";
    EXPECT_EQ(info->getSymbolRef(), 0) << "one copy for both placings";
    EXPECT_EQ(info->getSymbolGRep(nullptr), state->getSymbolGRep(0));
  }
  Outline box;
  hiddenLineGraphics(view, second->id())->addToBox(box);
  EXPECT_EQ(box.getMin(), (Vec3{20, 0, 0})) << "placed by its own transform";
  EXPECT_EQ(box.getMax(), (Vec3{24, 0, 4}));

  // Outside the state's symbols there is nothing, and no name.
  AString symbolName, name;
  symbol->getName(&symbolName);
  InstanceInfoVHLR info(ControlledConstDocAccess(m_doc), view->id());
  for (int index : {-1, 1, 7}) {
    info.setSymbolRef(index);
    EXPECT_EQ(info.getSymbolGRep(view), nullptr) << index;
    info.getSymbolName(&name);
    EXPECT_TRUE(name.isEmpty()) << index;
  }
  info.setSymbolRef(0);
  info.getSymbolName(&name);
  EXPECT_EQ(name, symbolName);
  InstanceInfoVHLR elsewhere(ControlledConstDocAccess(m_doc), symbol->id());
  elsewhere.setSymbolRef(0);
  EXPECT_EQ(elsewhere.getSymbolGRep(nullptr), nullptr) << "an id that is not a view";

  // The hidden-point test looks into the symbol through the instance's transform.
  begin();
  m_doc->registerElementForUserChange(view->id());
  view->getViewDisplayMgrForWrite()->setPolygonMode(PolygonMode::kFill);
  end();
  double hiddenByFirst[3] = {12, 3, 2}, beside[3] = {6, 3, 2};
  EXPECT_TRUE(view->isPointHidden(hiddenByFirst));
  EXPECT_FALSE(view->isPointHidden(beside));
}

} // namespace
