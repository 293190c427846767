// The stand-in building module's Wall tool, started by its command in a view window: each
// two clicks place one wall between their model points in one undoable step; the walls
// store and read back; a recorded run replays to the same walls.

#include "ViewReplayFixture.h"

#include "canvas/Editor.h"
#include "frame/CmdTarget.h"
#include "journal/JournalHost.h"
#include "kelgar/PlanarFace.h"
#include "model/ElemTable.h"
#include "shell/application/ShellCommands.h"
#include "support/JournalTestKit.h"
#include "support/TestFrameHost.h"
#include "support/TestMainFrame.h"
#include "vospin/GCurve.h"

#include <filesystem>
#include <unistd.h>

namespace {

constexpr unsigned kWall = 32771;
constexpr unsigned kDefault3dView = 33169;
constexpr int kWallsCategory = -2000011;

struct Wall {
  Vec3 start, end;
  friend bool operator==(const Wall&, const Wall&) = default;
};

std::ostream& operator<<(std::ostream& out, const Wall& w) {
  return out << "(" << w.start.x << "," << w.start.y << "," << w.start.z << ")-(" << w.end.x << ","
             << w.end.y << "," << w.end.z << ")";
}

// The document's walls, in id order, by the end points of the centre line each draws first.
std::vector<Wall> wallsOf(ADocument* doc) {
  std::vector<Wall> out;
  ElemRecIter iter;
  for (doc->getElemTable().initIter(&iter); !iter.isDone(); iter.increment()) {
    Element* e = iter.getElement();
    if (!e || e->getCategoryId() != ElementId(kWallsCategory)) continue;
    bool visible = false;
    Owner<GRep> rep(e->generateGRep(nullptr, &visible, nullptr));
    auto* line = rep && rep->getNodeCount() >= 1 ? dynamic_cast<GLine*>(rep->getNode(0)) : nullptr;
    if (line) out.push_back({line->getStart(), line->getEnd()});
  }
  return out;
}

// The plan is of twenty pixels a model unit, so that whole model points are whole pixels.
class WallTool : public RecordedPlanWindow {
protected:
  int undoSteps() const { return m_doc->getUndoMgr()->getNumUndoItems(); }
};

TEST_F(WallTool, EachTwoClicksPlaceOneWallInOneUndoableStep) {
  give(kWall);
  ASSERT_EQ(getDocEditMgr()->getRestartCommand(), int(kWall)) << "the Wall command's tool runs";
  const int steps = undoSteps();
  clickAt(1, 1);
  EXPECT_TRUE(wallsOf(m_doc).empty()) << "one click is only the start";
  EXPECT_EQ(undoSteps(), steps);
  clickAt(4, 1);
  EXPECT_EQ(wallsOf(m_doc), (std::vector<Wall>{{{1, 1, 0}, {4, 1, 0}}}));
  EXPECT_EQ(undoSteps(), steps + 1);
  EXPECT_EQ(m_doc->getUndoMgr()->getUndoTransactionNameId(0), int(kWall));
  // A second click on the start places nothing and keeps it; the tool goes on.
  clickAt(4, 2);
  clickAt(4, 2);
  EXPECT_EQ(undoSteps(), steps + 1);
  clickAt(4, 5);
  const std::vector<Wall> both{{{1, 1, 0}, {4, 1, 0}}, {{4, 2, 0}, {4, 5, 0}}};
  EXPECT_EQ(wallsOf(m_doc), both);
  EXPECT_FALSE(m_doc->getUndoMgr()->isInATransaction());

  m_doc->getUndoMgrForWrite()->undoTransactions(1);
  EXPECT_EQ(wallsOf(m_doc), (std::vector<Wall>{{{1, 1, 0}, {4, 1, 0}}}));
  m_doc->getUndoMgrForWrite()->redoTransactions(1);
  EXPECT_EQ(wallsOf(m_doc), both);
}

TEST_F(WallTool, PlacedWallsStoreAndReadBack) {
  give(kWall);
  clickAt(0, 0);
  clickAt(2, 3);
  const auto dir =
      std::filesystem::temp_directory_path() / ("zolmo-walls-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const AString file((dir / "w.zmo").wstring());
  getDocEditMgr()->abortEditors(nullptr);
  ASSERT_TRUE(m_shell.OnSaveDocument(file)) << m_shell.getLastError();
  MFCDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(file)) << reopened.getLastError();
  EXPECT_EQ(wallsOf(reopened.getADocument()), (std::vector<Wall>{{{0, 0, 0}, {2, 3, 0}}}));
  std::filesystem::remove_all(dir);
}

TEST_F(WallTool, AWallStandsAsABoxOfFacesAndHasAMarkAndComments) {
  give(kWall);
  clickAt(0, 0);
  clickAt(4, 0);
  getDocEditMgr()->abortEditors(nullptr);
  Element* wall = nullptr;
  ElemRecIter iter;
  for (m_doc->getElemTable().initIter(&iter); !iter.isDone(); iter.increment())
    if (iter.getElement() && iter.getElement()->getCategoryId() == ElementId(kWallsCategory))
      wall = iter.getElement();
  ASSERT_NE(wall, nullptr);
  bool visible = false;
  Owner<GRep> rep(wall->generateGRep(nullptr, &visible, nullptr));
  ASSERT_TRUE(rep);
  // Its centre line, then four sides and a top, 3 high: what shaded and raytraced views show.
  int faces = 0;
  double top = 0;
  for (int i = 0; i < rep->getNodeCount(); ++i)
    if (auto* face = dynamic_cast<PlanarFace*>(rep->getNode(i))) {
      ++faces;
      for (int k = 0; k < face->getPolygon().size(); ++k)
        top = std::max(top, Vec3(face->getPolygon()[k]).z);
    }
  EXPECT_EQ(faces, 5);
  EXPECT_DOUBLE_EQ(top, 3.0);
  // A schedule can give it a mark and comments.
  AString mark(L"x");
  EXPECT_EQ(wall->getParamAString(ElementId(-1001203), &mark), ErrSuccess);
  EXPECT_TRUE(mark.isEmpty());
  EXPECT_EQ(wall->getParamAString(ElementId(-1010106), &mark), ErrSuccess);
}

TEST_F(WallTool, ARecordedRunReplaysToTheSameWalls) {
  std::string recorded;
  {
    ScopedJournalMgr journal;
    journal.startRecording();
    give(kWall);
    clickAt(1, 2);
    clickAt(3, 2);
    recorded = journal.stopRecording();
  }
  const std::vector<Wall> placed = wallsOf(m_doc);
  ASSERT_EQ(placed.size(), 1u);
  getDocEditMgr()->abortEditors(nullptr);
  m_doc->getUndoMgrForWrite()->undoTransactions(1);
  ASSERT_TRUE(wallsOf(m_doc).empty());
  // The replay clicks where the journal says, not where the window now maps the pixels.
  double pageOrigin[3] = {140, -110, 0};
  m_canvas->setProjToPageOrigin(pageOrigin);
  JournalPlaybackResult replayed;
  {
    ScopedJournalMgr journal;
    replayed = journal.playText(recorded);
  }
  EXPECT_TRUE(replayed.finished) << replayed.message.astr() << "\n" << recorded;
  EXPECT_EQ(wallsOf(m_doc), placed) << recorded;
}

// A project without views, as the stand-in modules make one: Default 3D View makes a 3D
// view and opens it, and the Wall tool then draws in it.
TEST(DefaultView3d, MakesAnUnnamed3dViewOnceAndOpensItsWindowForTheTools) {
  TestFrameHost host;
  JournalHost::install(&host);
  MFCDoc project;
  ASSERT_TRUE(project.OnNewDocument(UT_Metric));
  ADocument* doc = project.getADocument();
  ASSERT_TRUE(doc->getAllDBViews().isEmpty());
  testMainFrame().SetActiveView(nullptr, &project);
  WallTool::give(kDefault3dView);
  ASSERT_EQ(doc->getAllDBViews().size(), 1);
  auto* view = dynamic_cast<DBView*>(doc->getElement(*doc->getAllDBViews().begin()));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->getViewType(), VT_ThreeD);
  EXPECT_EQ(view->getName(), AString::loadString(10682));
  ASSERT_EQ(project.getViewCount(), 1) << "its window opened";
  EXPECT_EQ(getActiveCView(), project.getView(0));
  EXPECT_EQ(doc->getUndoMgr()->getUndoTransactionNameId(0), int(kDefault3dView));
  // Asked again, the view is shown, not made again.
  WallTool::give(kDefault3dView);
  EXPECT_EQ(doc->getAllDBViews().size(), 1);
  EXPECT_EQ(project.getViewCount(), 1);
  EXPECT_TRUE(isCommandEnabledOnRoute(testMainFrame(), kWall)) << "a 3D view takes walls";
  setActiveCView(nullptr);
  testMainFrame().SetActiveView(nullptr, nullptr);
  JournalHost::install(nullptr);
}

} // namespace
