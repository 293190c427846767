// Files dropped on a view window of a new project, recorded and replayed: a door family file
// loads into the project and starts the door placement tool with the family's type made the
// default; a folder is refused with its message. A tool with an open transaction when a
// family is dropped ends before the family loads, so its abort keeps the family. And a page
// printed from a second window, replayed on another screen and a window of another size:
// the same view, history and page.

#include "ViewReplayFixture.h"

#include "family/FamilyBase.h"
#include "frame/AnswerSource.h"
#include "frame/MessageBox.h"
#include "model/ElemTable.h"
#include "params/Symbol.h"
#include "params/SymbolIdMgr.h"
#include "shell/application/MFCApp.h"
#include "shell/document/PrintSettings.h"
#include "support/InstalledRun.h"
#include "support/NamedModules.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Options.h"
#include "vospin/ADC.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kDoors = -2000023;
constexpr int kDoorCommand = 32772;

/// The building module's family, as it adds one to a project.
class DroppedFamily : public FamilyBase {
  DECLARE_SERIAL(DroppedFamily)
public:
  DroppedFamily() = default;
  explicit DroppedFamily(ADocument* doc) : FamilyBase(doc) {}
  void updateFamilyAfterDeletion(void*, void*, void*, void*) override {}
};

/// The family's one type, its own master.
class DroppedType : public Symbol {
  DECLARE_SERIAL(DroppedType)
public:
  DroppedType() = default;
  explicit DroppedType(const ControlledDocAccess& access) : Symbol(access) {}
  ElementId getCategoryId() const override { return ElementId(kDoors); }
  ElementId getMasterSymbolId() const override { return id(); }
  FamilyBase* getFamily() const override {
    return dynamic_cast<FamilyBase*>(getControlledDocAccess().getElement(m_family));
  }
  FamilyBase* getFamilyBase() const override { return getFamily(); }

  ElementId m_family;
};

} // namespace

IMPLEMENT_SERIAL(DroppedFamily, FamilyBase)
ADDTable DroppedFamily::describe() { return ADDTable(1); }
IMPLEMENT_SERIAL(DroppedType, Symbol)
ADDTable DroppedType::describe() { return ADDTable(1).field<&DroppedType::m_family>("m_family"); }

namespace {

/// The door placement tool of the stand-in module.
class DoorPlacer : public Editor {
public:
  int statusPrompt() override { return 0; }
};

/// A tool in the middle of a change: its transaction is open and holds a new element.
class HalfDoneTool : public Editor {
public:
  explicit HalfDoneTool(ADocument* doc) {
    doc->beginUndoTransaction(33041, ElementId(), false);
    auto* element = new MovableElem(ControlledDocAccess(doc));
    doc->addElement(element);
    added = element->id();
  }
  int statusPrompt() override { return 0; }
  static inline ElementId added;
};

// The building module's side of loading a family: the family element and its type.
Err addFamilyToDocument(ADocument* target, ADocument*, const AString& name, ElementId* familyId,
                        bool) {
  auto* family = new DroppedFamily(target);
  target->addElement(family);
  family->setFamilyCategoryId(ElementId(kDoors));
  family->setName(name);
  auto* type = new DroppedType(ControlledDocAccess(target));
  type->m_family = family->id();
  target->addSymbol(type);
  type->setName(name);
  *familyId = family->id();
  return ErrSuccess;
}
Editor* newManyDoorEditor(ADocument*) { return new DoorPlacer; }

/// What a drop gives the document.
struct Loaded {
  int families = 0;
  AString familyName;
  AString defaultDoorType;
};

/// The view window of the session in an application that opens documents (embedded: no
/// window, journal or document of its own), with the building module's family loading, a
/// stand-in door family file (a stored document) and a folder to drop.
class ViewDropReplayTest : public view_replay::ViewReplayTest {
protected:
  ViewDropReplayTest() {
    m_app.m_installedFolder = AString((m_run.root() / "install").string());
    EXPECT_TRUE(m_app.InitInstance({AString(L"/Embedding")}));
    // The test's main window stays the one commands and the journal go through.
    m_app.m_pMainWnd = &testMainFrame();
    m_modules.offer("addFamilyToDocument", &addFamilyToDocument);
    m_modules.offer("newManyDoorEditor", &newManyDoorEditor);
    MFCDoc family;
    family.OnNewDocument(UT_Metric);
    EXPECT_TRUE(family.OnSaveDocument(m_doorFile)) << family.getLastError();
    fs::create_directories(m_folder);
  }
  ~ViewDropReplayTest() override { getDocEditMgr()->abortEditors(nullptr); }

  void drop(const AString& path) {
    Arr<AString> paths;
    paths.append(path);
    m_window->openDroppedFiles(&paths);
  }
  Loaded loaded() const {
    Loaded out;
    ElemRecIter it;
    for (m_doc->initElemRecIter(&it); !it.isDone(); it.increment())
      if (auto* family = dynamic_cast<DroppedFamily*>(it.getElement())) {
        ++out.families;
        out.familyName = family->getName();
      }
    const ElementId type = getSymbolIdMgr(m_doc)->getDefFamilySymId(ElementId(kDoors));
    if (Element* element = type.isValid() ? m_doc->getElement(type) : nullptr) {
      AString name;
      out.defaultDoorType = element->getName(&name);
    }
    return out;
  }
  bool doorToolRuns() const {
    return dynamic_cast<DoorPlacer*>(getDocEditMgr()->getTailEditor()) != nullptr &&
           getDocEditMgr()->getRestartCommand() == kDoorCommand;
  }

  InstalledRun m_run{"zolmo-view-drop-"};
  MFCApp m_app;
  NamedModules m_modules;
  AString m_doorFile{(m_run.root() / "Door.zfa").string()};
  fs::path m_folder = m_run.root() / "Library.zfa";
  ScriptedAnswerSource m_answers;
  ScopedAnswerSource m_installed{&m_answers};
};

} // namespace

TEST_F(ViewDropReplayTest, ADroppedDoorFamilyStartsItsToolAndAFolderIsRefusedAlikeWhenReplayed) {
  std::string recorded;
  {
    ScopedJournalMgr journal;
    journal.startRecording();
    startTool();
    drop(m_doorFile);
    drop(AString(m_folder.string()));
    EXPECT_EQ(journalEventDepth, 1) << "the refused drop's event is closed";
    recorded = journal.stopRecording();
  }
  const Loaded user = loaded();
  EXPECT_EQ(user.families, 1);
  EXPECT_EQ(user.familyName.astr(), "Door");
  EXPECT_EQ(user.defaultDoorType.astr(), "Door") << "the family's type is the doors' default";
  EXPECT_TRUE(doorToolRuns()) << "the folder's refusal leaves the door tool running";
  ASSERT_EQ(m_answers.questions().size(), 1u);
  EXPECT_EQ(m_answers.questions()[0].id, 10943u) << "the folder names no file";
  EXPECT_FALSE(m_doc->getUndoMgr()->isInATransaction());
  size_t drops = 0;
  for (size_t at = recorded.find("QelJrn.DropFiles"); at != std::string::npos;
       at = recorded.find("QelJrn.DropFiles", at + 1))
    ++drops;
  EXPECT_EQ(drops, 2u) << recorded;
  EXPECT_EQ(ScopedJournalMgr::valueLines(recorded, "Dropped File Name").size(), 2u) << recorded;

  // Back to the project before the drop: the load and the type's change undone, the select
  // tool running.
  getDocEditMgr()->abortEditors(nullptr);
  m_doc->getUndoMgrForWrite()->undoTransactions(2);
  ASSERT_EQ(loaded().families, 0);
  startTool();
  JournalPlaybackResult replayed;
  {
    ScopedJournalMgr journal;
    replayed = journal.playText(recorded);
  }
  EXPECT_TRUE(replayed.finished) << replayed.message.astr() << "\n" << recorded;
  const Loaded again = loaded();
  EXPECT_EQ(again.families, 1);
  EXPECT_EQ(again.familyName.astr(), "Door");
  EXPECT_EQ(again.defaultDoorType.astr(), "Door");
  EXPECT_TRUE(doorToolRuns());
  EXPECT_EQ(m_answers.questions().size(), 1u) << "the replay answers the refusal from the journal";
  EXPECT_FALSE(m_doc->getUndoMgr()->isInATransaction());

  // A drop on a window that is not there stops the replay, naming the document and view.
  const std::string gone = std::regex_replace(
      recorded, std::regex("(QelJrn\\.DropFiles [^\r\n]* , )\"[^\"\r\n]*\""), "$1\"Gone\"");
  ASSERT_NE(gone, recorded);
  {
    ScopedJournalMgr journal;
    replayed = journal.playText(gone);
  }
  EXPECT_FALSE(replayed.finished);
  const std::string message = replayed.message.astr();
  EXPECT_NE(message.find("on DropFiles , window for "), std::string::npos) << message;
  EXPECT_NE(message.find(" Gone does not exist"), std::string::npos) << message;
}

// A drop on the second of two windows that show one title (two views of one name) is
// recorded with the window's place and replayed onto that window, not the first.
TEST_F(ViewDropReplayTest, ADropOnTheSecondWindowOfATitleReplaysOntoThatWindow) {
  FixtureView* twin = nullptr;
  transaction([&] { twin = new FixtureView(m_doc); });
  MFCView* first = m_window;
  MFCView* second = openWindow(twin->id(), 400, 300);
  ASSERT_EQ(second->getCanvasBase()->getCanvasTitleForUI().wstr(),
            first->getCanvasBase()->getCanvasTitleForUI().wstr());
  auto droppedInto = [&] {
    Editor* tool = getDocEditMgr()->getTailEditor();
    return tool ? tool->getCanvas() : nullptr;
  };
  std::string recorded;
  {
    ScopedJournalMgr journal;
    journal.startRecording();
    startTool();
    Arr<AString> paths;
    paths.append(m_doorFile);
    second->openDroppedFiles(&paths);
    recorded = journal.stopRecording();
  }
  ASSERT_TRUE(doorToolRuns());
  EXPECT_EQ(droppedInto(), second->getCanvas());
  EXPECT_NE(recorded.find(" #2\""), std::string::npos) << recorded;

  getDocEditMgr()->abortEditors(nullptr);
  m_doc->getUndoMgrForWrite()->undoTransactions(2);
  ASSERT_EQ(loaded().families, 0);
  setActiveCView(first);
  startTool();
  JournalPlaybackResult replayed;
  {
    ScopedJournalMgr journal;
    replayed = journal.playText(recorded);
  }
  EXPECT_TRUE(replayed.finished) << replayed.message.astr() << "\n" << recorded;
  EXPECT_EQ(loaded().families, 1);
  ASSERT_TRUE(doorToolRuns());
  EXPECT_EQ(droppedInto(), second->getCanvas()) << "the replay dropped onto the first window";
}

TEST_F(ViewDropReplayTest, AToolsOpenTransactionEndsBeforeTheDroppedFamilyLoads) {
  startEditor(&m_shell, new HalfDoneTool(m_doc), 33000);
  ASSERT_TRUE(m_doc->getUndoMgr()->isInATransaction());
  drop(m_doorFile);
  EXPECT_EQ(m_doc->getElement(HalfDoneTool::added), nullptr) << "the tool's change is aborted";
  const Loaded after = loaded();
  EXPECT_EQ(after.families, 1) << "the family is loaded outside the tool's transaction";
  EXPECT_EQ(after.defaultDoorType.astr(), "Door");
  EXPECT_TRUE(doorToolRuns());
  EXPECT_FALSE(m_doc->getUndoMgr()->isInATransaction());
  // The load and the type's change are transactions of their own.
  m_doc->getUndoMgrForWrite()->undoTransactions(1);
  EXPECT_EQ(loaded().families, 1);
  EXPECT_FALSE(loaded().defaultDoorType.astr() == "Door");
  m_doc->getUndoMgrForWrite()->undoTransactions(1);
  EXPECT_EQ(loaded().families, 0);
}

namespace {

/// The print settings of the run as they were.
struct PrintSettingsKept {
  PrintSettings saved = PrintSettings::get();
  ~PrintSettingsKept() { PrintSettings::get() = saved; }
};

/// What a replay must give again of a window's view: its zoom and pan, its previous views,
/// how many next views it has, and the screen's millimetres a pixel.
struct WindowView {
  PanZoomState current;
  std::vector<PanZoomState> previous;
  int next = 0;
  double pageToMM = 0;
};

/// The plan's element drawn as a line, the headless printer writing into a folder of the
/// test, a screen of 1280 x 1024 pixels at 96 dots per inch, and a command of the test's
/// that opens a second window on the plan.
class ViewPrintReplayTest : public view_replay::ViewReplayTest {
protected:
  static constexpr unsigned kOpenWindow = 35993;
  ViewPrintReplayTest() {
    testMainFrame().onCommand(
        kOpenWindow, [this](unsigned) { m_shell.openViewWindow(m_viewId, VDT_ModelView); },
        [](CCmdUI& ui) { ui.Enable(true); });
    fs::remove_all(m_pages);
    fs::create_directories(m_pages);
    Options::instance().setString("PrintFolder", AString(m_pages.string()));
    MFCView::setScreen(1280, 1024, 96);
    m_doc->beginUndoTransaction(33041, ElementId(), false);
    giveLineGraphics(m_doc->getElement(m_element), Vec3{1, 1, 0}, Vec3{9, 5, 0});
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
    PrintSettings::get().zoomMode = 1;
    PrintSettings::get().zoomPercent = 100;
    PrintSettings::get().placement = 1;
  }
  ~ViewPrintReplayTest() override {
    testMainFrame().removeCommand(kOpenWindow);
    Options::instance().remove("PrintFolder");
    MFCView::setScreen(1280, 1024, 96);
    std::error_code ec;
    fs::remove_all(m_pages, ec);
  }
  void send(unsigned id) {
    testMainFrame().SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    runQueuedFunctions();
  }
  static WindowView viewOf(MFCView* window) {
    WindowView v;
    const Canvas::ViewHistory history = window->getCanvas()->saveViewHistory();
    v.current = history.current;
    for (const PanZoomState& state : history.prev) v.previous.push_back(state);
    v.next = history.next.size();
    v.pageToMM = window->getCanvas()->pageToMMScale();
    return v;
  }
  /// The pages the headless printer wrote, in the order of their numbers.
  std::vector<fs::path> pages() const {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(m_pages)) out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
  }
  static PixelImage loadPage(const fs::path& path) {
    PixelImage image;
    std::string error;
    EXPECT_TRUE(image.loadPng(path.string(), &error)) << error;
    return image;
  }

  PrintSettingsKept m_kept;
  fs::path m_pages = fs::temp_directory_path() / ("zolmo-view-pages-" + std::to_string(::getpid()));
};

void expectSameState(const PanZoomState& a, const PanZoomState& b, const std::string& what) {
  EXPECT_NEAR(a.scale, b.scale, 1e-9 * b.scale) << what;
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(a.origin[i], b.origin[i], 1e-6) << what << " " << i;
}

void expectSameView(const WindowView& a, const WindowView& b, const char* what) {
  expectSameState(a.current, b.current, what);
  ASSERT_EQ(a.previous.size(), b.previous.size()) << what;
  for (size_t i = 0; i < a.previous.size(); ++i)
    expectSameState(a.previous[i], b.previous[i],
                    std::string(what) + ", previous view " + std::to_string(i));
  EXPECT_EQ(a.next, b.next) << what;
  EXPECT_DOUBLE_EQ(a.pageToMM, b.pageToMM) << what;
}

} // namespace

TEST_F(ViewPrintReplayTest, APrintedPageReplaysPixelForPixelOnAnotherScreenAndWindowSize) {
  constexpr unsigned kZoomFit = 32782, kZoomOut = 32781, kPrint = 57608;
  std::string recorded;
  WindowView beforePrint, afterPrint;
  {
    ScopedJournalMgr journal;
    journal.startRecording();
    startTool();
    // A second window on the plan: it is set up with the screen's resolution and its page.
    send(kOpenWindow);
    MFCView* window = getActiveMFCView();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window, m_window);
    window->onMouseWheel(0, 120, 300, 200);
    window->onHScroll(1, 0);
    send(kZoomFit);
    send(kZoomOut);
    beforePrint = viewOf(window);
    send(kPrint);
    afterPrint = viewOf(window);
    recorded = journal.stopRecording();
    // Closed again: the replay opens its own.
    window->destroyFrame();
    setActiveCView(m_window);
  }
  for (const char* value : {"\"Resolution\"", "\"PageRect\""})
    EXPECT_NE(recorded.find(value), std::string::npos) << value << "\n" << recorded;
  expectSameView(afterPrint, beforePrint, "printing leaves the screen's view as it was");
  EXPECT_DOUBLE_EQ(beforePrint.pageToMM, 271.0 / 1024);
  std::vector<fs::path> printed = pages();
  ASSERT_EQ(printed.size(), 1u);
  const PixelImage page = loadPage(printed[0]);
  EXPECT_GT(page.getWidth() * page.getHeight() - page.count(0x00FFFFFF), 0)
      << "the line is on the page";

  // Another screen, and the replay's window sized by its frame as soon as it opens: the
  // recorded resolution and page rectangle stand for the recording's.
  MFCView::setScreen(1920, 1200, 144);
  MFCView* replayWindow = nullptr;
  std::pair<double, double> pageSeen;
  std::vector<std::string> lines;
  for (size_t at = 0; at < recorded.size();) {
    size_t end = recorded.find('\n', at);
    if (end == std::string::npos) end = recorded.size();
    std::string line = recorded.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A value's continuation line goes onto its first.
    if (!lines.empty() && lines.back().size() > 1 &&
        lines.back().compare(lines.back().size() - 2, 2, " _") == 0) {
      lines.back().pop_back();
      line = lines.back() + line.substr(std::min(line.find_first_not_of(' '), line.size()));
      lines.pop_back();
    }
    lines.push_back(line);
    at = end + 1;
  }
  JournalPlaybackResult replayed;
  {
    ScopedJournalMgr journal;
    replayed = journal.play(lines, [&](int) {
      MFCView* active = getActiveMFCView();
      if (replayWindow) {
        double lb[3], rt[3];
        replayWindow->getCanvas()->getPageRect(lb, rt);
        pageSeen = {rt[0] - lb[0], rt[1] - lb[1]};
      }
      if (replayWindow || !active || active == m_window) return;
      replayWindow = active;
      replayWindow->resize(0, 640, 360);
    });
  }
  EXPECT_TRUE(replayed.finished) << replayed.message.astr() << "\n" << recorded;
  ASSERT_NE(replayWindow, nullptr) << "the replay opened the window";
  ASSERT_EQ(replayWindow, getActiveMFCView());
  int width = 0, height = 0;
  replayWindow->getClientSize(&width, &height);
  EXPECT_EQ(width, 640) << "the replay ran on a window of another size";
  EXPECT_EQ(pageSeen, (std::pair<double, double>{800, 600}))
      << "the replay's page is the recorded one";
  expectSameView(viewOf(replayWindow), afterPrint, "the replay's view");
  printed = pages();
  ASSERT_EQ(printed.size(), 2u) << "the replay printed a page of its own";
  EXPECT_TRUE(loadPage(printed[1]) == page) << "the replay's page equals the recorded one";
}
