// The Schedule command through the stand-in building module: a schedule of the walls in a
// grid window of its own, undone as one step, and its page exported where the user chooses.

#include "frame/AnswerSource.h"
#include "grid/AGridView.h"
#include "grid/ScheduleData.h"
#include "grid/ScheduleView.h"
#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "model/ElemTable.h"
#include "model/TestElements.h"
#include "shell/application/ShellCommands.h"
#include "shell/document/MFCDoc.h"
#include "shell/view/CView.h"
#include "support/TestMainFrame.h"
#include "undo/UndoMgrInterface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr unsigned kScheduleCommand = 33296, kExport = 32960;
constexpr ElementId kWalls(-2000011), kMark(-1001203);
constexpr int kName = 33041;

// A project with two marked walls; its schedules' windows go before it does.
struct WallProject {
  // Both walls go in under one transaction that has ended before a test body starts, so the tests
  // count undo items from a settled number.
  WallProject() {
    testMainFrame();
    shell.OnNewDocument(UT_Metric);
    doc = shell.getADocument();
    doc->beginUndoTransaction(kName, ElementId(), false);
    for (const wchar_t* mark : {L"W1", L"W2"}) {
      auto* wall = new TestElem(ControlledDocAccess(doc));
      wall->m_categoryId = kWalls;
      doc->addElement(wall);
      wall->setParamAString(kMark, AString(mark));
    }
    doc->endOrAbortUndoTransaction(EoaType::kEnd, kName);
  }
  // This body runs while the shell member still exists. The active window is released first, then
  // the queue is emptied, so no queued function is left to run against a document that is gone.
  ~WallProject() {
    setActiveCView(nullptr);
    runQueuedFunctions();
  }
  // The element table is walked afresh at each call, so the list can be asked for again after an
  // undo. The pointers belong to the document.
  std::vector<ScheduleView*> schedules() const {
    std::vector<ScheduleView*> found;
    for (ElemRecIter it(*doc); !it.isDone(); it.increment())
      if (auto* view = dynamic_cast<ScheduleView*>(it.getElement())) found.push_back(view);
    return found;
  }
  // Returns the first grid window of the shell, or null when there is none. The first test relies
  // on that null before the queue has run.
  AGridView* gridWindow() const {
    for (int i = 0; i < shell.getViewCount(); ++i)
      if (auto* grid = dynamic_cast<AGridView*>(shell.getView(i))) return grid;
    return nullptr;
  }

  MFCDoc shell;
  ADocument* doc = nullptr;
};

TEST(ScheduleCommand, ListsTheWallsInAGridWindowOfItsOwnAndUndoesAsOneStep) {
  WallProject p;
  // The fixture has already ended a transaction of its own, so the test compares with this number
  // and not with zero.
  const int steps = p.doc->getUndoMgr()->getNumUndoItems();
  ASSERT_TRUE(p.shell.OnCmdMsg(kScheduleCommand, 0, nullptr));
  EXPECT_EQ(p.gridWindow(), nullptr) << "the window opens once the command has ended";
  runQueuedFunctions();

  ASSERT_EQ(p.schedules().size(), 1u);
  AString name;
  p.schedules()[0]->getName(&name);
  EXPECT_EQ(name, AString(L"Wall Schedule"));
  AGridView* grid = p.gridWindow();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(getActiveCView(), grid);
  const ScheduleData* table = grid->getScheduleData();
  ASSERT_NE(table, nullptr);
  // A bar closes each cell text, so a search for W1 does not match a cell such as W10, and the
  // test need not know the row or column of a mark.
  std::wstring cells;
  for (int r = 0; r < table->getRowCount(); ++r)
    for (int c = 0; c < table->getColCount(); ++c) cells += table->getCellValue(r, c).wstr() + L"|";
  EXPECT_NE(cells.find(L"W1|"), std::wstring::npos) << AString(cells).astr();
  EXPECT_NE(cells.find(L"W2|"), std::wstring::npos) << AString(cells).astr();
  EXPECT_EQ(p.doc->getUndoMgr()->getNumUndoItems(), steps + 1);
  // The main frame's route reaches the window's own commands while it is the active one.
  CCmdUI exportUi(kExport);
  EXPECT_TRUE(testMainFrame().OnCmdMsg(kExport, CN_UPDATE_COMMAND_UI, &exportUi));
  EXPECT_TRUE(exportUi.m_bEnabled);

  // The undo takes away the schedule that the active window shows, so the window stops being the
  // active one first.
  setActiveCView(nullptr);
  p.doc->getUndoMgrForWrite()->undoTransactions(1);
  EXPECT_TRUE(p.schedules().empty());
}

TEST(ScheduleCommand, ExportWritesThePageWhereTheUserChoosesAndSaysWhenItCannot) {
  WallProject p;
  ASSERT_TRUE(p.shell.OnCmdMsg(kScheduleCommand, 0, nullptr));
  runQueuedFunctions();
  AGridView* grid = p.gridWindow();
  ASSERT_NE(grid, nullptr);
  // The process id keeps test runs that go on at the same time out of each other's folders.
  const fs::path dir =
      fs::temp_directory_path() / ("zolmo-schedule-export-" + std::to_string(getpid()));
  // One call makes both the working folder and, inside it, a folder that bears the name of the
  // second page.
  fs::create_directories(dir / "taken.html");

  ScriptedAnswerSource user;
  user.value(AString((dir / "walls.html").string()));
  // A folder where the page should go cannot be written: the user is told, nothing else.
  user.value(AString((dir / "taken.html").string())).push(1);
  // Declared after the answers it points to, so it is destroyed before them.
  ScopedAnswerSource installed(&user);
  ASSERT_TRUE(grid->onCommand(kExport));
  std::ifstream in(dir / "walls.html");
  std::stringstream page;
  page << in.rdbuf();
  EXPECT_NE(page.str().find("W1"), std::string::npos) << page.str();
  EXPECT_NE(page.str().find("W2"), std::string::npos);
  ASSERT_TRUE(grid->onCommand(kExport));
  // Two questions for the path and one message: the export that succeeded asked nothing beyond its
  // path.
  ASSERT_EQ(user.questions().size(), 3u);
  EXPECT_EQ(user.questions()[2].id, 11156u);
  EXPECT_TRUE(fs::is_directory(dir / "taken.html"));
  fs::remove_all(dir);
}

} // namespace
