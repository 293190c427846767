// The project browser's own view and its element commands: the tree has a canvas of the
// document's browser view, is filled for that view, closes when the view or its drawing
// goes, gives its items their images, and offers every command to the selected item's
// element, with the browser's canvas, before its own routing.

#include "CanvasFixture.h"

#include "canvas/CanvasBase.h"
#include "frame/CmdTarget.h"
#include "journal/JournalHost.h"
#include "model/ADocument.h"
#include "model/ElemTable.h"
#include "shell/application/MFCMainFrame.h"
#include "shell/application/ShellCommands.h"
#include "shell/application/ShellJournal.h"
#include "shell/browser/MFCChildFrame.h"
#include "shell/browser/MFCTreeView.h"
#include "support/NamedModules.h"
#include "support/TestMainFrame.h"
#include "views/ActionUI.h"
#include "views/DBDrawing.h"
#include "views/ViewTestKit.h"
#include "views/WindowState.h"
#include "vospin/Pick.h"

#include <string>
#include <vector>

namespace {

/// A type that answers one command of its own and Properties, and disables another.
class CommandedType : public Element {
  DECLARE_SERIAL(CommandedType)
public:
  CommandedType() = default;
  explicit CommandedType(const ControlledDocAccess& access) : Element(access) {}
  void move(const double* const, Arr<Atom>*) override {}
  bool onCommand(CanvasInterface* canvas, const Pick* pick, int command, Editor**, Err*) override {
    if (command != kOwn && command != kProperties) return false;
    ran.push_back(command);
    picked = pick ? pick->getElementId() : ElementId();
    canvases.push_back(canvas);
    return true;
  }
  bool onUpdateCommand(CanvasInterface* canvas, bool, const Pick*, int command,
                       ActionUI* ui) override {
    if (command != kOwn && command != kProperties && command != kDisabled) return false;
    canvases.push_back(canvas);
    setActionUIState(ui, command != kDisabled, command == kDisabled);
    return true;
  }
  static constexpr int kOwn = 40311;
  static constexpr int kDisabled = 40312;
  static constexpr int kProperties = 32779;
  std::vector<int> ran;
  ElementId picked;
  /// The canvas each command and update came with.
  std::vector<CanvasInterface*> canvases;
};

} // namespace

IMPLEMENT_SERIAL(CommandedType, Element)
ADDTable CommandedType::describe() { return ADDTable(1); }

namespace {

DBView* s_filledFor = nullptr;
int s_fills = 0;
// The type the module's tree shows under a folder, when there is one.
ElementId s_treeType;
void recordFill(DBView* view, MFCTreeView* tree, bool) {
  s_filledFor = view;
  ++s_fills;
  if (!s_treeType.isValid()) return;
  MFCTreeView::Item* folder = tree->addItem(nullptr, AString(L"Families"), 8, ElementId());
  tree->addItem(folder, AString(L"Door"), MFCTreeView::kTypeItem, s_treeType);
}
DBView* s_clickedFor = nullptr;
ElementId s_clicked;
void recordStateImageClick(DBView* view, ElementId id) {
  s_clickedFor = view;
  s_clicked = id;
}

constexpr unsigned kProjectBrowserCommand = 32957;

class BrowserViewTest : public CanvasFixture {
protected:
  BrowserViewTest() {
    m_modules.offer("updateProjectTree", &recordFill);
    m_modules.offer("processLClickStateImage", &recordStateImageClick);
    s_filledFor = nullptr;
    s_fills = 0;
    s_clickedFor = nullptr;
    s_clicked = ElementId();
    s_treeType = ElementId();
    transaction([&] {
      m_browserView = new VTView(m_doc, ViewType(7));
      m_type = new CommandedType(ControlledDocAccess(m_doc));
      m_doc->addElement(m_type);
    });
    testMainFrame().m_browserShown = true;
  }
  ~BrowserViewTest() override {
    testMainFrame().closeProjectBrowser();
    runQueuedFunctions();
    CanvasBase::setWindowStateForNextWindow(nullptr);
    m_doc->setDBViewIdForNextWindow(ElementId());
    testMainFrame().SetActiveView(nullptr, nullptr);
  }
  /// The user shows the browser with its toggle, through the main frame's route.
  void toggleBrowser() {
    testMainFrame().SetActiveView(nullptr, &m_shell);
    testMainFrame().SendMessage(WM_COMMAND, MAKEWPARAM(kProjectBrowserCommand, 0), 0);
  }
  int elementCount() const {
    int n = 0;
    for (ElemRecIter it(*m_doc); !it.isDone(); it.increment()) ++n;
    return n;
  }
  ElementId browserDrawing() const {
    return getDBDrawingIdFromActiveDBViewId(m_doc, m_browserView->id());
  }
  MFCTreeView* tree() const {
    MFCDockableFrame* frame = testMainFrame().getProjectBrowserFrame();
    return frame ? frame->getTreeView() : nullptr;
  }
  /// The browser opened as the document shows it, with a folder and the type's item.
  MFCTreeView* openBrowser() {
    m_shell.showBrowserView();
    MFCTreeView* shown = tree();
    if (!shown) return nullptr;
    shown->setFiller([this](MFCTreeView& t, bool) {
      MFCTreeView::Item* folder = t.addItem(nullptr, AString(L"Families"), 8, ElementId());
      t.addItem(folder, AString(L"Door"), MFCTreeView::kTypeItem, m_type->id());
    });
    shown->OnUpdate();
    return shown;
  }
  bool update(MFCTreeView& t, unsigned id, CCmdUI& ui) {
    return t.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui);
  }

  NamedModules m_modules;
  VTView* m_browserView = nullptr;
  CommandedType* m_type = nullptr;
};

TEST_F(BrowserViewTest, TheTreeIsFilledForTheDocumentsBrowserViewAndClosesWhenItGoes) {
  m_shell.showBrowserView();
  ASSERT_NE(tree(), nullptr);
  EXPECT_EQ(tree()->getBrowserViewId(), m_browserView->id());
  EXPECT_EQ(s_filledFor, m_browserView)
      << "the building module fills the tree for the browser's view";
  const int fills = s_fills;
  m_doc->updateAllViews(nullptr, 0, nullptr);
  EXPECT_EQ(s_fills, fills + 1);

  // The view is deleted: the update after it closes the browser instead of filling it.
  transaction([&] { m_doc->deleteElementAndChildren(m_browserView->id()); });
  m_doc->updateAllViews(nullptr, 0, nullptr);
  EXPECT_EQ(s_fills, fills + 1) << "no fill for a view that is gone";
  ASSERT_NE(tree(), nullptr) << "the frame closes after the update, not inside it";
  runQueuedFunctions();
  EXPECT_EQ(testMainFrame().getProjectBrowserFrame(), nullptr);
}

// The browser shown by its toggle has a canvas of its own: the browser view through that
// view's drawing. It takes a window state reserved for that drawing, and leaves a state or
// a view reserved for another window to that window. Opening it changes nothing stored.
TEST_F(BrowserViewTest, TheToggledBrowsersCanvasShowsItsViewAndTakesOnlyItsOwnWindowState) {
  struct Case {
    const char* what;
    bool ownDrawing;
  };
  for (const Case& c :
       {Case{"a state of a model window", false}, Case{"a state of the browser", true}}) {
    SCOPED_TRACE(c.what);
    testMainFrame().closeProjectBrowser();
    testMainFrame().m_browserShown = false;
    auto* state = new WindowState;
    state->setDBDrawingId(c.ownDrawing ? browserDrawing() : m_canvas->getDBDrawingId());
    state->setScreenCoords(200, 600, 10, 20, 30, 40);
    CanvasBase::setWindowStateForNextWindow(state);
    m_doc->setDBViewIdForNextWindow(m_view->id());
    const int elements = elementCount();
    s_filledFor = nullptr;

    toggleBrowser();
    ASSERT_NE(tree(), nullptr);
    CanvasBase* canvas = tree()->getCanvasBase();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->getDBViewId(), m_browserView->id());
    EXPECT_EQ(canvas->getDBDrawingId(), browserDrawing());
    EXPECT_EQ(canvas->getADocument(), m_doc);
    EXPECT_EQ(s_filledFor, m_browserView) << "the module fills the tree for the canvas's view";
    EXPECT_EQ(m_doc->getDBViewIdForNextWindow(), m_view->id())
        << "the other window's view stays reserved";
    EXPECT_EQ(elementCount(), elements);
    const WindowRect placed = tree()->getFrameRect();
    if (c.ownDrawing) {
      EXPECT_EQ(CanvasBase::getWindowStateForNextWindow(), nullptr) << "the browser took its state";
      EXPECT_EQ(std::vector<int>({placed.left, placed.top, placed.right, placed.bottom}),
                std::vector<int>({10, 20, 210, 620}));
    } else {
      EXPECT_EQ(CanvasBase::getWindowStateForNextWindow(), state) << "left for the model window";
      EXPECT_TRUE(placed.isNull());
    }
    CanvasBase::setWindowStateForNextWindow(nullptr);
    m_doc->setDBViewIdForNextWindow(ElementId());
  }
  // The frame's text is the document's title and the browser view's.
  AString viewTitle;
  m_browserView->getTitleFormatted(&viewTitle);
  ASSERT_FALSE(viewTitle.isEmpty());
  EXPECT_EQ(testMainFrame().getProjectBrowserFrame()->getWindowText(),
            AString(L"Untitled - ") + viewTitle);
}

// The canvas shows the view through its drawing: the drawing gone, the browser closes as
// it does when the view goes.
TEST_F(BrowserViewTest, TheBrowserClosesWhenItsDrawingGoes) {
  toggleBrowser();
  ASSERT_NE(tree(), nullptr);
  ASSERT_NE(tree()->getCanvasBase(), nullptr);
  const int fills = s_fills;
  transaction([&] { m_doc->deleteElementAndChildren(browserDrawing()); });
  ASSERT_NE(m_doc->getElement(m_browserView->id()), nullptr) << "the view itself stays";
  m_doc->updateAllViews(nullptr, 0, nullptr);
  EXPECT_EQ(s_fills, fills);
  runQueuedFunctions();
  EXPECT_EQ(testMainFrame().getProjectBrowserFrame(), nullptr);
}

TEST_F(BrowserViewTest, ItemsHaveTheirKindsImagesAndSwatchesTheirStateImages) {
  const std::pair<int, int> kinds[] = {{1, 0},  {2, 1},  {5, 4},   {8, 7},
                                       {0, -1}, {9, -1}, {12, -1}, {15, -1}};
  for (auto [kind, image] : kinds) EXPECT_EQ(MFCTreeView::getItemImageIdx(kind), image) << kind;
  struct Swatch {
    int colour, lineStyle, index;
  };
  const Swatch swatches[] = {{-50, -10, 1},  {-52, -10, 4},  {-50, -12, 5},  {-57, -12, 9},
                             {-54, -12, 11}, {-57, -10, -1}, {-50, -11, -1}, {0, 0, -1}};
  for (const Swatch& s : swatches)
    EXPECT_EQ(MFCTreeView::getStateImageIndex(ElementId(s.colour), ElementId(s.lineStyle)), s.index)
        << s.colour << " " << s.lineStyle;

  MFCTreeView browser(&m_shell);
  MFCTreeView::Item* sheets = browser.addItem(nullptr, AString(L"Sheets"), 8, ElementId());
  MFCTreeView::Item* asView =
      browser.addItem(sheets, AString(L"A101"), MFCTreeView::kViewItem, ElementId(77));
  MFCTreeView::Item* asType =
      browser.addItem(sheets, AString(L"A101 type"), MFCTreeView::kTypeItem, ElementId(77));
  EXPECT_EQ(sheets->image, 7);
  EXPECT_EQ(asView->image, -1);
  EXPECT_EQ(browser.getHandleFromDataAndType(77, MFCTreeView::kTypeItem), asType);
  EXPECT_EQ(browser.getHandleFromDataAndType(77, MFCTreeView::kViewItem), asView);
  EXPECT_EQ(browser.getHandleFromDataAndType(77, MFCTreeView::kFamilyItem), nullptr);
  EXPECT_EQ(browser.getHandleFromDataAndType(78, MFCTreeView::kTypeItem), nullptr);
}

TEST_F(BrowserViewTest, TheSelectedItemsElementGetsEachCommandAndItsUpdateFirst) {
  MFCTreeView* t = openBrowser();
  ASSERT_NE(t, nullptr);
  MFCTreeView::Item* typeItem = t->getHandleFromElemId(m_type->id());
  ASSERT_NE(typeItem, nullptr);

  // A folder selected: nothing is offered to any element.
  t->selectItem(typeItem->parent);
  EXPECT_FALSE(t->OnCmdMsg(CommandedType::kOwn, CN_COMMAND, nullptr));
  EXPECT_TRUE(m_type->ran.empty());

  t->selectItem(typeItem);
  EXPECT_TRUE(t->OnCmdMsg(CommandedType::kOwn, CN_COMMAND, nullptr));
  EXPECT_EQ(m_type->ran, (std::vector<int>{CommandedType::kOwn}));
  EXPECT_EQ(m_type->picked, m_type->id()) << "a pick of the whole element";
  CCmdUI disabled(CommandedType::kDisabled);
  EXPECT_TRUE(update(*t, CommandedType::kDisabled, disabled));
  EXPECT_FALSE(disabled.m_bEnabled);
  EXPECT_EQ(disabled.m_nCheck, 1);
  ASSERT_NE(t->getCanvasBase(), nullptr);
  EXPECT_EQ(m_type->canvases, (std::vector<CanvasInterface*>(2, t->getCanvasBase())))
      << "the command and its update come with the browser's canvas";
  // What the element declines goes on to the browser's own commands.
  CCmdUI rename(MFCTreeView::kRenameCommand);
  EXPECT_TRUE(update(*t, MFCTreeView::kRenameCommand, rename));
  // Help never reaches the element; a closing browser offers it nothing.
  m_type->ran.clear();
  t->OnCmdMsg(57670, CN_COMMAND, nullptr);
  t->setClosing();
  t->OnCmdMsg(CommandedType::kOwn, CN_COMMAND, nullptr);
  EXPECT_TRUE(m_type->ran.empty());
}

TEST_F(BrowserViewTest, ADoubleClickedTypeGetsItsPropertiesThroughTheMainFrame) {
  MFCTreeView* t = openBrowser();
  ASSERT_NE(t, nullptr);
  testMainFrame().getProjectBrowserFrame()->activateFrame();
  MFCTreeView::Item* typeItem = t->getHandleFromElemId(m_type->id());
  ASSERT_NE(typeItem, nullptr);
  t->selectItem(typeItem);
  t->onLButtonDblClk(MFCTreeView::getItemPathFromHandle(typeItem));
  EXPECT_EQ(m_type->ran, (std::vector<int>{CommandedType::kProperties}));
  ASSERT_FALSE(m_type->canvases.empty());
  EXPECT_EQ(m_type->canvases.back(), t->getCanvasBase());
}

TEST_F(BrowserViewTest, AStateImageClickIsTheModulesForTheBrowsersView) {
  MFCTreeView* t = openBrowser();
  ASSERT_NE(t, nullptr);
  MFCTreeView::Item* typeItem = t->getHandleFromElemId(m_type->id());
  ASSERT_NE(typeItem, nullptr);
  t->onLClickStateImage(MFCTreeView::getItemPathFromHandle(typeItem));
  EXPECT_EQ(s_clickedFor, m_browserView);
  EXPECT_EQ(s_clicked, m_type->id());
}

// The user shows the browser with its toggle, selects a type and double-clicks it; the
// recorded journal, played with the browser hidden again, shows the browser and gives the
// type its Properties with the new browser's canvas.
TEST_F(BrowserViewTest, ARecordedToggleAndDoubleClickReplayWithTheBrowsersCanvas) {
  ShellJournalHost host;
  JournalHost::install(&host);
  s_treeType = m_type->id();
  testMainFrame().m_browserShown = false;
  const AString path(L">>Families>>Door>>");
  std::string recorded;
  {
    ScopedJournalMgr journal;
    journal.startRecording();
    toggleBrowser();
    ASSERT_NE(tree(), nullptr);
    testMainFrame().getProjectBrowserFrame()->activateFrame();
    tree()->onSelChanged(tree()->getHandleFromItemPath(path));
    tree()->onLButtonDblClk(path);
    recorded = journal.stopRecording();
  }
  ASSERT_EQ(m_type->ran, (std::vector<int>{CommandedType::kProperties}));
  EXPECT_EQ(m_type->canvases.back(), tree()->getCanvasBase());
  for (const char* line : {"32957", "\"LButtonDblClk\""})
    EXPECT_NE(recorded.find(line), std::string::npos) << line << "\n" << recorded;
  EXPECT_EQ(recorded.find("32779"), std::string::npos)
      << "Properties is the double click's, not a command of its own\n"
      << recorded;

  testMainFrame().closeProjectBrowser();
  testMainFrame().m_browserShown = false;
  runQueuedFunctions();
  m_type->ran.clear();
  m_type->canvases.clear();
  testMainFrame().SetActiveView(nullptr, &m_shell);
  {
    ScopedJournalMgr journal;
    journal.startRecording();
    JournalPlaybackResult result = journal.playText(recorded);
    EXPECT_TRUE(result.finished) << result.message.astr() << " at line " << result.line << "\n"
                                 << recorded;
    EXPECT_EQ(withoutPlaybackNotes(journal.stopRecording()), recorded);
  }
  ASSERT_NE(tree(), nullptr) << "the replayed toggle showed the browser";
  ASSERT_NE(tree()->getCanvasBase(), nullptr);
  EXPECT_EQ(tree()->getCanvasBase()->getDBViewId(), m_browserView->id());
  EXPECT_EQ(m_type->ran, (std::vector<int>{CommandedType::kProperties}));
  ASSERT_FALSE(m_type->canvases.empty());
  EXPECT_EQ(m_type->canvases.back(), tree()->getCanvasBase());
  JournalHost::install(nullptr);
}

} // namespace
