// The graphic view window's life cycle, step by step: the set-up after creation,
// activation and the click that activates it, resizing (and its replay), the document's
// updates, focus while a journal plays, the search by title, and destruction, which ends
// the document's tool only when it runs in that window.

#include "CanvasFixture.h"

#include "canvas/Editor.h"
#include "shell/journaling/WindowJournal.h"
#include "shell/view/OpenGLCamera.h"
#include "vospin/ADC.h"

#include "views/GraphicsMgr.h"
#include <cwctype>

namespace {

class IdleTool : public Editor {
public:
  int statusPrompt() override { return 0; }
};

class ViewLifeCycleTest : public CanvasFixture {
protected:
  ~ViewLifeCycleTest() override { getDocEditMgr()->abortEditors(nullptr); }
};

} // namespace

TEST_F(ViewLifeCycleTest, ActivationFromAnotherWindowSwallowsTheNextClickUntilTheViewTakesInput) {
  MFCView* other = openWindow(m_view->id(), 200, 100);
  struct Case {
    CView* activated;
    CView* deactivated;
    bool processActive;
    bool eat;
  };
  const Case cases[] = {
      {m_window, other, true, true},     // from another window
      {m_window, m_window, true, false}, // the same window again
      {m_window, m_window, false, true}, // the process came from the background
  };
  for (const Case& c : cases) {
    m_window->setEatActivatingClick(false);
    m_window->OnActivateView(true, c.activated, c.deactivated, c.processActive);
    EXPECT_EQ(m_window->OnMouseActivate(), c.eat ? MFCView::kActivateAndEat : MFCView::kActivate);
    EXPECT_EQ(m_window->OnMouseActivate(), MFCView::kActivate) << "only one click is swallowed";
  }
  // The stacks take the activated window's canvas: the running tool follows it.
  setActiveCView(m_window);
  auto* tool = new IdleTool;
  startEditor(&m_shell, tool, 33041);
  m_window->OnActivateView(true, other, m_window);
  EXPECT_EQ(tool->getCanvas(), other->getCanvas());
  // A mouse message the view processes clears the flag.
  setActiveCView(m_window);
  m_window->setEatActivatingClick(true);
  m_window->processMouse(0, 0, 10, 10);
  EXPECT_EQ(m_window->OnMouseActivate(), MFCView::kActivate);
}

TEST_F(ViewLifeCycleTest, InitialUpdateResizeAndItsReplaySetThePageRectangleAndTheCamera) {
  m_window->OnInitialUpdate();
  EXPECT_TRUE(m_doc->getUndoMgr()->isUndoEnabled()) << "undo is on again after the set-up";
  double lb[3], rt[3];
  m_canvas->getPageRect(lb, rt);
  EXPECT_DOUBLE_EQ(rt[0] - lb[0], 400);
  struct Case {
    bool replaying;
    int width, height, defaultHandlings;
  };
  const Case cases[] = {{false, 640, 480, 1}, {true, 320, 200, 1}, {false, 300, 300, 2}};
  for (const Case& c : cases) {
    m_window->resize(0, c.width, c.height, c.replaying);
    EXPECT_EQ(m_window->getDefaultSizeHandlings(), c.defaultHandlings);
    m_canvas->getPageRect(lb, rt);
    EXPECT_DOUBLE_EQ(rt[0] - lb[0], c.width);
    EXPECT_DOUBLE_EQ(rt[1] - lb[1], c.height);
    EXPECT_EQ(m_window->getCamera()->getWidth(), c.width);
    EXPECT_EQ(m_window->getCamera()->getHeight(), c.height);
  }
}

TEST_F(ViewLifeCycleTest, UpdatesInvalidateOnAFullHintOrAChangeAndCloseWindowsWhoseViewWentAway) {
  ADC dc;
  m_window->OnDraw(&dc); // clean
  int before = m_window->getInvalidations();
  EXPECT_TRUE(m_window->OnUpdate(nullptr, 0));
  EXPECT_EQ(m_window->getInvalidations(), before) << "nothing changed since the last redraw";
  EXPECT_TRUE(m_window->OnUpdate(nullptr, 1));
  EXPECT_EQ(m_window->getInvalidations(), before + 1);
  EXPECT_TRUE(m_window->getLastInvalidationErased());

  // Two windows on a view that is deleted: the document's update closes both, and the walk
  // goes on past each window that closed.
  FixtureView* doomed = nullptr;
  transaction([&] { doomed = new FixtureView(m_doc); });
  openWindow(doomed->id(), 100, 100);
  openWindow(doomed->id(), 120, 100);
  int windows = m_shell.getViewCount();
  transaction([&] { m_doc->deleteElementAndChildren(doomed->id()); });
  EXPECT_EQ(m_shell.getViewCount(), windows - 2);
  EXPECT_EQ(m_shell.getView(0), m_window);
}

TEST_F(ViewLifeCycleTest, DestroyingTheToolsWindowEndsTheToolAndAnotherWindowLeavesItRunning) {
  MFCView* other = openWindow(m_view->id(), 200, 100);
  setActiveCView(m_window);
  startEditor(&m_shell, new IdleTool, 33041);
  ASSERT_NE(getDocEditMgr()->getRoot(), nullptr);
  ASSERT_EQ(m_shell.getEditingView(), m_window);
  other->destroyFrame();
  EXPECT_NE(getDocEditMgr()->getRoot(), nullptr) << "the tool runs on";
  m_window->destroyFrame();
  EXPECT_EQ(getDocEditMgr()->getRoot(), nullptr) << "ended with the window it ran in";
  EXPECT_EQ(m_shell.getEditingView(), nullptr);
  m_window = nullptr;
}

TEST_F(ViewLifeCycleTest, FocusStaysWhileAJournalPlaysAndWindowsAreFoundByTheirWholeTitle) {
  {
    ScopedJournalMgr journal;
    EXPECT_TRUE(journal.playEvent("1.082", {}, [&] { m_window->setFocus(); }).finished);
  }
  EXPECT_FALSE(m_window->hasFocus());
  m_window->setFocus();
  EXPECT_TRUE(m_window->hasFocus());

  AString title = m_canvas->getCanvasTitleForUI();
  std::wstring whole = title.c_str();
  size_t dash = whole.find(L" - ");
  ASSERT_NE(dash, std::wstring::npos);
  AString document(whole.substr(0, dash)), view(whole.substr(dash + 3));
  size_t several = 0;
  EXPECT_EQ(JournalView::findCanvas(document, view, &several), m_canvas);
  std::wstring upper = view.c_str();
  for (wchar_t& ch : upper) ch = towupper(ch);
  if (upper != std::wstring(view.c_str())) {
    EXPECT_EQ(JournalView::findCanvas(document, AString(upper), &several), nullptr);
  }
  EXPECT_EQ(JournalView::findCanvas(document, AString(std::wstring(view.c_str()) + L" "), &several),
            nullptr);
  EXPECT_EQ(JournalView::findCanvas(AString(L""), view, &several), nullptr);
}

// Windows of two views of one name show one title: the journal names each by its place
// among them, finds each again by that name, and finds neither by the bare title, which
// names both.
TEST_F(ViewLifeCycleTest, WindowsOfOneTitleAreNamedAndFoundByTheirPlace) {
  const AString single = JournalView::viewName(m_canvas);
  EXPECT_EQ(single.wstr().find(L" #"), std::wstring::npos) << "a unique title keeps its form";
  FixtureView* twin = nullptr;
  transaction([&] { twin = new FixtureView(m_doc); });
  MFCView* other = openWindow(twin->id(), 200, 100);
  CanvasBase* second = other->getCanvasBase();
  ASSERT_EQ(second->getCanvasTitleForUI().wstr(), m_canvas->getCanvasTitleForUI().wstr());
  EXPECT_EQ(JournalView::viewName(m_canvas).wstr(), single.wstr() + L" #1");
  EXPECT_EQ(JournalView::viewName(second).wstr(), single.wstr() + L" #2");
  const std::wstring title = m_canvas->getCanvasTitleForUI().wstr();
  const AString documentTitle(title.substr(0, title.find(L" - ")));
  size_t several = 0;
  EXPECT_EQ(JournalView::findCanvas(documentTitle, JournalView::viewName(second), &several),
            second);
  EXPECT_EQ(JournalView::findCanvas(documentTitle, JournalView::viewName(m_canvas), &several),
            m_canvas);
  EXPECT_EQ(JournalView::findCanvas(documentTitle, single, &several), nullptr);
  EXPECT_EQ(several, 2u);
  EXPECT_EQ(JournalView::findCanvas(documentTitle, AString(single.wstr() + L" #3"), &several),
            nullptr);
  other->destroyFrame();
  EXPECT_EQ(JournalView::viewName(m_canvas).wstr(), single.wstr());
}

// A view that a schedule or the browser shows: the document opens no model window for it.
class ListingView : public DBView {
  DECLARE_SERIAL(ListingView)
public:
  ListingView() = default;
  ListingView(ADocument* doc, int dataType)
      : DBView(doc, ElementId(), ElementId()), m_dataType(dataType) {}
  ViewType getViewType() const override { return VT_ThreeD; }
  ViewDataType getViewDataType() const override { return static_cast<ViewDataType>(m_dataType); }
  int m_dataType = 1;
};
IMPLEMENT_SERIAL(ListingView, DBView)
ADDTable ListingView::describe() { return ADDTable(1); }

TEST_F(ViewLifeCycleTest, AWindowOfANonModelViewHasNoCanvasAndStaysPassive) {
  for (int dataType : {1, 2, 3}) {
    ListingView* listing = nullptr;
    transaction([&] { listing = new ListingView(m_doc, dataType); });
    // The document's tool runs in the graphic window.
    setActiveCView(m_window);
    auto* tool = new IdleTool;
    startEditor(&m_shell, tool, 33041);
    ASSERT_EQ(tool->getCanvas(), m_canvas);

    MFCView* passive = openWindow(listing->id(), 300, 200);
    EXPECT_TRUE(passive->isNonGraphic()) << dataType;
    EXPECT_EQ(passive->getCanvas(), nullptr) << dataType;
    passive->OnInitialUpdate();
    EXPECT_TRUE(m_doc->getUndoMgr()->isUndoEnabled()) << dataType;
    // Activation hands the stacks no canvas: the tool keeps its window.
    activateGraphicView(passive);
    passive->OnActivateView(true, passive, m_window);
    EXPECT_EQ(tool->getCanvas(), m_canvas) << dataType;
    EXPECT_EQ(getDocTailEditor(), tool) << dataType;
    // Drawing, updating, input, scrolling and resizing do nothing; its own commands are
    // the document's to handle.
    const int invalidations = passive->getInvalidations();
    passive->OnDraw(passive->getClientDC());
    EXPECT_TRUE(passive->OnUpdate(nullptr, 1)) << dataType;
    passive->processMouse(MEK_LButtonDown, 0x1, 10, 10);
    passive->processChar(13, false, false);
    passive->onMouseWheel(0, 120, 10, 10);
    passive->onHScroll(1, 0);
    passive->resize(0, 320, 240);
    EXPECT_EQ(passive->getInvalidations(), invalidations) << dataType;
    EXPECT_FALSE(passive->OnCmdMsg(32782, CN_COMMAND, nullptr)) << dataType << ": Zoom To Fit";
    EXPECT_EQ(getDocTailEditor(), tool) << dataType << ": no input reached the tool";
    size_t several = 0;
    EXPECT_EQ(JournalView::findCanvas(AString(L"Untitled"), AString(L"x"), &several), nullptr);
    // Closing it leaves the tool running in the graphic window.
    passive->destroyFrame();
    EXPECT_EQ(getDocTailEditor(), tool) << dataType;
    getDocEditMgr()->abortEditors(nullptr);
    setActiveCView(m_window);
  }
}
