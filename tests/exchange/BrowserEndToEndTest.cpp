// End to end on a stored project with the building module's browser tree: the user selects
// a view in the browser, renames one, copies one, drags one onto a sheet and places it,
// deletes a type that has instances, opens another pane of the design bar and activates
// and closes windows. The journal replays on the same stored project, with nobody
// answering, into the same document, tree and windows, and records itself line for line.

#include "canvas/CanvasJournalLink.h"
#include "canvas/Editor.h"
#include "canvas/ModScope.h"
#include "frame/AnswerSource.h"
#include "journal/JournalHost.h"
#include "model/ADocument.h"
#include "model/BuildingModules.h"
#include "model/ControlledDocAccess.h"
#include "model/ElemTable.h"
#include "os/DynamicModule.h"
#include "params/Symbol.h"
#include "params/SymbolIdMgr.h"
#include "shell/application/MFCApp.h"
#include "shell/application/MFCMainFrame.h"
#include "shell/application/ShellCommands.h"
#include "shell/application/ShellJournal.h"
#include "shell/browser/DesignBar.h"
#include "shell/browser/MFCChildFrame.h"
#include "shell/browser/MFCTreeView.h"
#include "shell/document/CArchive.h"
#include "shell/document/MFCDoc.h"
#include "shell/view/CView.h"
#include "support/JournalTestKit.h"
#include "support/PlaceViewTool.h"
#include "support/TestFrameHost.h"
#include "support/TestMainFrame.h"
#include "tarnel/ADDTable.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBDrawing.h"
#include "views/ViewTestKit.h"
#include "views/Viewport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr unsigned kCopy = MFCTreeView::kCopyCommand;
constexpr unsigned kDelete = MFCTreeView::kDeleteCommand;
constexpr int kTransaction = 33041;

/// The stored project: two plans, a sheet with its drawing, a type of two instances and
/// the viewport type that placed views take.
std::string storedProject() {
  MFCDoc shell;
  shell.OnNewDocument(UT_Metric);
  ADocument* doc = shell.getADocument();
  doc->beginUndoTransaction(kTransaction, ElementId(), false);
  auto* tag = new ViewportAttributes(ControlledDocAccess(doc), ElementId(),
                                     ViewportAttributes::SL_No, false, false);
  doc->addSymbol(tag);
  auto* placed = new ViewportAttributes(ControlledDocAccess(doc), tag->id(),
                                        ViewportAttributes::SL_No, false, false);
  doc->addSymbol(placed);
  getSymbolIdMgrForWrite(doc)->setDefViewportAttrId(placed->id());
  auto* level1 = new VTView(doc, ViewType(1));
  auto* level2 = new VTView(doc, ViewType(1));
  auto* sheet = new VTView(doc, VT_Drafting);
  auto* type = new VTType(ControlledDocAccess(doc));
  doc->addSymbol(type);
  type->reName(AString("Type A"));
  doc->regenerate();
  doc->endOrAbortUndoTransaction(EoaType::kEnd, kTransaction);
  doc->beginUndoTransaction(kTransaction, ElementId(), false);
  level1->renameView(AString("Level 1"), false);
  level2->renameView(AString("Level 2"), false);
  sheet->renameView(AString("A101"), false);
  for (int i = 0; i < 2; ++i) doc->addElement(new VTInstance(ControlledDocAccess(doc), type->id()));
  double origin[3] = {0, 0, 0}, right[3] = {1, 0, 0}, up[3] = {0, 1, 0};
  doc->registerElementForUserChange(sheet->id());
  doc->registerElementForUserChange(sheet->getViewerId());
  sheet->setViewFrameInfo(1.0, origin, nullptr, right, up);
  doc->regenerate();
  doc->endOrAbortUndoTransaction(EoaType::kEnd, kTransaction);
  CArchive ar(CArchive::store);
  shell.Serialize(ar);
  return ar.getBuffer();
}

/// The stored project opened, with windows on Level 1 and on the sheet, and the browser.
class OpenProject {
public:
  explicit OpenProject(const std::string& stored) {
    CArchive ar(CArchive::load, stored);
    m_shell.Serialize(ar);
    m_doc = m_shell.getADocument();
    m_plan = openWindow("Level 1");
    m_sheet = openWindow("A101");
    setActiveCView(m_plan);
    testMainFrame().m_browserShown = true;
    m_browser = testMainFrame().openProjectBrowser(&m_shell);
  }
  ~OpenProject() {
    getDocEditMgr()->abortEditors(nullptr);
    setActiveCView(nullptr);
    testMainFrame().m_pActiveCanvas = nullptr;
  }

  ElementId viewNamed(const char* name) const {
    for (ElementId id : m_doc->getAllDBViews()) {
      auto* view = dynamic_cast<DBView*>(m_doc->getElement(id));
      if (view && view->getName() == AString(name)) return id;
    }
    return ElementId();
  }
  MFCView* openWindow(const char* view) {
    m_doc->setDBViewIdForNextWindow(viewNamed(view));
    auto* window = static_cast<MFCView*>(m_shell.addView(Owner<CView>(new MFCView(&m_shell))));
    window->setClientSize(400, 300);
    return window;
  }
  MFCTreeView& tree() { return *m_browser->getTreeView(); }
  MFCTreeView::Item* item(const char* path) { return tree().getHandleFromItemPath(AString(path)); }

  /// What the comparison looks at: every element by id and class (views with their names),
  /// the viewports of the sheet, the tree's paths and the windows' views, the active one.
  std::vector<std::string> state() {
    std::vector<std::string> out;
    for (ElemRecIter it(*m_doc); !it.isDone(); it.increment()) {
      Element* e = it.getElement();
      std::string line = std::to_string(e->id().asInt()) + " " + e->GetRuntimeClass()->name();
      if (auto* view = dynamic_cast<DBView*>(e)) line += " " + view->getName().astr();
      out.push_back(line);
    }
    std::vector<const MFCTreeView::Item*> items;
    for (const auto& root : tree().getRootItems()) items.push_back(root.get());
    while (!items.empty()) {
      const MFCTreeView::Item* at = items.back();
      items.pop_back();
      out.push_back("item " + MFCTreeView::getItemPathFromHandle(at).astr());
      for (const auto& child : at->children) items.push_back(child.get());
    }
    for (int i = 0; i < m_shell.getViewCount(); ++i) {
      CanvasBase* canvas = getCanvasBaseOfView(m_shell.getView(i));
      out.push_back("window " + std::to_string(canvas ? canvas->getDBViewId().asInt() : -1) +
                    (m_shell.getView(i) == getActiveCView() ? " active" : ""));
    }
    out.push_back("pane " + testMainFrame().getDesignBar()->getOpenPane()->m_title.astr());
    return out;
  }

  MFCDoc m_shell;
  ADocument* m_doc = nullptr;
  MFCView* m_plan = nullptr;
  MFCView* m_sheet = nullptr;
  MFCDockableFrame* m_browser = nullptr;
};

class BrowserEndToEnd : public ::testing::Test {
protected:
  BrowserEndToEnd() {
    registerCanvasJournal();
    registerShellJournal();
    JournalHost::install(&m_host);
    setPlaceViewEditor(&PlaceViewTool::make);
    m_stored = storedProject();
    resetPane();
  }
  ~BrowserEndToEnd() override {
    setPlaceViewEditor(nullptr);
    JournalHost::install(nullptr);
    resetPane();
  }
  static void resetPane() {
    DesignBar& bar = *testMainFrame().getDesignBar();
    bar.selectPaneSet(0);
    bar.onBarActivate(0);
  }
  static void command(unsigned id) {
    testMainFrame().SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    runQueuedFunctions();
  }

  // The user's run on the open project.
  void userRun(OpenProject& p) {
    MFCTreeView& tree = p.tree();
    p.m_browser->activateFrame();
    tree.onSelChanged(p.item(">>Views>>Level 1>>"));
    m_selected = p.m_doc->getModScope()->getSize() == 1;
    // Rename Level 2 by its label.
    tree.onSelChanged(p.item(">>Views>>Level 2>>"));
    tree.onRename();
    const AString renamed("Level 2b");
    tree.onEndLabelEdit(&renamed);
    runQueuedFunctions();
    // Copy Level 1: the copy opens in a window of its own.
    tree.onSelChanged(p.item(">>Views>>Level 1>>"));
    command(kCopy);
    MFCView* copy = getActiveMFCView();
    m_copyOpened = copy && copy != p.m_plan && copy != p.m_sheet;
    // Drag Level 2b onto the sheet (the selection is still Level 1) and place it.
    p.m_browser->activateFrame();
    ASSERT_TRUE(tree.onBeginDrag(p.item(">>Views>>Level 2b>>")));
    ASSERT_TRUE(tree.onDragEnd(p.item(">>Sheets>>A101>>"), nullptr));
    m_placing = getDocTailEditor() != nullptr;
    p.m_sheet->processMouse(MEK_LButtonDown, 1, 200, 150);
    p.m_sheet->processMouse(MEK_LButtonUp, 0, 200, 150);
    runQueuedFunctions();
    // Delete the type with its instances: the user says Yes.
    p.m_browser->activateFrame();
    tree.onSelChanged(p.item(">>Families>>Other Types>>Type A>>"));
    {
      ScriptedAnswerSource answers{IDYES};
      ScopedAnswerSource scoped(&answers);
      command(kDelete);
      m_asked = answers.questions().size();
    }
    // Another pane; then the windows.
    testMainFrame().getDesignBar()->onBarActivate(1);
    activateChildFrame(p.m_plan);
    if (copy) closeChildFrame(copy);
    activateChildFrame(p.m_sheet);
    runQueuedFunctions();
  }

  // The application: message boxes are journaled through it.
  MFCApp m_app;
  TestFrameHost m_host;
  std::string m_stored;
  bool m_selected = false, m_copyOpened = false, m_placing = false;
  size_t m_asked = 0;
};

TEST_F(BrowserEndToEnd, ARecordedBrowserRunReplaysIntoTheSameProjectTreeAndWindows) {
  std::string first, second;
  std::vector<std::string> recordedState, replayedState;
  const int placingsBefore = PlaceViewTool::s_made;
  {
    ScopedJournalMgr journal;
    auto project = std::make_unique<OpenProject>(m_stored);
    journal.startRecording();
    userRun(*project);
    first = journal.stopRecording();
    recordedState = project->state();
    // What the user saw happen.
    EXPECT_TRUE(m_selected) << "the view became the document's selection";
    EXPECT_TRUE(m_copyOpened) << "the copy opened";
    EXPECT_TRUE(m_placing) << "the placing tool started";
    EXPECT_EQ(m_asked, 1u) << "the deletion asked once";
    EXPECT_TRUE(project->viewNamed("Level 2b").isValid());
    EXPECT_TRUE(project->viewNamed("Copy of Level 1").isValid());
    EXPECT_NE(project->item(">>Sheets>>A101>>Level 2b>>"), nullptr) << "placed on the sheet";
    EXPECT_EQ(project->item(">>Families>>Other Types>>Type A>>"), nullptr) << "the type went";
    EXPECT_FALSE(project->m_doc->getUndoMgr()->isInATransaction());
  }
  EXPECT_EQ(PlaceViewTool::s_made, placingsBefore + 1);
  resetPane();
  {
    ScopedJournalMgr journal;
    auto project = std::make_unique<OpenProject>(m_stored);
    // Nobody answers: the recorded answer does.
    ScriptedAnswerSource nobody;
    ScopedAnswerSource scoped(&nobody);
    journal.startRecording();
    auto result = journal.playText(first);
    second = journal.stopRecording();
    EXPECT_TRUE(result.finished) << result.message.astr() << " at line " << result.line;
    EXPECT_TRUE(nobody.questions().empty());
    replayedState = project->state();
  }
  EXPECT_EQ(replayedState, recordedState);
  EXPECT_EQ(withoutPlaybackNotes(second), first);
  EXPECT_NE(first.find("\"MessageBox\"  _\r\n            , \"IDYES\""), std::string::npos) << first;
  for (const char* line :
       {"QelJrn.Browser \"SelChange\"", "QelJrn.Browser \"EditLabel\"", "\"DropSelectionTo\"",
        "QelJrn.DesignBar \"SelectPane\"", "QelJrn.Activate", "QelJrn.Close"})
    EXPECT_NE(first.find(line), std::string::npos) << line << "\n" << first;
}

// Bad lines on the open project: playback stops with the report and the project keeps what
// it had.
TEST_F(BrowserEndToEnd, BadBrowserPaneAndWindowLinesStopAndChangeNothing) {
  const std::string head =
      "Set QelJrn = QelJournalScript\nQelJrn.Version \"0.500 (alpha)\" , \"1.082\"\n";
  const char* bad[] = {
      "  QelJrn.Browser \"SelChange\" , \">>Views>>Level 9>>\"\n  QelJrn.Return\n",
      "  QelJrn.DesignBar \"SelectPane\" , \"Nowhere\"\n  QelJrn.Return\n",
      "  QelJrn.Activate \"[Untitled]\" , \"Floor Plan: Level 9\"\n  QelJrn.Return\n",
  };
  auto project = std::make_unique<OpenProject>(m_stored);
  const std::vector<std::string> before = project->state();
  for (const char* line : bad) {
    ScopedJournalMgr journal;
    auto result = journal.playText(head + line + "QelJrn.Return\n");
    EXPECT_FALSE(result.finished) << line;
    EXPECT_TRUE(result.outOfSequence) << line << result.message.astr();
    EXPECT_EQ(project->state(), before) << line;
  }
}

} // namespace
