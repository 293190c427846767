// End to end through a view window of a new project: a user's wheel zoom, a scroll, a pick
// with the modify tool and a display command from the menu are recorded, and the journal
// replayed on the window put back as it was gives the same view, selection and settings.
// So do zoom regions with previous and next, a Delete undone, and a Cut for which the
// building module asks for more elements.

#include "ViewReplayFixture.h"

#include "frame/Environment.h"
#include "frame/Resources.h"
#include "model/BuildingModules.h"
#include "model/DocumentExchange.h"
#include "support/NamedModules.h"

#include <functional>
#include <vector>

using namespace view_replay;

TEST_F(ViewReplayTest, ARecordedSessionReplaysToTheSameViewSelectionAndSettings) {
  std::string recorded;
  ViewState user{};
  {
    ScopedJournalMgr journal;
    journal.startRecording();
    startTool();
    userRun();
    recorded = journal.stopRecording();
    user = state();
  }
  ASSERT_TRUE(user.selected) << "the click picked the element";
  ASSERT_TRUE(user.openGL) << "the menu's command reached the window";
  EXPECT_NE(recorded.find("QelJrn.Wheel"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("Scroll"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("QelJrn.LButtonDown"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("ID_DEBUG_OPENGL_USE"), std::string::npos) << recorded;

  restore();
  const ViewState before = state();
  EXPECT_NE(before.lb[0], user.lb[0]) << "the replay starts from the first view";
  JournalPlaybackResult replayed;
  {
    ScopedJournalMgr journal;
    replayed = journal.playText(recorded);
  }
  EXPECT_TRUE(replayed.finished) << replayed.message.astr();
  const ViewState again = state();
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(again.lb[i], user.lb[i], 1e-9) << i;
    EXPECT_NEAR(again.rt[i], user.rt[i], 1e-9) << i;
  }
  EXPECT_TRUE(again.selected);
  EXPECT_TRUE(again.openGL);
}

namespace {

constexpr unsigned kZoomRegion = 32780;
constexpr unsigned kPreviousView = 32932;
constexpr unsigned kNextView = 33071;
constexpr unsigned kDelete = 32778;
constexpr unsigned kUndo = 57643;
constexpr int kDeleteSelection = 10047;

/// The select tool as the building module's modify tool runs it: the selection may be
/// deleted while it runs.
class ModifyTool : public SelectTool {
public:
  using SelectTool::SelectTool;
  bool enableDeleteButton() override { return true; }
};

/// What a replay must give again beyond the visible rectangle and the selection: the view
/// history, which elements exist, and the undo and redo lists by their names.
struct RunState {
  ViewState view;
  int previous = 0, next = 0;
  std::vector<bool> exist;
  std::vector<int> undo, redo;
};

class ViewEditingReplayTest : public ViewReplayTest {
protected:
  ViewEditingReplayTest() : m_history(m_canvas->saveViewHistory()) {}

  /// The window point of a model point.
  void windowPoint(double x, double y, int* wx, int* wy) const {
    clientOfModel(m_canvas, x, y, wx, wy);
  }
  /// A rectangle dragged with the left button from one model point to another.
  void dragFrom(double x0, double y0, double x1, double y1) {
    int ax, ay, bx, by;
    windowPoint(x0, y0, &ax, &ay);
    windowPoint(x1, y1, &bx, &by);
    m_window->processMouse(MEK_MouseMove, 0, ax, ay);
    m_window->processMouse(MEK_LButtonDown, 0x1, ax, ay);
    for (int step = 1; step <= 4; ++step)
      m_window->processMouse(MEK_MouseMove, 0x1, ax + (bx - ax) * step / 4,
                             ay + (by - ay) * step / 4);
    m_window->processMouse(MEK_LButtonUp, 0, bx, by);
  }
  /// A command chosen from the menu, as the main frame records it.
  void menu(unsigned id) { give(id); }
  RunState runState(const std::vector<ElementId>& elements) const {
    RunState s;
    s.view = state();
    s.previous = m_canvas->saveViewHistory().prev.size();
    s.next = m_canvas->saveViewHistory().next.size();
    for (ElementId id : elements) s.exist.push_back(m_doc->getElement(id) != nullptr);
    const UndoMgrInterface* undo = m_doc->getUndoMgr();
    for (int i = 0; i < undo->getNumUndoItems(); ++i)
      s.undo.push_back(undo->getUndoTransactionNameId(i));
    for (int i = 0; i < undo->getNumRedoItems(); ++i)
      s.redo.push_back(undo->getRedoTransactionNameId(i));
    return s;
  }
  void startModifyTool() {
    getDocEditMgr()->abortEditors(nullptr);
    startEditor(&m_shell, new ModifyTool(m_doc), 32776);
  }
  /// Puts the window back as the user found it, view history included.
  void restoreWindow() {
    restore();
    m_canvas->restoreViewHistory(m_history);
    startModifyTool();
  }
  /// Records `run`, puts the window back, replays the journal, and expects the same state.
  std::string recordAndReplay(const std::function<void()>& run,
                              const std::vector<ElementId>& elements, RunState* user,
                              const std::function<void()>& putBack = {}) {
    std::string recorded;
    {
      ScopedJournalMgr journal;
      journal.startRecording();
      startModifyTool();
      run();
      recorded = journal.stopRecording();
      *user = runState(elements);
    }
    if (putBack) putBack();
    restoreWindow();
    JournalPlaybackResult replayed;
    {
      ScopedJournalMgr journal;
      replayed = journal.playText(recorded);
    }
    EXPECT_TRUE(replayed.finished) << replayed.message.astr() << "\n" << recorded;
    const RunState again = runState(elements);
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(again.view.lb[i], user->view.lb[i], 1e-9) << i;
      EXPECT_NEAR(again.view.rt[i], user->view.rt[i], 1e-9) << i;
    }
    EXPECT_EQ(again.view.selected, user->view.selected);
    EXPECT_EQ(again.previous, user->previous);
    EXPECT_EQ(again.next, user->next);
    EXPECT_EQ(again.exist, user->exist);
    EXPECT_EQ(again.undo, user->undo);
    EXPECT_EQ(again.redo, user->redo);
    return recorded;
  }

  Canvas::ViewHistory m_history;
};

} // namespace

TEST_F(ViewEditingReplayTest, ZoomRegionsThenPreviousAndNextReplayToTheSameViewAndHistory) {
  // Two regions, back twice and forward once: any command lost on the way ends elsewhere.
  double first[2][3], region[2][3];
  m_canvas->getProjRect(first[0], first[1]);
  RunState user;
  const std::string recorded = recordAndReplay(
      [&] {
        menu(kZoomRegion);
        dragFrom(0.5, 0.5, 2.5, 1.5);
        m_canvas->getProjRect(region[0], region[1]);
        menu(kZoomRegion);
        dragFrom(1.2, 0.8, 1.8, 1.2);
        menu(kPreviousView);
        menu(kPreviousView);
        menu(kNextView);
      },
      {}, &user);
  EXPECT_NE(recorded.find("ID_ZOOM_IN"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("ID_VIEW_ZOOMANDPAN_PREVIOUSVIEW"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("ID_VIEW_ZOOMANDPAN_NEXTVIEW"), std::string::npos) << recorded;
  // The first region fills the window: two units across, it was a tenth of its width.
  EXPECT_NEAR(region[1][0] - region[0][0], (first[1][0] - first[0][0]) / 10.0, 1e-9);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(user.view.lb[i], region[0][i], 1e-9) << i;
    EXPECT_NEAR(user.view.rt[i], region[1][i], 1e-9) << i;
  }
  EXPECT_EQ(user.previous, 1);
  EXPECT_EQ(user.next, 1);
}

TEST_F(ViewEditingReplayTest, AClickedElementDeletedAndUndoneReplaysToTheSameDocument) {
  // The document as the user opened it has no undo history; put back so, only a replayed
  // Delete and Undo leave the Delete to redo.
  auto flush = [this] { m_doc->getUndoMgrForWrite()->flushUndoManager(); };
  const struct {
    const char* what;
    std::function<void()> erase, undo;
  } ways[] = {
      {"from the menu", [this] { menu(kDelete); }, [this] { menu(kUndo); }},
      {"by the keys",
       [] {
         testMainFrame().translateAccelerator(VK_DELETE, kAccelNone);
         runQueuedFunctions();
       },
       [] {
         testMainFrame().translateAccelerator('Z', kAccelControl);
         runQueuedFunctions();
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    flush();
    RunState user;
    const std::string recorded = recordAndReplay(
        [&] {
          clickAt(1.5, 1);
          ASSERT_TRUE(m_doc->getModScope()->contains(m_element));
          way.erase();
          ASSERT_EQ(m_doc->getElement(m_element), nullptr) << "the Delete reached the window";
          way.undo();
        },
        {m_element}, &user, flush);
    EXPECT_NE(recorded.find("ID_BUTTON_DELETE"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("ID_EDIT_UNDO"), std::string::npos) << recorded;
    EXPECT_EQ(user.exist, std::vector<bool>{true});
    EXPECT_EQ(user.undo, std::vector<int>{});
    EXPECT_EQ(user.redo, std::vector<int>{kDeleteSelection});
  }
}

namespace {

constexpr unsigned kCut = 57635;

using buildingModules::NewCuttingEnvironmentFn;

/// Document exchange as far as a view's Cut goes: each pass clips the request onto a stack
/// of clips and asks the module, by name, for the clip's environment; a clip without one
/// is taken off again.
class ClipStackExchange : public DocumentExchange {
public:
  explicit ClipStackExchange(ADocument* doc) : m_doc(doc) {}
  Clipboard* getClipboard() override { return nullptr; }
  void addNewProjectRecords() override {}
  void upgradeDocument(int32_t) override {}
  CopyPass copyPass(const qel::Set<ElementId>& ids, ElementId view, int pass,
                    Arr<ElementId>* more) override {
    s_clips.emplace_back(ids.begin(), ids.end());
    ++s_clipsMade;
    auto module = buildingModules::lookupDllFncAs<NewCuttingEnvironmentFn>(kBriskoDll,
                                                                           "newCuttingEnvironment");
    void* environment = module ? module(m_doc, dynamic_cast<DBView*>(m_doc->getElement(view)),
                                        &s_clips.back(), pass, nullptr, more)
                               : nullptr;
    if (environment) return CopyPass::Kept;
    s_clips.pop_back();
    return more->isEmpty() ? CopyPass::GiveUp : CopyPass::Retry;
  }
  static inline std::vector<std::vector<ElementId>> s_clips;
  static inline int s_clipsMade = 0;

private:
  ADocument* m_doc;
};

/// Gives the fixture's document the clip stack (before the document is made).
struct WithClipStackExchange {
  WithClipStackExchange() {
    ClipStackExchange::s_clips.clear();
    ClipStackExchange::s_clipsMade = 0;
    DocumentExchange::setMaker(
        [](ADocument* doc) { return Owner<DocumentExchange>(new ClipStackExchange(doc)); });
  }
  ~WithClipStackExchange() { DocumentExchange::setMaker(nullptr); }
};

/// A module that asks twice for one further element each time, then takes the third clip.
struct AskingTwice {
  static void* newCuttingEnvironment(ADocument*, DBView* view, const void*, int pass, void*,
                                     Arr<ElementId>* more) {
    s_views.push_back(view ? view->id() : ElementId());
    if (pass < 2) {
      more->append(s_further[pass]);
      return nullptr;
    }
    static int environment;
    return &environment;
  }
  static inline ElementId s_further[2];
  static inline std::vector<ElementId> s_views;
};

class ViewCutReplayTest : public WithClipStackExchange, public ViewEditingReplayTest {
protected:
  ViewCutReplayTest() {
    AskingTwice::s_further[0] = addMovable(m_doc, 6, 1)->id();
    AskingTwice::s_further[1] = addMovable(m_doc, 7, 1)->id();
    AskingTwice::s_views.clear();
    m_modules.offer("newCuttingEnvironment", &AskingTwice::newCuttingEnvironment);
  }
  NamedModules m_modules;
};

} // namespace

TEST_F(ViewCutReplayTest, ACutTheModuleAskedTwiceForReplaysToTheSameDocumentAndClip) {
  const std::vector<ElementId> elements = {m_element, AskingTwice::s_further[0],
                                           AskingTwice::s_further[1]};
  auto flush = [this] { m_doc->getUndoMgrForWrite()->flushUndoManager(); };
  flush();
  RunState user;
  std::vector<std::vector<ElementId>> userClips;
  const std::string recorded = recordAndReplay(
      [&] {
        clickAt(1.5, 1);
        ASSERT_TRUE(m_doc->getModScope()->contains(m_element));
        menu(kCut);
        userClips = ClipStackExchange::s_clips;
      },
      elements, &user,
      [&] {
        // The window as it was: the cut undone, no history, an empty clip stack.
        m_doc->getUndoMgrForWrite()->undoTransactions(m_doc->getUndoMgr()->getNumUndoItems());
        flush();
        ClipStackExchange::s_clips.clear();
        ClipStackExchange::s_clipsMade = 0;
        AskingTwice::s_views.clear();
      });
  EXPECT_NE(recorded.find("ID_EDIT_CUT"), std::string::npos) << recorded;
  // Three clips, the first two taken off again; the one kept has the selected element and
  // the two the module asked for. Only the selected element is deleted.
  EXPECT_EQ(ClipStackExchange::s_clipsMade, 3);
  ASSERT_EQ(userClips.size(), 1u);
  EXPECT_EQ(userClips[0], elements);
  EXPECT_EQ(ClipStackExchange::s_clips, userClips);
  EXPECT_EQ(AskingTwice::s_views, std::vector<ElementId>(3, m_viewId))
      << "asked for the window's view";
  EXPECT_EQ(user.exist, (std::vector<bool>{false, true, true}));
  EXPECT_FALSE(user.view.selected);
  EXPECT_EQ(user.redo, std::vector<int>{});
  ASSERT_FALSE(user.undo.empty());
  EXPECT_EQ(user.undo.front(), kDeleteSelection) << "the last transaction";
}
