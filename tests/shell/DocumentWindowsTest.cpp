// The windows of the documents the application makes and opens: each opened document gets
// a frame that becomes the active one, so that the main frame's commands reach it; File
// Close asks to save and leaves the next document active.

#include "frame/AnswerSource.h"
#include "frame/CmdTarget.h"
#include "frame/MessageQueue.h"
#include "journal/JournalHost.h"
#include "journal/JournalMgr.h"
#include "model/ADocument.h"
#include "shell/application/MFCApp.h"
#include "shell/application/MFCDocManager.h"
#include "shell/application/MFCDocTemplate.h"
#include "shell/application/MFCMainFrame.h"
#include "shell/application/ShellExtensions.h"
#include "shell/application/ShellJournal.h"
#include "shell/browser/MFCChildFrame.h"
#include "shell/document/MFCDoc.h"
#include "shell/view/CView.h"
#include "tarnel/ADDTable.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"

#include "ApplicationRunTest.h"
#include "support/InstalledRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

/// A model view of the documents these tests open.
class WindowsTestView : public DBView {
  DECLARE_SERIAL(WindowsTestView)
public:
  WindowsTestView() = default;
  explicit WindowsTestView(ADocument* doc) : DBView(doc, ElementId(), ElementId()) {}
  ViewType getViewType() const override { return VT_ThreeD; }
};
IMPLEMENT_SERIAL(WindowsTestView, DBView)
ADDTable WindowsTestView::describe() { return ADDTable(0); }

/// A schedule: its windows are grids, which a layer above the shell makes.
class WindowsTestSchedule : public DBView {
  DECLARE_SERIAL(WindowsTestSchedule)
public:
  WindowsTestSchedule() = default;
  explicit WindowsTestSchedule(ADocument* doc) : DBView(doc, ElementId(), ElementId()) {}
  ViewType getViewType() const override { return VT_NoScale; }
  ViewDataType getViewDataType() const override { return static_cast<ViewDataType>(2); }
};
IMPLEMENT_SERIAL(WindowsTestSchedule, DBView)
ADDTable WindowsTestSchedule::describe() { return ADDTable(0); }

namespace {

constexpr unsigned kFileNew = 57600;
constexpr unsigned kFileOpen = 57601;
constexpr unsigned kFileClose = 57602;
constexpr unsigned kFileSave = 57603;
constexpr unsigned kUndo = 57643;
constexpr unsigned kAskToSave = 61699;
// A command of the tests': a view made in its own transaction, shown in a window.
constexpr unsigned kAddView = 35991;

// The layers above, as a double: the file dialog answers with a path, a grid window is
// a plain window of the document made when asked for.
class LayersDouble : public ShellExtensions {
public:
  int runDialog(ShellDialog dialog, ShellDialogData& data) override {
    if (dialog != ShellDialog::FileName) return IDCANCEL;
    data.file.path = fileName;
    return fileName.isEmpty() ? IDCANCEL : IDOK;
  }
  CView* createViewOfKind(int kind, MFCDoc* doc) override {
    if (kind != 2 || !makeGrids) return nullptr;
    grids.push_back(new CView(doc));
    return grids.back();
  }
  AString fileName;
  bool makeGrids = true;
  std::vector<CView*> grids; // owned by their documents
};

int frameWindows() { return static_cast<int>(CView::getFrameParent()->getChildren().size()); }

class DocumentWindowsTest : public ApplicationRunTest {
protected:
  DocumentWindowsTest() : ApplicationRunTest("zolmo-windows-") {
    ShellExtensions::install(&m_layers);
    runQueuedFunctions();
  }
  ~DocumentWindowsTest() override {
    m_app.reset();
    ShellExtensions::install(nullptr);
    resetMessageQueue();
  }
  MFCApp& start(std::vector<AString> args) {
    EXPECT_TRUE(startApplication(std::move(args)));
    m_app->onCommand(kAddView, [](unsigned) {
      MFCMainFrame* main = MFCMainFrame::get();
      auto* doc = main ? dynamic_cast<MFCDoc*>(main->GetActiveDocument()) : nullptr;
      if (!doc) return;
      ADocument* model = doc->getADocument();
      model->beginUndoTransaction(1, ElementId(), false);
      auto* view = new WindowsTestView(model);
      model->endOrAbortUndoTransaction(EoaType::kEnd, 1);
      doc->openViewWindow(view->id(), ViewDataType(0));
    });
    return *m_app;
  }
  void send(unsigned id) { m_app->getMainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }
  bool enabled(unsigned id) { return isCommandEnabledOnRoute(*m_app->getMainFrame(), id); }
  MFCDoc* activeDocument() const {
    return dynamic_cast<MFCDoc*>(m_app->getMainFrame()->GetActiveDocument());
  }
  std::vector<MFCDoc*> documents() const {
    std::vector<MFCDoc*> out;
    for (int t = 0; t < m_app->getDocManager()->templateCount(); ++t)
      for (MFCDoc* doc : m_app->getDocManager()->getTemplate(t)->documents()) out.push_back(doc);
    return out;
  }
  // A project with views whose windows were open when it was saved.
  fs::path savedProjectWithWindow(const char* name, int windows = 1) {
    const fs::path path = m_root / name;
    MFCDoc made;
    EXPECT_TRUE(made.OnNewDocument(UT_Metric));
    ADocument* model = made.getADocument();
    for (int i = 0; i < windows; ++i) {
      model->beginUndoTransaction(1, ElementId(), false);
      auto* view = new WindowsTestView(model);
      model->endOrAbortUndoTransaction(EoaType::kEnd, 1);
      EXPECT_NE(made.openViewWindow(view->id(), ViewDataType(0)), nullptr);
    }
    EXPECT_TRUE(made.OnSaveDocument(AString(path.string()))) << made.getLastError();
    return path;
  }
  // The views stored in a file, read without opening a document (which would open windows).
  static int viewsIn(const fs::path& path) {
    CArchive ar = MFCDoc::readDocumentContents(path.string());
    Owner<ADocument> model = MFCDoc::readModel(ar);
    return static_cast<int>(model->getAllDBViews().size());
  }

  LayersDouble m_layers;
};

} // namespace

// File New and File Open through the application leave their document active: the main
// frame's Save, Close and, once there is something to undo, Undo reach it. A document that
// shows no view takes the commands directly; an opened project shows its saved window.
TEST_F(DocumentWindowsTest, NewAndOpenLeaveTheDocumentActiveWithItsCommandsEnabled) {
  MFCApp& app = start({});
  ASSERT_EQ(documents().size(), 1u) << "the run's File New";
  MFCDoc* made = documents()[0];
  EXPECT_EQ(activeDocument(), made);
  EXPECT_EQ(getActiveCView(), nullptr) << "the default template holds no view to show";
  EXPECT_TRUE(enabled(kFileSave));
  EXPECT_TRUE(enabled(kFileClose));
  EXPECT_FALSE(enabled(kUndo)) << "nothing done yet";
  send(kAddView);
  ASSERT_NE(getActiveMFCView(), nullptr);
  EXPECT_EQ(getActiveMFCView()->GetDocument(), made);
  EXPECT_TRUE(enabled(kUndo));

  // A second File New makes the new project the active one.
  send(kFileNew);
  ASSERT_EQ(documents().size(), 2u);
  EXPECT_EQ(activeDocument(), documents()[1]);
  EXPECT_EQ(getActiveCView(), nullptr);
  EXPECT_FALSE(enabled(kUndo)) << "the new project's undo, not the first one's";

  // File Open: the saved window opens in the frame the open made, and is the active one.
  const fs::path project = savedProjectWithWindow("p.zmo");
  m_layers.fileName = AString(project.string());
  const int framesBefore = frameWindows();
  send(kFileOpen);
  ASSERT_EQ(documents().size(), 3u);
  MFCDoc* opened = activeDocument();
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->GetPathName().astr(), project.string());
  ASSERT_EQ(opened->getViewCount(), 1);
  MFCView* window = getActiveMFCView();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window, opened->getView(0));
  ASSERT_NE(window->getCanvasBase(), nullptr);
  EXPECT_TRUE(window->getChildFrame()->IsWindowVisible());
  EXPECT_EQ(window->getChildFrame()->getView(), window);
  EXPECT_EQ(frameWindows(), framesBefore + 1);
  EXPECT_FALSE(opened->getADocument()->getDBViewIdForNextWindow().isValid())
      << "the saved window took its view";
  EXPECT_TRUE(enabled(kFileSave));
  EXPECT_FALSE(opened->IsModified());
  (void)app;
}

// Opening while a template loads (a family to load, a merge's partner) updates no frame; an
// open that fails leaves no document, no frame and the active document as it was.
TEST_F(DocumentWindowsTest, AnAccessedDocumentGetsNoWindowAndAFailedOpenLeavesNothing) {
  MFCApp& app = start({});
  const fs::path project = savedProjectWithWindow("p.zmo", 2);
  send(kFileNew);
  MFCDoc* active = activeDocument();
  ASSERT_NE(active, nullptr);
  MFCDocTemplate* projects = app.getBuildingTemplate();
  const int frames = frameWindows();

  MFCDoc* accessed = projects->accessDocumentFile(AString(project.string()));
  ASSERT_NE(accessed, nullptr) << projects->getLastError();
  EXPECT_EQ(accessed->getViewCount(), 0) << "none of its saved windows";
  EXPECT_EQ(frameWindows(), frames) << "no frame left behind";
  EXPECT_EQ(activeDocument(), active);
  EXPECT_FALSE(projects->isLoading());
  projects->releaseAccessedDocument(accessed);
  // Opened, the same file shows both its saved windows.
  MFCDoc* opened = projects->OpenDocumentFile(AString(project.string()));
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->getViewCount(), 2);
  EXPECT_EQ(frameWindows(), frames + 2);
  EXPECT_EQ(activeDocument(), opened);
  projects->closeDocument(opened);
  EXPECT_EQ(frameWindows(), frames);
  send(kFileNew);
  active = activeDocument();

  const fs::path damaged = m_root / "damaged.zmo";
  {
    std::ifstream in(project, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    bytes[bytes.size() / 2] ^= 0x5a;
    std::ofstream(damaged, std::ios::binary) << bytes;
  }
  std::ofstream(m_root / "text.zmo") << "not a document";
  for (const fs::path& bad : {m_root / "missing.zmo", m_root / "text.zmo", damaged}) {
    SCOPED_TRACE(bad.filename().string());
    EXPECT_EQ(projects->OpenDocumentFile(AString(bad.string())), nullptr);
    EXPECT_FALSE(projects->getLastError().empty());
    EXPECT_EQ(documents().size(), 3u);
    EXPECT_EQ(frameWindows(), frames);
    EXPECT_EQ(activeDocument(), active);
  }
  // A family without the building module's maker fails as a new document: nothing stays.
  MFCDocTemplate* families = app.getFamilyTemplate();
  families->assignTemplateFileName(
      AString((m_root / "install" / "templates" / "Metric.zte").string()));
  const size_t familiesBefore = families->documents().size();
  if (!families->OpenDocumentFile(AString())) {
    EXPECT_EQ(families->documents().size(), familiesBefore);
    EXPECT_EQ(frameWindows(), frames);
    EXPECT_EQ(activeDocument(), active);
  }
}

// A frame's window that keeps no canvas is replaced, in the same frame, by a window of the
// kind the document's next window shows: a schedule's grid. A window with a canvas stays,
// and so does one whose kind no layer makes.
TEST_F(DocumentWindowsTest, AScheduleWindowReplacesTheFramesFirstView) {
  start({AString(L"/Embedding")});
  MFCDocTemplate* projects = m_app->getBuildingTemplate();
  MFCDoc* doc = projects->OpenDocumentFile(AString());
  ASSERT_NE(doc, nullptr);
  ADocument* model = doc->getADocument();
  model->beginUndoTransaction(1, ElementId(), false);
  const ElementId schedule = (new WindowsTestSchedule(model))->id();
  const ElementId plan = (new WindowsTestView(model))->id();
  model->endOrAbortUndoTransaction(EoaType::kEnd, 1);

  // The framework's first window in a new frame, for the view the document reserved.
  auto firstWindow = [&](ElementId view) {
    model->setDBViewIdForNextWindow(view);
    Owner<MFCChildFrame> frame(new MFCChildFrame(doc, false));
    MFCChildFrame* raw = frame.get();
    MFCChildFrame::reserveForNextView(std::move(frame));
    doc->addView(Owner<CView>(new MFCView(doc)));
    EXPECT_EQ(MFCChildFrame::takeFrameForNextView().get(), nullptr) << "the window took the frame";
    return raw;
  };

  MFCChildFrame* frame = firstWindow(schedule);
  CView* first = frame->getView();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getCanvasBase(), nullptr) << "a model view's window shows no schedule";
  const int windows = doc->getViewCount();
  CView* replaced = projects->replaceView(frame, true);
  ASSERT_EQ(m_layers.grids.size(), 1u);
  EXPECT_EQ(replaced, m_layers.grids[0]);
  EXPECT_EQ(replaced->getChildFrame(), frame) << "the grid shows in the same frame";
  EXPECT_EQ(frame->getView(), replaced);
  EXPECT_EQ(doc->getViewCount(), windows) << "the first window went";
  EXPECT_EQ(getActiveCView(), replaced);
  EXPECT_TRUE(frame->IsWindowVisible());
  EXPECT_FALSE(model->getDBViewIdForNextWindow().isValid());

  MFCChildFrame* planFrame = firstWindow(plan);
  CView* planWindow = planFrame->getView();
  ASSERT_NE(planWindow->getCanvasBase(), nullptr);
  EXPECT_EQ(projects->replaceView(planFrame, true), planWindow) << "a window with a canvas stays";

  m_layers.makeGrids = false;
  MFCChildFrame* refused = firstWindow(schedule);
  CView* kept = refused->getView();
  EXPECT_EQ(projects->replaceView(refused, true), kept);
  EXPECT_EQ(kept->getChildFrame(), refused) << "no grid: the window keeps its frame";
}

// File Close asks a modified document through the answer source: Yes saves and closes, No
// closes without saving, Cancel keeps it open and active. Closing the last document leaves
// the document commands disabled; closing one of two leaves the other active.
TEST_F(DocumentWindowsTest, CloseAsksToSaveAndActivatesTheNextDocument) {
  start({});
  const struct {
    int answer;
    bool closes;
    bool saves;
  } cases[] = {{IDYES, true, true}, {IDNO, true, false}, {IDCANCEL, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    const fs::path project =
        savedProjectWithWindow(("c" + std::to_string(c.answer) + ".zmo").c_str());
    m_layers.fileName = AString(project.string());
    send(kFileOpen);
    MFCDoc* doc = activeDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetPathName().astr(), project.string());
    const size_t open = documents().size();
    send(kAddView);
    ASSERT_TRUE(doc->IsModified());
    const size_t asked = m_answers.questions().size();
    m_answers.push(c.answer);
    send(kFileClose);
    ASSERT_EQ(m_answers.questions().size(), asked + 1);
    EXPECT_EQ(m_answers.questions()[asked].id, kAskToSave);
    EXPECT_NE(m_answers.questions()[asked].text.astr().find(project.filename().string()),
              std::string::npos);
    EXPECT_EQ(documents().size(), c.closes ? open - 1 : open);
    EXPECT_EQ(viewsIn(project), c.saves ? 2 : 1);
    if (c.closes) {
      EXPECT_NE(activeDocument(), doc);
      EXPECT_EQ(activeDocument(), documents().back()) << "the run's first project is active again";
    } else {
      EXPECT_EQ(activeDocument(), doc);
      EXPECT_TRUE(doc->IsModified());
      send(kFileSave);
      EXPECT_FALSE(doc->IsModified());
      send(kFileClose);
      EXPECT_EQ(m_answers.questions().size(), asked + 1) << "an unmodified document asks nothing";
    }
  }
  // The run's own project is the last one: closed, nothing is active and the document
  // commands are disabled.
  ASSERT_EQ(documents().size(), 1u);
  send(kFileClose);
  EXPECT_TRUE(documents().empty());
  EXPECT_EQ(activeDocument(), nullptr);
  EXPECT_EQ(getActiveCView(), nullptr);
  for (unsigned id : {kFileSave, kFileClose, kUndo}) EXPECT_FALSE(enabled(id)) << id;
  EXPECT_TRUE(enabled(kFileNew));
}

// A recorded Close, answered No to the question, replays on a fresh run without anybody to
// answer: the same document closes unsaved, and the replay records the same close.
TEST_F(DocumentWindowsTest, ARecordedCloseReplays) {
  ShellHostScope host;
  start({});
  send(kAddView);
  m_answers.push(IDNO);
  send(kFileClose);
  ASSERT_TRUE(documents().empty());
  m_app->OnJournalStop();
  const std::string first = m_journal;
  for (const char* line : {" , 57602 , ID_FILE_CLOSE", "QelJrn.Data \"MessageBox\"", "\"IDNO\""})
    EXPECT_NE(first.find(line), std::string::npos) << line << "\n" << first;

  const fs::path journal = m_root / "close.txt";
  std::ofstream(journal, std::ios::binary) << first;
  const size_t asked = m_answers.questions().size();
  start({AString(journal.string())});
  EXPECT_EQ(m_app->Run(), 0);
  EXPECT_TRUE(m_app->journalMgr()->lastPlaybackResult().finished)
      << m_app->journalMgr()->lastPlaybackResult().message.astr();
  EXPECT_EQ(m_answers.questions().size(), asked) << "the journal answered";
  EXPECT_TRUE(documents().empty());
  EXPECT_EQ(activeDocument(), nullptr);
  m_app->OnJournalStop();
  for (const char* line : {" , 57602 , ID_FILE_CLOSE", "\"IDNO\""})
    EXPECT_NE(m_journal.find(line), std::string::npos) << line << "\n" << m_journal;
}

// A window the document opens on one of its views sets itself up once as it first shows:
// the screen's resolution and its page rectangle go into the journal, which a replay on
// another screen or window size reads back.
TEST_F(DocumentWindowsTest, AWindowTheDocumentOpensIsSetUpOnceAsItFirstShows) {
  ShellHostScope host;
  start({});
  send(kAddView);
  auto* window = dynamic_cast<MFCView*>(getActiveCView());
  ASSERT_NE(window, nullptr) << "the new window is the active one";
  m_app->OnJournalStop();
  auto count = [this](const char* text) {
    size_t n = 0;
    for (size_t at = m_journal.find(text); at != std::string::npos;
         at = m_journal.find(text, at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(count("QelJrn.Data \"Resolution\""), 1u) << m_journal;
  EXPECT_EQ(count("QelJrn.Data \"PageRect\""), 1u) << m_journal;
}

// A window requested through the queue for a view that has gone before the queue ran (its
// making undone), or of a document that has closed since, is not opened: the request is
// dropped, and the document keeps the windows it had.
TEST_F(DocumentWindowsTest, AQueuedWindowOfAViewThatHasGoneIsDropped) {
  start({});
  MFCDoc* doc = activeDocument();
  ASSERT_NE(doc, nullptr);
  ADocument* model = doc->getADocument();
  model->beginUndoTransaction(1, ElementId(), false);
  const ElementId view = (new WindowsTestView(model))->id();
  model->endOrAbortUndoTransaction(EoaType::kEnd, 1);
  const int windows = doc->getViewCount();
  model->gotoDBView(view, false, false);
  model->getUndoMgrForWrite()->undoTransactions(1);
  ASSERT_EQ(model->getElement(view), nullptr);
  runQueuedFunctions();
  EXPECT_EQ(doc->getViewCount(), windows);

  model->beginUndoTransaction(1, ElementId(), false);
  const ElementId kept = (new WindowsTestView(model))->id();
  model->endOrAbortUndoTransaction(EoaType::kEnd, 1);
  model->gotoDBView(kept, false, false);
  m_answers.push(IDNO);
  send(kFileClose);
  ASSERT_TRUE(documents().empty());
  runQueuedFunctions();
  EXPECT_TRUE(documents().empty());
}
