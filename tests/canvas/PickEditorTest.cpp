// Picking, selecting and moving by mouse and key events, handed to the tools as the window
// hands them: the candidates under the cursor, their order and Tab, the selection a click
// makes, and a drag that moves an element in one undoable transaction.

#include "CanvasTestKit.h"

#include "canvas/DragEditors.h"
#include "canvas/ModScope.h"
#include "canvas/PickEditor.h"
#include "canvas/Selection.h"
#include "kelgar/PlanarFace.h"
#include "support/JournalTestKit.h"
#include "views/SimpleDragEditorFactory.h"
#include "vospin/BBoxComputer.h"
#include "vospin/GBitmap.h"
#include "vospin/GCurve.h"
#include "vospin/GNode.h"
#include "vospin/GRep.h"
#include "vospin/Picker.h"
#include "vospin/ViewDisplayMgr.h"

#include <algorithm>

namespace {

constexpr int kMove = 38527;

/// A modify tool: it selects with the document's selection and drags what it pressed on.
class ModifyTool : public PickEditor {
public:
  explicit ModifyTool(ADocument* doc) : PickEditor(doc->getModScope(), nullptr) {}
  int statusPrompt() override { return 0; }
  void onDrag(MouseEvent*, double*) override {
    const Pick* current = pSelectedPick();
    if (!current) return;
    ++drags;
    getADocument()->beginUndoTransaction(kMove, current->getElementId(), false);
    setPendingCommand(kMove);
    linkSubEditor(newSimpleDragEditor(*current, true));
  }
  void onSelectionChanged(SelectionChange change, const Pick*) override {
    changes.push_back(change);
  }
  int drags = 0;
  std::vector<int> changes;
};

// The value line of a selection change: its name, the element's class, the pick's depth.
std::string selectionRecord(const char* name, const char* kind, int depth) {
  return std::string("QelJrn.Data \"Selection\" , \"") + name + "\", \"" + kind + "\", " +
         std::to_string(depth) + ".00000000000000";
}

class PickEditorTest : public CanvasKitTest {
protected:
  PickEditorTest() {
    registerCanvasEditors();
    showPlan(m_doc, m_view, m_canvas);
  }
  ~PickEditorTest() override {
    getDocEditMgr()->abortEditors(nullptr);
    setSimpleDragEditorFactory(nullptr);
  }
  /// The client point that shows a model point.
  void clientOf(double x, double y, int* cx, int* cy) const {
    clientOfModel(m_canvas, x, y, cx, cy);
  }
  ModifyTool* start() {
    auto* tool = new ModifyTool(m_doc);
    startTool(tool, 32776);
    return tool;
  }
  ModScope* scope() { return m_doc->getModScope(); }
  UndoMgrInterface* undo() { return m_doc->getUndoMgrForWrite(); }
};

TEST_F(PickEditorTest, APressSelectsAndADragMovesInOneUndoableTransaction) {
  MovableElem* e = addMovable(m_doc, 1, 1, true);
  ModifyTool* tool = start();
  at(MEK_MouseMove, 0, 1.5, 1);
  ASSERT_NE(tool->getCurrentCandidate(), nullptr);
  EXPECT_EQ(tool->getCurrentCandidate()->getElementId(), e->id());
  at(MEK_LButtonDown, 0x1, 1.5, 1);
  EXPECT_TRUE(scope()->contains(e->id()));
  int items = undo()->getNumUndoItems();
  at(MEK_MouseMove, 0x1, 2.5, 1); // the drag begins here
  at(MEK_MouseMove, 0x1, 3.5, 3);
  at(MEK_LButtonUp, 0, 3.5, 3);
  EXPECT_EQ(tool->drags, 1);
  EXPECT_NEAR(e->m_x, 2.0, 1e-9);
  EXPECT_NEAR(e->m_y, 3.0, 1e-9);
  EXPECT_FALSE(undo()->isInATransaction());
  EXPECT_GT(undo()->getNumUndoItems(), items);
  EXPECT_EQ(getDocTailEditor(), tool) << "the picking tool runs on after the drag";

  // The view's graphics followed: the element is found where it went, and no longer where
  // it was.
  at(MEK_MouseMove, 0, 2.5, 3);
  ASSERT_NE(tool->getCurrentCandidate(), nullptr);
  EXPECT_EQ(tool->getCurrentCandidate()->getElementId(), e->id());
  at(MEK_MouseMove, 0, 1.5, 1);
  EXPECT_EQ(tool->getCurrentCandidate(), nullptr);

  getDocEditMgr()->abortEditors(m_canvas);
  ElementId id = e->id();
  auto live = [&] { return dynamic_cast<MovableElem*>(m_doc->getElement(id)); };
  undo()->undoTransactions(1);
  EXPECT_NEAR(live()->m_x, 1.0, 1e-9);
  undo()->redoTransactions(1);
  EXPECT_NEAR(live()->m_x, 2.0, 1e-9);
}

TEST_F(PickEditorTest, ClicksChangeTheSelectionAsTheModeAndControlSay) {
  MovableElem* a = addMovable(m_doc, 0, 0, true);
  MovableElem* b = addMovable(m_doc, 0, 3, true);
  MovableElem* c = addMovable(m_doc, 0, 6, true);
  ModifyTool* tool = start();
  scope()->clearSelected();
  auto click = [&](MovableElem* e, unsigned keys) {
    double y = e ? e->m_y : 10;
    at(MEK_MouseMove, keys & 0x8, 0.5, y);
    at(MEK_LButtonDown, 0x1 | keys, 0.5, y);
    at(MEK_LButtonUp, keys, 0.5, y);
  };
  auto held = [&] {
    Arr<ElementId> ids;
    scope()->getSelectedElements(ids);
    return ids;
  };
  click(a, 0);
  EXPECT_EQ(held(), (Arr<ElementId>{a->id()}));
  click(b, 0x8);
  EXPECT_EQ(held(), (Arr<ElementId>{a->id(), b->id()})) << "Control adds, and its release keeps it";
  click(c, 0x8);
  // A plain press on a selected element keeps all three; its release reduces to it.
  at(MEK_MouseMove, 0, 0.5, b->m_y);
  at(MEK_LButtonDown, 0x1, 0.5, b->m_y);
  EXPECT_EQ(held().size(), 3);
  at(MEK_LButtonUp, 0, 0.5, b->m_y);
  EXPECT_EQ(held(), (Arr<ElementId>{b->id()}));
  click(a, 0x8);
  click(a, 0x8);
  EXPECT_EQ(held(), (Arr<ElementId>{b->id()})) << "a second Control click removes it";
  click(nullptr, 0x8);
  EXPECT_EQ(held().size(), 1) << "Control on empty space keeps the selection";
  click(nullptr, 0);
  EXPECT_TRUE(held().isEmpty()) << "a plain click on empty space clears it";
  tool->setSelectionMode(0);
  click(a, 0);
  click(b, 0);
  EXPECT_EQ(held().size(), 2) << "mode 0: every click adds";
  EXPECT_FALSE(tool->changes.empty());
}

TEST_F(PickEditorTest, EachClickJournalsItsSelectionChangeByName) {
  MovableElem* a = addMovable(m_doc, 0, 0, true);
  ScopedJournalMgr journal;
  journal.startRecording();
  start();
  scope()->clearSelected();
  at(MEK_MouseMove, 0, 0.5, 0);
  at(MEK_LButtonDown, 0x1, 0.5, 0); // added
  at(MEK_LButtonUp, 0, 0.5, 0);     // unchanged
  at(MEK_MouseMove, 0, 0.5, 5);
  at(MEK_LButtonDown, 0x1, 0.5, 5); // cleared, on nothing
  std::string kind = a->GetRuntimeClass()->m_lpszClassName;
  EXPECT_EQ(ScopedJournalMgr::valueLines(journal.stopRecording(), "Selection"),
            (std::vector<std::string>{selectionRecord("SEL_ADDED", kind.c_str(), 0),
                                      selectionRecord("SEL_UNCHANGED", kind.c_str(), 0),
                                      selectionRecord("SEL_CLEARED", "(no element)", 0)}));
}

TEST_F(PickEditorTest, TabWalksTheCandidatesHighestIdFirst) {
  MovableElem* a = addMovable(m_doc, 0, 0, true);
  MovableElem* b = addMovable(m_doc, 0, 0, true);
  MovableElem* c = addMovable(m_doc, 0, 0, true);
  ScopedJournalMgr journal;
  journal.startRecording();
  ModifyTool* tool = start();
  at(MEK_MouseMove, 0, 0.5, 0);
  Arr<const Pick*> cands;
  tool->getCandidates(&cands);
  ASSERT_EQ(cands.size(), 3);
  EXPECT_EQ(cands[0]->getElementId(), c->id());
  EXPECT_EQ(cands[2]->getElementId(), a->id());
  struct Case {
    bool shift;
    bool ctrl;
    ElementId current;
  } cases[] = {{false, false, b->id()},
               {false, false, a->id()},
               {false, false, c->id()},
               {true, false, a->id()},
               {false, true, a->id()}};
  for (const Case& k : cases) {
    key(9, k.ctrl, k.shift);
    EXPECT_EQ(tool->getCurrentCandidate()->getElementId(), k.current);
  }
  const auto comments = ScopedJournalMgr::commentLines(journal.recorded());
  const auto candidates =
      std::find_if(comments.begin(), comments.end(),
                   [](const std::string& line) { return line.rfind("Candidates", 0) == 0; });
  ASSERT_NE(candidates, comments.end()) << journal.recorded();
  std::string ids = std::to_string(c->id().asInt()) + " " + std::to_string(b->id().asInt()) + " " +
                    std::to_string(a->id().asInt()) + " ";
  EXPECT_EQ(*candidates, "Candidates (curIdx = 0): " + ids);
  // A small move that keeps the candidates keeps the one chosen by Tab.
  int cx, cy;
  clientOf(0.5, 0, &cx, &cy);
  mouse(MEK_MouseMove, 0, cx + 1, cy);
  EXPECT_EQ(tool->getCurrentCandidate()->getElementId(), a->id());
  // A change of the element takes it out of the candidates.
  PickEditor::onElementsChanged(Arr<ElementId>{a->id()});
  EXPECT_EQ(tool->getCurrentCandidate(), nullptr);
}

TEST_F(PickEditorTest, AnElementDeletedMidDragEndsTheDragAndAbortsTheMove) {
  MovableElem* e = addMovable(m_doc, 1, 1, true);
  ModifyTool* tool = start();
  at(MEK_MouseMove, 0, 1.5, 1);
  at(MEK_LButtonDown, 0x1, 1.5, 1);
  at(MEK_MouseMove, 0x1, 2.5, 1);
  ASSERT_TRUE(undo()->isInATransaction());
  ElementId id = e->id();
  m_doc->deleteElementAndChildren(id);
  at(MEK_MouseMove, 0x1, 3.5, 1);
  EXPECT_FALSE(undo()->isInATransaction()) << "the move is aborted";
  EXPECT_EQ(getDocTailEditor(), tool);
  EXPECT_NE(m_doc->getElement(id), nullptr) << "the abort gave the element back";
}

TEST_F(PickEditorTest, ASinglePickOnNothingFinishesWithTheIdInvalid) {
  addMovable(m_doc, 0, 0, true);
  ElementId result(5);
  double position[3] = {7, 7, 7};
  struct Case {
    double x, y;
    bool found;
  } cases[] = {{0.5, 10, false}, {0.5, 0, true}};
  for (const Case& c : cases) {
    auto* pick = new SingleElementPickEditor(nullptr, &result, 9, -1, position, 0);
    EXPECT_EQ(pick->statusPrompt(), 0);
    startTool(pick, 33000);
    at(MEK_MouseMove, 0, c.x, c.y);
    at(MEK_LButtonDown, 0x1, c.x, c.y);
    EXPECT_EQ(getDocEditMgr()->getRoot(), nullptr);
    EXPECT_EQ(result.isValid(), c.found);
    EXPECT_EQ(position[0] != 7, c.found);
  }
}

} // namespace

namespace {

/// An element shown by one grip whose control runs `command`; the element answers a
/// command other than the drag control with a drag editor of its own.
class GripElem : public MovableElem {
public:
  using MovableElem::MovableElem;
  bool onCommand(CanvasInterface*, const Pick* pick, int command, Editor** editor,
                 Err* result) override {
    ++commands;
    *editor = new SimpleDragEditor(Pick(pick->getElementId()), true);
    *result = ErrSuccess;
    return command == kGripCommand;
  }
  void drawGrip(int command) {
    auto* rep = new GRep;
    rep->setObjectType(GElement::kModelObjectType);
    rep->setElementId(id());
    auto* grip = new GBitmap(1, {m_x, m_y, 0});
    grip->setControlCommand(command, false);
    rep->addNode(Owner<GNode>(grip));
    rep->setBBox(BBoxComputer());
    getControlledDocAccess().addGRep(id(), rep);
    changeAppearance();
  }
  int onContextMenu() override { return 777; }
  static constexpr int kGripCommand = 5000;
  int commands = 0;
};

/// A grip element at (x, y) whose grip runs `command`, added in a transaction of its own.
GripElem* addGrip(ADocument* doc, double x, double y, int command) {
  doc->beginUndoTransaction(33041, ElementId(), false);
  auto* e = new GripElem(ControlledDocAccess(doc));
  e->m_x = x;
  e->m_y = y;
  doc->addElement(e);
  e->drawGrip(command);
  doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  return e;
}

TEST_F(PickEditorTest, AGripRunsItsCommandsEditorInsideTheCommandsTransaction) {
  GripElem* e = addGrip(m_doc, 1, 1, GripElem::kGripCommand);
  ModifyTool* tool = start();
  at(MEK_MouseMove, 0, 1, 1);
  ASSERT_TRUE(tool->currentCandidateIsControl());
  at(MEK_LButtonDown, 0x1, 1, 1);
  EXPECT_EQ(e->commands, 1);
  EXPECT_TRUE(undo()->isInATransaction()) << "the command's transaction stays open";
  EXPECT_NE(getDocTailEditor(), tool) << "the element's editor runs below the picking tool";
  EXPECT_TRUE(scope()->isEmpty()) << "a control click selects nothing";
  at(MEK_MouseMove, 0x1, 2, 1);
  at(MEK_LButtonUp, 0, 2, 1);
  EXPECT_FALSE(undo()->isInATransaction());
  EXPECT_EQ(getDocTailEditor(), tool);
  EXPECT_NEAR(e->m_x, 2.0, 1e-9);
}

TEST_F(PickEditorTest, AControlNobodyHandlesIsReportedAndOpensNothing) {
  // The drag control: no building module offers its move editor here.
  addGrip(m_doc, 0, 0, -2);
  ModifyTool* tool = start();
  ScopedWarnCapture local;
  at(MEK_MouseMove, 0, 0, 0);
  at(MEK_LButtonDown, 0x1, 0, 0);
  ASSERT_EQ(local.reports().size(), 1u);
  EXPECT_NE(local.reports()[0].find("Control action not handled"), std::string::npos);
  EXPECT_FALSE(undo()->isInATransaction());
  EXPECT_EQ(getDocTailEditor(), tool);
}

TEST_F(PickEditorTest, CommandsGoFirstToTheElementUnderTheCursorOrTheOnlySelected) {
  m_doc->beginUndoTransaction(33041, ElementId(), false);
  auto* e = new GripElem(ControlledDocAccess(m_doc));
  m_doc->addElement(e);
  e->refreshGraphics();
  m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  ModifyTool* tool = start();
  tool->setElementCommands(true);
  scope()->setSelected(e->id(), m_view->id());

  Arr<int> menus;
  tool->processContextMenu(&menus);
  EXPECT_EQ(menus, (Arr<int>{777}));

  // The element does not take 6000: the tool's own handler runs in a transaction of it.
  EXPECT_FALSE(tool->processCommand(6000));
  EXPECT_FALSE(undo()->isInATransaction());
  // It takes its own command with an editor: the transaction stays open while it runs, and
  // ending the stack aborts it.
  EXPECT_TRUE(tool->processCommand(GripElem::kGripCommand));
  EXPECT_TRUE(undo()->isInATransaction());
  EXPECT_NE(getDocTailEditor(), tool);
  getDocEditMgr()->abortEditors(m_canvas);
  EXPECT_FALSE(undo()->isInATransaction());
  EXPECT_EQ(e->commands, 2);
}

} // namespace

namespace {

/// Base graphics of one line at a depth below the plan's viewer, which looks down from +z.
void giveLineAtDepth(ADocument* doc, Element* e, double x0, double x1, double y, double z) {
  auto* rep = new GRep;
  rep->setObjectType(GElement::kModelObjectType);
  rep->setElementId(e->id());
  rep->addNode(Owner<GNode>(new GLine({x0, y, z}, {x1, y, z})));
  rep->setBBox(BBoxComputer());
  ControlledDocAccess(doc).addGRep(e->id(), rep);
  e->changeAppearance();
}

Element* addLineAtDepth(ADocument* doc, double x0, double x1, double y, double z) {
  doc->beginUndoTransaction(33041, ElementId(), false);
  auto* e = new MovableElem(ControlledDocAccess(doc));
  doc->addElement(e);
  giveLineAtDepth(doc, e, x0, x1, y, z);
  doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  return e;
}

} // namespace

TEST_F(PickEditorTest, TheCursorsRayRunsTowardsTheViewer) {
  // Two overlapping segments under the cursor, one 10 below the plane of the cursor, one
  // 14: the nearer one to the viewer, who looks down from above, comes first.
  Element* near = addLineAtDepth(m_doc, 0, 2, 1, -10);
  Element* far = addLineAtDepth(m_doc, 0, 2, 1, -14);
  ModifyTool* tool = start();
  at(MEK_MouseMove, 0, 1, 1);
  Arr<const Pick*> cands;
  tool->getCandidates(&cands);
  ASSERT_EQ(cands.size(), 2);
  ASSERT_NE(tool->getCurrentCandidate(), nullptr);
  EXPECT_EQ(tool->getCurrentCandidate()->getElementId(), near->id())
      << "the nearer segment is current";
  EXPECT_EQ(cands[1]->getElementId(), far->id());
}

TEST_F(PickEditorTest, InSolidDisplayALineBehindAnOpaqueWallIsNoCandidate) {
  // An opaque wall face 5 below the cursor's plane, and a line 10 below, behind it.
  m_doc->beginUndoTransaction(33041, ElementId(), false);
  auto* wall = new MovableElem(ControlledDocAccess(m_doc));
  m_doc->addElement(wall);
  auto* rep = new GRep;
  rep->setObjectType(GElement::kModelObjectType);
  rep->setElementId(wall->id());
  auto* geometry = new GGroup;
  geometry->addNode(Owner<GNode>(new PlanarFace(
      Arr<GPoint>{Vec3{-5, -5, -5}, Vec3{5, -5, -5}, Vec3{5, 5, -5}, Vec3{-5, 5, -5}})));
  rep->setGeometry(Owner<GNode>(geometry));
  rep->setBBox(BBoxComputer());
  ControlledDocAccess(m_doc).addGRep(wall->id(), rep);
  wall->changeAppearance();
  m_view->getViewDisplayMgrForWrite()->setPolygonMode(PolygonMode::kFill);
  m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  Element* behind = addLineAtDepth(m_doc, 0, 2, 1, -10);
  ASSERT_TRUE(m_view->doObjectsAppearSolid());

  ModifyTool* tool = start();
  at(MEK_MouseMove, 0, 1, 1);
  Arr<const Pick*> cands;
  tool->getCandidates(&cands);
  for (const Pick* pick : cands)
    EXPECT_NE(pick->getElementId(), behind->id()) << "the wall hides the line";

  // The view itself, asked along the ray towards the viewer, gives the same candidates.
  double model[3];
  int cx, cy;
  clientOf(1, 1, &cx, &cy);
  m_canvas->getModelPoint(cx, cy, model);
  Picker picker({model[0], model[1], model[2]}, {0, 0, 1}, m_canvas->getModelPickEps());
  OwnerArr<Pick> picks;
  m_view->pickElements(&picker, nullptr, &picks, nullptr);
  EXPECT_EQ(cands.size(), picks.size());
}

TEST_F(PickEditorTest, AControlIsACandidateButNotTheCurrentCandidatesPick) {
  addGrip(m_doc, 1, 1, GripElem::kGripCommand);
  MovableElem* line = addMovable(m_doc, 0.5, 1, true);
  ModifyTool* tool = start();
  at(MEK_MouseMove, 0, 1, 1);
  Arr<const Pick*> all, elements;
  tool->getCandidates(&all, false);
  tool->getCandidates(&elements, true);
  ASSERT_EQ(all.size(), 2) << "the grip and the line";
  ASSERT_EQ(elements.size(), 1) << "without controls, the line alone";
  EXPECT_EQ(elements[0]->getElementId(), line->id());

  // Whichever of the two is current, only the line's pick is a current candidate's.
  for (int step = 0; step < 2; ++step) {
    bool control = tool->currentCandidateIsControl();
    if (control)
      EXPECT_EQ(tool->getCurrentCandidate(), nullptr)
          << "a control has no current candidate's pick";
    else
      EXPECT_EQ(tool->getCurrentCandidate()->getElementId(), line->id());
    key(9, false, false);
    EXPECT_NE(tool->currentCandidateIsControl(), control) << "Tab moves to the other one";
  }
}
