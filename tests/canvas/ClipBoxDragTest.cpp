// The section box of a 3D view in a real document shown in a canvas, driven by
// mouse events: a face grip pressed, dragged and released moves that face in one
// transaction, the view's graphics follow, and undo and redo bring each state back.

#include "CanvasTestKit.h"

#include "canvas/DragEditors.h"
#include "canvas/ModScope.h"
#include "canvas/PickEditor.h"
#include "canvas/Selection.h"
#include "model/MoveHelper.h"
#include "model/Register.h"
#include "os/DynamicModule.h"
#include "views/ModelClipBox.h"
#include "views/SimpleDragEditorFactory.h"
#include "views/ViewTestKit.h"
#include "views/Viewer3d.h"
#include "vospin/BBoxComputer.h"
#include "vospin/GBitmap.h"
#include "vospin/GCurve.h"
#include "vospin/Pick.h"

#include <cmath>

namespace {

/// The building module's move editor as a test sees it: from the press point on, each mouse
/// move drags the selected picks by the step since the last one; the release ends the move.
class GripMover : public Editor {
public:
  GripMover(ADocument* doc, const double* from, Selection* selection)
      : m_doc(doc), m_selection(selection) {
    for (int i = 0; i < 3; ++i) m_last[i] = from[i];
  }
  int statusPrompt() override { return 0; }
  EditorResult onMouseMove(MouseEvent* e) override {
    double step[3];
    for (int i = 0; i < 3; ++i) {
      step[i] = e->position[i] - m_last[i];
      m_last[i] = e->position[i];
    }
    for (const Pick* pick : m_selection->getPicksArr())
      m_doc->registerElementForUserChange(pick->getElementId());
    MoveHelper::movePicks(m_doc, m_selection->getPicksArr(), step, nullptr);
    ++moves;
    return m_doc->regenerate() == ErrSuccess ? 0 : -2;
  }
  EditorResult onLButtonUp(MouseEvent* e) override {
    onMouseMove(e);
    m_doc->updateAllViews(nullptr, 0, nullptr);
    return 1;
  }

  static Editor* make(ADocument* doc, const double* from, int, Selection* selection) {
    ++s_made;
    return new GripMover(doc, from, selection);
  }
  static inline int s_made = 0;
  int moves = 0;

private:
  ADocument* m_doc;
  Selection* m_selection;
  double m_last[3];
};

/// The program's own modules, with the move editor the test hands out.
class MoverModules : public ModuleLoader {
public:
  ModuleHandle load(const std::string& path, std::string& failure) override {
    return systemModuleLoader().load(path, failure);
  }
  void* symbol(ModuleHandle module, const char* name) override {
    if (std::string(name) == "newMoveElementsEditor")
      return reinterpret_cast<void*>(&GripMover::make);
    return systemModuleLoader().symbol(module, name);
  }
};

/// A modify tool: it picks, and hands the grips' drags to their control handling.
class ModifyTool : public PickEditor {
public:
  explicit ModifyTool(ADocument* doc) : PickEditor(doc->getModScope(), nullptr) {}
  int statusPrompt() override { return 0; }
};

class ClipBoxDragTest : public CanvasKitTest {
protected:
  ClipBoxDragTest() : m_scoped(m_modules) {
    registerTesting::resetDllFncResolution();
    registerCanvasEditors();
    begin();
    m_camera = Viewer3d::makeDefaultViewer3d(m_doc, false);
    m_view3d = new VTView(m_doc, VT_ThreeD, m_camera->id());
    end();
    // The model: a line across the box (0, 0, 0)-(10, 20, 3).
    begin();
    auto* e = new VTElem(ControlledDocAccess(m_doc));
    m_doc->addElement(e);
    giveLineGraphics(e, {0, 0, 0}, {10, 20, 3});
    end();
    // The camera looks level, half way between +x and +y: screen right is (1, -1, 0)/√2.
    begin();
    const double r = 1.0 / std::sqrt(2.0);
    const double eye[3] = {-20, -20, 1.5}, right[3] = {r, -r, 0}, up[3] = {0, 0, 1};
    m_view3d->setViewFrameInfo(0.0, eye, nullptr, right, up);
    end();
    m_boxId = m_camera->getMCBElementId();
    begin();
    m_doc->registerElementForUserChange(m_boxId);
    box()->setOn(true);
    box()->markAtomTouched(AtomType::Finish, -1);
    end();

    m_canvas3d = openCanvas(m_view3d->id(), 800, 600);
    m_canvas3d->updateModelToProjTransformInfo();
    // Twenty pixels a unit.
    m_canvas3d->setProjToPageScale(20.0 / m_canvas3d->modelToProjScale());
  }
  ~ClipBoxDragTest() override {
    getDocEditMgr()->abortEditors(nullptr);
    setSimpleDragEditorFactory(nullptr);
    registerTesting::resetDllFncResolution();
  }

  void begin() { m_doc->beginUndoTransaction(33041, ElementId(), false); }
  void end() {
    m_doc->regenerate();
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  }
  UndoMgrInterface* undo() { return m_doc->getUndoMgrForWrite(); }
  ModelClipBox* box() const { return dynamic_cast<ModelClipBox*>(m_doc->getElement(m_boxId)); }
  /// The faces at +x and -x.
  double plusX() const {
    double c[3];
    box()->getPosition(c);
    return c[0] + box()->getAxisLength(0);
  }
  double minusX() const {
    double c[3];
    box()->getPosition(c);
    return c[0] - box()->getAxisLength(0);
  }
  /// The grip the view draws for `face`, or null.
  const GBitmap* gripInView(int face) {
    auto* view = dynamic_cast<DBView*>(m_doc->getElement(m_view3d->id()));
    view->cleanDBView();
    GRep* rep = view->getGRep(m_boxId, false);
    if (!rep) return nullptr;
    for (int i = 0; i < rep->getNodeCount(); ++i)
      if (auto* grip = dynamic_cast<const GBitmap*>(rep->getNode(i));
          grip && grip->getTag() == face + 2)
        return grip;
    return nullptr;
  }
  /// A mouse event at the pixel where the model point shows.
  void at(int kind, unsigned keys, const Vec3& model) {
    double m[3] = {model.x, model.y, model.z}, page[3];
    m_canvas3d->modelToPage(m, page);
    mouse(kind, keys, int(std::lround(page[0])), int(std::lround(-page[1])));
  }
  /// The modify tool, started again when an undo or redo ended it.
  ModifyTool* tool() {
    if (auto* running = dynamic_cast<ModifyTool*>(getDocTailEditor())) return running;
    auto* tool = new ModifyTool(m_doc);
    startTool(tool, 32776);
    return tool;
  }
  /// The box's pick under the mouse come to `model` from above the box, its last tag, or -1
  /// when none.
  int boxTagUnder(const Vec3& model) {
    ModifyTool* modify = tool();
    at(MEK_MouseMove, 0, vecAdd(model, Vec3{0, 0, 10}));
    at(MEK_MouseMove, 0, model);
    // A grip is a control: the current candidate among all, controls included.
    Arr<const Pick*> candidates;
    modify->getCandidates(&candidates, false);
    int current = modify->getCurrentIndex();
    const Pick* pick = current >= 0 && current < candidates.size() ? candidates[current] : nullptr;
    if (!pick || pick->getElementId() != m_boxId || pick->getTagPath().size() < 2) return -1;
    return pick->getTagPath().last();
  }

  MoverModules m_modules;
  ScopedModuleLoader m_scoped;
  Viewer3d* m_camera = nullptr;
  VTView* m_view3d = nullptr;
  ElementId m_boxId;
  Canvas* m_canvas3d = nullptr;
};

TEST_F(ClipBoxDragTest, AFaceGripDraggedByMouseMovesItsFaceOnceUndoneAndRedone) {
  ASSERT_NE(box(), nullptr);
  ASSERT_TRUE(box()->getOn());
  // Sized ten percent larger than the model: x from -0.5 to 10.5.
  ASSERT_NEAR(plusX(), 10.5, 1e-9);
  ASSERT_NEAR(minusX(), -0.5, 1e-9);
  const GBitmap* grip = gripInView(0);
  ASSERT_NE(grip, nullptr) << "the view draws the box's face grips";
  const Vec3 from = grip->getPoint();
  EXPECT_NEAR(from.x, 10.5, 1e-9);

  ASSERT_EQ(boxTagUnder(from), 2) << "the grip of the face at +x is under the mouse";
  const int items = undo()->getNumUndoItems();
  const int made = GripMover::s_made;

  // Two screen units to the right in two steps. The x axis is seen at 45 degrees to the
  // projection, so its squared sine is 1/2 and the face moves along x by 2·(1/√2)/(1/2):
  // 2√2, which keeps the face's grip under the mouse.
  const double r = 1.0 / std::sqrt(2.0);
  const Vec3 right{r, -r, 0};
  at(MEK_LButtonDown, 0x1, from);
  EXPECT_EQ(GripMover::s_made, made + 1) << "the press on the grip starts the move";
  EXPECT_TRUE(undo()->isInATransaction());
  at(MEK_MouseMove, 0x1, vecAdd(from, vecScale(right, 1.0)));
  at(MEK_MouseMove, 0x1, vecAdd(from, vecScale(right, 2.0)));
  at(MEK_LButtonUp, 0, vecAdd(from, vecScale(right, 2.0)));
  EXPECT_FALSE(undo()->isInATransaction());
  EXPECT_EQ(undo()->getNumUndoItems(), items + 1) << "one transaction";
  // The press and the moves round to pixels alike, so the steps are whole screen units.
  EXPECT_NEAR(plusX(), 10.5 + 2.0 * std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(minusX(), -0.5, 1e-9) << "the opposite face stays";
  const double afterDrag = plusX();

  // The view draws the grip where the face went, and it is picked there.
  grip = gripInView(0);
  ASSERT_NE(grip, nullptr);
  EXPECT_NEAR(grip->getPoint().x, afterDrag, 1e-9);
  {
    const Vec3 released = vecAdd(from, vecScale(right, 2.0)), shown = grip->getPoint();
    double a[3] = {released.x, released.y, released.z}, b[3] = {shown.x, shown.y, shown.z}, pa[3],
           pb[3];
    m_canvas3d->modelToPage(a, pa);
    m_canvas3d->modelToPage(b, pb);
    EXPECT_NEAR(pb[0], pa[0], 1e-6) << "the grip shows where the mouse was released";
    EXPECT_NEAR(pb[1], pa[1], 1e-6);
  }
  EXPECT_EQ(boxTagUnder(grip->getPoint()), 2);
  EXPECT_NE(boxTagUnder(from), 2) << "nothing of the face is left where it was";

  undo()->undoTransactions(1);
  EXPECT_NEAR(plusX(), 10.5, 1e-9);
  EXPECT_NEAR(minusX(), -0.5, 1e-9);
  ASSERT_NE(gripInView(0), nullptr);
  EXPECT_NEAR(gripInView(0)->getPoint().x, 10.5, 1e-9);
  // The shell ends the running tool on undo; here the test does.
  getDocEditMgr()->abortEditors(m_canvas3d);
  EXPECT_EQ(boxTagUnder(from), 2) << "the canvas shows the undone box";
  undo()->redoTransactions(1);
  EXPECT_NEAR(plusX(), afterDrag, 1e-12);
  EXPECT_NEAR(minusX(), -0.5, 1e-9);
  ASSERT_NE(gripInView(0), nullptr);
  EXPECT_NEAR(gripInView(0)->getPoint().x, afterDrag, 1e-9);
  EXPECT_EQ(boxTagUnder(gripInView(0)->getPoint()), 2) << "the canvas shows the redone box";
  EXPECT_NE(boxTagUnder(from), 2);
  getDocEditMgr()->abortEditors(m_canvas3d);
  EXPECT_TRUE(warnings().empty()) << warnings().front();
}

} // namespace
