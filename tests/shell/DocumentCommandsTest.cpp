// The document's own commands: the tool table's rules and starts, Undo while a tool has
// changed the model, Regen All and the corrupt mark, in-place families, family names, and
// the start of a merge on a merge double (undo and redo of the start included).
#include "CanvasFixture.h"

#include "canvas/Editor.h"
#include "frame/AnswerSource.h"
#include "frame/CmdTarget.h"
#include "shell/application/MFCDocManager.h"
#include "shell/application/MFCDocTemplate.h"
#include "shell/application/MFCMainFrame.h"
#include "shell/browser/DesignBar.h"
#include "shell/browser/MFCChildFrame.h"
#include "shell/document/ShellMerge.h"
#include "support/NamedModules.h"
#include "support/TestMainFrame.h"

#include <filesystem>
#include <unistd.h>

namespace {

class QuietTool : public Editor {
public:
  int statusPrompt() override { return 0; }
};

Editor* makeTool(ADocument*) { return new QuietTool; }
Editor* makeViewTool(ADocument*, DBView* view) { return view ? new QuietTool : nullptr; }
Editor* makeNothing(ADocument*) { return nullptr; }

class MergeDouble : public ShellMerge {
public:
  explicit MergeDouble(int conflicts) : m_conflicts(conflicts) {}
  bool onCmdMsg(unsigned) override { return false; }
  bool onCmdUI(unsigned, CCmdUI*) override { return false; }
  void createElementCorrespondence() override { steps.push_back("correspondence"); }
  int findChangesAndConflicts() override { return m_conflicts; }
  void importEpisodes(int side, ADocument*, ADocument*) override {
    steps.push_back("import " + std::to_string(side));
  }
  void mergeStyleSettings(int, ADocument*, ADocument*) override {}
  void reserveGhostIds(int side, ADocument*, ADocument* second) override {
    if (side == 0 && second) steps.push_back("side 0 given a second model");
  }
  void collectChangesPerView(int, ADocument*) override {}
  void createUnpairedGhosts(int, ADocument*, ADocument*) override {}
  void createPairedGhosts(int side, ADocument*, ADocument*) override {
    steps.push_back("paired " + std::to_string(side));
  }
  void applyStyleOverrider(ADocument*, bool) override {}
  void installImageClickCallbacks() override { ++installed; }
  void removeImageClickCallbacks() override { --installed; }
  void setOtherDoc(MFCDoc* other) override { otherDoc = other; }
  static inline std::vector<std::string> steps;
  static inline int installed = 0;
  static inline MFCDoc* otherDoc = nullptr;

private:
  int m_conflicts;
};

class DocumentCommandsTest : public CanvasFixture {
protected:
  ~DocumentCommandsTest() override {
    getDocEditMgr()->abortEditors(nullptr);
    setShellMergeMaker({});
  }
  bool enabled(unsigned id) {
    CCmdUI ui(id);
    return m_shell.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui) && ui.m_bEnabled;
  }
  void change() {
    m_doc->beginUndoTransaction(33041, ElementId(), false);
    m_doc->setDisplayAccuracy(m_doc->getDisplayAccuracy() == 2 ? 3 : 2);
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  }
  NamedModules m_modules;
};

TEST_F(DocumentCommandsTest, TheToolTableStartsItsEditorsUnderTheirRules) {
  m_modules.offer("newManyWallEditor", &makeViewTool);
  m_modules.offer("newManyLevelEditor", &makeTool);
  m_modules.offer("newManyWallJoinEditor", &makeTool);
  m_modules.offer("newManyDoorEditor", &makeNothing);
  // The fixture's window shows a 3D view: Wall is enabled there, Level (elevations) not.
  EXPECT_TRUE(enabled(32771));
  EXPECT_FALSE(enabled(32794));
  // Wall starts its editor with the active canvas's view and becomes the running tool.
  EXPECT_TRUE(m_shell.OnCmdMsg(32771, CN_COMMAND, nullptr));
  ASSERT_NE(getDocEditMgr()->getRoot(), nullptr);
  EXPECT_EQ(getDocEditMgr()->getRestartCommand(), 32771);
  CCmdUI wall(32771);
  m_shell.OnCmdMsg(32771, CN_UPDATE_COMMAND_UI, &wall);
  EXPECT_EQ(wall.m_nCheck, 1) << "the running tool's button stays pressed";
  getDocEditMgr()->abortEditors(nullptr);
  // An alias starts the main command's id.
  m_shell.OnCmdMsg(1447, CN_COMMAND, nullptr);
  EXPECT_EQ(getDocEditMgr()->getRestartCommand(), 33323);
  getDocEditMgr()->abortEditors(nullptr);
  // A factory that makes nothing starts nothing and leaves the restart as it was.
  m_shell.setRestart(-40000, false);
  m_shell.OnCmdMsg(32772, CN_COMMAND, nullptr);
  EXPECT_EQ(getDocEditMgr()->getRoot(), nullptr);
  EXPECT_EQ(m_shell.getPendingCommand(), 40000);
  // Without a model view window no tool is enabled.
  setActiveCView(nullptr);
  EXPECT_FALSE(enabled(32771));
}

// While the project browser's tree has the focus no model window is active; the main frame
// keeps the canvas of the last one, and the tools that fit its view stay enabled.
TEST_F(DocumentCommandsTest, ToolsStayEnabledWhileTheBrowsersTreeIsActive) {
  m_modules.offer("newManyWallEditor", &makeViewTool);
  testMainFrame().m_browserShown = true;
  MFCDockableFrame* browser = testMainFrame().openProjectBrowser(&m_shell);
  ASSERT_NE(browser, nullptr);
  testMainFrame().m_pActiveCanvas = m_window->getCanvas();
  setActiveCView(nullptr);
  EXPECT_FALSE(enabled(32771)) << "neither a model window nor the tree is active";
  browser->activateFrame();
  EXPECT_TRUE(enabled(32771));
  EXPECT_FALSE(enabled(32794)) << "the view's own rules still apply";
  browser->deactivateFrame();
  EXPECT_FALSE(enabled(32771));
  testMainFrame().closeProjectBrowser();
  testMainFrame().m_browserShown = false;
  testMainFrame().m_pActiveCanvas = nullptr;
}

// The shell's open request ends the tool running in the active window first.
TEST_F(DocumentCommandsTest, AnOpenFromTheShellEndsTheRunningToolFirst) {
  m_modules.offer("newManyWallEditor", &makeViewTool);
  ASSERT_TRUE(m_shell.OnCmdMsg(32771, CN_COMMAND, nullptr));
  ASSERT_NE(getDocEditMgr()->getRoot(), nullptr);
  MFCDocManager manager;
  const AString missing(
      (std::filesystem::temp_directory_path() / "zolmo-no-such-project.zmo").string());
  manager.OnDDECommand(AString(L"[open(\"") + missing + AString(L"\")]"));
  EXPECT_EQ(getDocEditMgr()->getRoot(), nullptr) << "the tool ended";
}

TEST_F(DocumentCommandsTest, UndoWhileAToolChangedTheModelReadsAbortAndUndoesNothingElse) {
  change();
  const int before = m_doc->getUndoMgr()->getNumUndoItems();
  EXPECT_NE(m_shell.getUndoMenuText().astr().find("&Undo"), std::string::npos);
  m_doc->beginUndoTransaction(33041, ElementId(), false);
  m_doc->setDisplayAccuracy(5);
  EXPECT_EQ(m_shell.getUndoMenuText().astr(), "Abort");
  m_shell.OnEditUndo();
  // Undo only ended the tool: the transaction before it is still there to undo.
  EXPECT_EQ(m_doc->getUndoMgr()->getNumUndoItems() >= before, true);
  if (m_doc->getUndoMgr()->isInATransaction())
    m_doc->endOrAbortUndoTransaction(EoaType::kAbort, 33041);
  EXPECT_TRUE(m_doc->getUndoMgr()->isUndoValid());
  EXPECT_NE(m_shell.getUndoMenuText().astr().find("&Undo"), std::string::npos);
}

TEST_F(DocumentCommandsTest, RegenAllClearsTheCorruptMarkAfterACleanRegeneration) {
  m_shell.setModelCorrupt(true);
  EXPECT_TRUE(m_shell.OnCmdMsg(33282, CN_COMMAND, nullptr));
  EXPECT_FALSE(m_doc->isDocumentCorrupt());
}

TEST_F(DocumentCommandsTest, AFamilyIsNamedAfterItsFileName) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {{"/lib/Door.zfa", "Door"},
               {"/lib.v2/Door", "Door"},
               {"Door", "Door"},
               {"C:\\lib.v2\\Win.dow.zfa", "Win.dow"}};
  for (const auto& c : cases) EXPECT_EQ(familyNameOfPath(AString(c.path)).astr(), c.name) << c.path;
}

// The building module's start of a family changes the model as a real one would.
int beginFamily(ADocument* doc, ElementId) {
  doc->setDisplayAccuracy(7);
  return 0;
}
int finishFamily(ADocument*) { return 0; }
int failFamily(ADocument*, ElementId) { return 1; }

TEST_F(DocumentCommandsTest, AnInPlaceFamilyBecomesOneUndoStepWhenFinished) {
  m_modules.offer("beginNewFamily", &beginFamily);
  m_modules.offer("finishFamily", &finishFamily);
  const int accuracy = m_doc->getDisplayAccuracy();
  m_shell.beginInPlaceFamily(ElementId(-2000003));
  EXPECT_EQ(m_doc->getUndoMgr()->getNumBlockTransactions(), 1) << "the block stays open";
  change();
  change();
  EXPECT_TRUE(m_shell.OnCmdMsg(33119, CN_COMMAND, nullptr));
  EXPECT_EQ(m_doc->getUndoMgr()->getNumBlockTransactions(), 0);
  m_doc->getUndoMgrForWrite()->undoTransactions(1);
  EXPECT_EQ(m_doc->getDisplayAccuracy(), accuracy) << "one undo takes the whole family back";
  // A start that fails leaves no block open.
  m_modules.offer("beginNewFamily", &failFamily);
  m_shell.beginInPlaceFamily(ElementId(-2000003));
  EXPECT_EQ(m_doc->getUndoMgr()->getNumBlockTransactions(), 0);
}

class MergeStartTest : public DocumentCommandsTest {
protected:
  MergeStartTest() {
    m_dir = std::filesystem::temp_directory_path() / ("zolmo_merge_" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_dir);
    m_shell.setDocTemplate(&m_template);
    m_file = AString((m_dir / "copy.zmo").string());
    EXPECT_TRUE(m_shell.OnSaveDocument(m_file)) << m_shell.getLastError();
    MergeDouble::steps.clear();
    MergeDouble::installed = 0;
    MergeDouble::otherDoc = nullptr;
  }
  ~MergeStartTest() override {
    if (m_shell.isInMerge()) m_shell.leaveMergeMode(nullptr, nullptr);
    std::filesystem::remove_all(m_dir);
  }
  void useMerge(int conflicts) {
    setShellMergeMaker([conflicts](MFCDoc*, MFCDoc*, bool) {
      return Owner<ShellMerge>(new MergeDouble(conflicts));
    });
  }
  std::filesystem::path m_dir;
  MFCDocTemplate m_template{126, 126, false};
  AString m_file;
  ScriptedAnswerSource m_answers;
  ScopedAnswerSource m_scoped{&m_answers};
};

TEST_F(MergeStartTest, AStartLinksTheReferenceAndItsUndoAndRedoCloseAndReopenIt) {
  useMerge(0);
  ASSERT_TRUE(m_shell.mergeWithFile(m_file, false, false));
  ASSERT_TRUE(m_shell.isInMerge());
  MFCDoc* reference = m_shell.getMergePartner();
  ASSERT_NE(reference, nullptr);
  EXPECT_TRUE(reference->isMergeReference());
  EXPECT_EQ(reference->getTitle().astr(), "(Merge reference document)");
  EXPECT_EQ(m_shell.getShownToolbarId(), 373);
  EXPECT_EQ(testMainFrame().m_currentPaneSet, 373u) << "the design bar shows the merge's pane";
  EXPECT_EQ(testMainFrame().getDesignBar()->getOpenPane()->m_title.astr(), "Merge");
  EXPECT_EQ(MergeDouble::steps, (std::vector<std::string>{"correspondence", "import 1", "import 0",
                                                          "paired 1", "paired 0"}));
  EXPECT_EQ(MergeDouble::installed, 1);

  // The merge's finish ends the block; undoing the start then closes the reference and
  // keeps its model, and redoing it opens the model again in a document of its own.
  m_doc->getUndoMgrForWrite()->endOrAbortUndoTransactionBlock(EoaType::kEnd, false);
  m_doc->getUndoMgrForWrite()->undoTransactions(1);
  EXPECT_FALSE(m_shell.isInMerge());
  EXPECT_EQ(testMainFrame().m_currentPaneSet, 415u) << "the project's pane is back";
  EXPECT_EQ(m_template.documents().size(), 0u) << "the reference closed";
  m_doc->getUndoMgrForWrite()->redoTransactions(1);
  ASSERT_TRUE(m_shell.isInMerge());
  MFCDoc* again = m_shell.getMergePartner();
  EXPECT_EQ(again->getTitle().astr(), "(Merge reference document)");
  EXPECT_TRUE(again->GetPathName().isEmpty()) << "the reopened reference has no path";
  EXPECT_NE(again->getADocument(), nullptr);
  EXPECT_EQ(MergeDouble::otherDoc, again);
}

TEST_F(MergeStartTest, DocumentsWithoutSharedHistoryAreRefusedAndNothingBreaks) {
  useMerge(ShellMerge::kNoSharedHistory);
  EXPECT_FALSE(m_shell.mergeWithFile(m_file, false, false));
  EXPECT_FALSE(m_shell.isInMerge());
  ASSERT_FALSE(m_answers.questions().empty());
  EXPECT_EQ(m_answers.questions()[0].id, 10655u);
  EXPECT_NE(m_answers.questions()[0].text.astr().find("your version"), std::string::npos);
  EXPECT_EQ(m_doc->getUndoMgr()->getNumBlockTransactions(), 0) << "the start's block was aborted";
  // Without a merge maker nothing is merged.
  setShellMergeMaker({});
  EXPECT_FALSE(m_shell.mergeWithFile(m_file, false, false));
}

} // namespace
