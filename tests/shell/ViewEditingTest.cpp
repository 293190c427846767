// The view window's Delete, Cut and Copy of the selection with their enabling, Cancel, and
// the undo manager's switches.

#include "CanvasFixture.h"

#include "canvas/Editor.h"
#include "canvas/ModScope.h"
#include "model/DocumentExchange.h"
#include "views/DBViewInfo.h"

#include <vector>

namespace {

/// Document exchange whose building module asks for further elements a given number of
/// times before it takes the cutting.
class AskingExchange : public DocumentExchange {
public:
  Clipboard* getClipboard() override { return nullptr; }
  void addNewProjectRecords() override {}
  void upgradeDocument(int32_t) override {}
  // Notes how many ids were requested, then answers by pass number, counted from 0. With asks = 2,
  // passes 0 and 1 return Retry and pass 2 returns Kept. Without a valid extra id there is nothing
  // more to ask for, so an early pass returns GiveUp instead.
  CopyPass copyPass(const qel::Set<ElementId>& ids, ElementId, int pass,
                    Arr<ElementId>* more) override {
    passes.push_back(static_cast<int>(ids.size()));
    if (pass < asks) {
      if (extra.isValid()) more->append(extra);
      return extra.isValid() ? CopyPass::Retry : CopyPass::GiveUp;
    }
    ++kept;
    return CopyPass::Kept;
  }
  // The maker creates the exchange on the document's behalf and the tests hold no pointer to it,
  // so its script and its log are static. They outlive each document and therefore need the reset
  // in WithAskingExchange.
  static inline std::vector<int> passes;
  static inline int asks = 0;
  static inline int kept = 0;
  static inline ElementId extra;
};

/// Installs the exchange before the fixture makes its document.
struct WithAskingExchange {
  WithAskingExchange() {
    AskingExchange::passes.clear();
    AskingExchange::asks = 0;
    AskingExchange::kept = 0;
    AskingExchange::extra = ElementId();
    DocumentExchange::setMaker(
        [](ADocument*) { return Owner<DocumentExchange>(new AskingExchange); });
  }
  // Bases are destroyed in reverse order, so the maker stays installed until CanvasFixture has
  // been torn down.
  ~WithAskingExchange() { DocumentExchange::setMaker(nullptr); }
};

// The order of the bases matters: WithAskingExchange is constructed first, so its maker is in
// place when CanvasFixture's constructor runs.
class ViewEditingTest : public WithAskingExchange, public CanvasFixture {
protected:
  // Runs before the base destructors, so a tool that a test left running ends while the fixture's
  // document and shell still exist.
  ~ViewEditingTest() override { getDocEditMgr()->abortEditors(nullptr); }
  ModScope* selection() { return m_doc->getModScope(); }
  /// The view element as the document holds it now (an aborted or undone change replaces it).
  DBView* viewElement() { return dynamic_cast<DBView*>(m_doc->getElement(m_viewId)); }
  void select(std::initializer_list<ElementId> ids) {
    selection()->clearSelected();
    for (ElementId id : ids) selection()->addSelected(id, m_viewId);
  }
  // Asks the window as a menu or toolbar would, through an update request. An id that nobody
  // handles counts as disabled, because both the routing result and the flag must be true.
  bool enabled(int id) {
    CCmdUI ui(static_cast<unsigned>(id));
    return m_window->OnCmdMsg(static_cast<unsigned>(id), CN_UPDATE_COMMAND_UI, &ui) &&
           ui.m_bEnabled;
  }
  bool exists(ElementId id) { return m_doc->getElement(id) != nullptr; }
  UndoMgrInterface* undo() { return m_doc->getUndoMgrForWrite(); }
  // Kept as an id because the view object can be replaced during a test; viewElement() looks the
  // current one up by it.
  ElementId m_viewId = m_view->id();
};

// Refuses deletion until a test sets allow, which can be done while the tool is running.
class DeleteRefusingTool : public Editor {
public:
  int statusPrompt() override { return 0; }
  bool enableDeleteButton() override { return allow; }
  bool allow = false;
};

} // namespace

TEST_F(ViewEditingTest, DeleteNeedsOneDeletablePickCutAndCopyNeedAll) {
  ElementId a = addMovable(m_doc, 0, 0)->id();
  // Delete and copying part ways in the mixed case: with the element and the view picked, Delete
  // is enabled because one pick can go, but Cut and Copy are not because one pick cannot.
  struct Case {
    const char* what;
    std::vector<ElementId> picks;
    bool del, copy;
  } cases[] = {
      {"nothing selected", {}, false, false},
      {"an element", {a}, true, true},
      {"an element and the window's own view", {a, m_viewId}, true, false},
      {"only the view", {m_viewId}, false, false},
  };
  for (const Case& c : cases) {
    selection()->clearSelected();
    for (ElementId id : c.picks) selection()->addSelected(id, m_viewId);
    // 32778 is the view's Delete; 57635 and 57634 are the standard Cut and Copy command ids.
    EXPECT_EQ(enabled(32778), c.del) << c.what;
    EXPECT_EQ(enabled(57635), c.copy) << c.what;
    EXPECT_EQ(enabled(57634), c.copy) << c.what;
  }
  // An open transaction or a tool that disables its delete button disables all three.
  select({a});
  m_doc->beginUndoTransaction(33041, ElementId(), false);
  viewElement()->getViewDisplayMgrForWrite();
  EXPECT_FALSE(enabled(32778));
  m_doc->endOrAbortUndoTransaction(EoaType::kAbort, 33041);
  auto* tool = new DeleteRefusingTool;
  startEditor(&m_shell, tool, 33000);
  // Selected again after the abort and the tool's start, so the refusal below cannot come from an
  // empty selection.
  select({a});
  EXPECT_FALSE(enabled(32778));
  EXPECT_FALSE(enabled(57634));
  // The same tool and selection now give the opposite answer, which shows that the tool is asked
  // at every update and its reply is not remembered.
  tool->allow = true;
  EXPECT_TRUE(enabled(32778));
}

TEST_F(ViewEditingTest, DeleteLeavesTheViewOutAndIsOneUndoableTransaction) {
  ElementId a = addMovable(m_doc, 0, 0)->id();
  ElementId b = addMovable(m_doc, 1, 0)->id();
  // Only the view selected: nothing happens.
  select({m_viewId});
  int items = undo()->getNumUndoItems();
  // The first argument asks for deletion and the second for copying to the clipboard, so this is a
  // plain Delete.
  m_window->deleteOrCopySelection(true, false);
  EXPECT_EQ(undo()->getNumUndoItems(), items);
  EXPECT_TRUE(exists(m_viewId));

  // The view sits between the two elements, so a deletion that stopped at the first pick it must
  // leave out would miss b.
  select({a, m_viewId, b});
  EXPECT_TRUE(m_window->onCommand(32778));
  EXPECT_FALSE(exists(a));
  EXPECT_FALSE(exists(b));
  EXPECT_TRUE(exists(m_viewId));
  EXPECT_TRUE(selection()->getPicksArr().isEmpty());
  // One more undo item for two deleted elements means that both went in the same transaction, so
  // the single undo below must restore both.
  EXPECT_EQ(undo()->getNumUndoItems(), items + 1);
  EXPECT_FALSE(undo()->isInATransaction());
  undo()->undoTransactions(1);
  EXPECT_TRUE(exists(a));
  EXPECT_TRUE(exists(b));
}

TEST_F(ViewEditingTest, CutClipsUntilTheModuleTakesTheCuttingThenDeletes) {
  ElementId a = addMovable(m_doc, 0, 0)->id();
  ElementId b = addMovable(m_doc, 1, 0)->id();
  ElementId extra = addMovable(m_doc, 2, 0)->id();
  struct Case {
    const char* what;
    int asks;
    bool giveMore;
    bool erase;
    // 2 stands for a and b, 3 for those plus the extra element. The extra is appended again at
    // each Retry, yet the request stays at 3 because the ids form a set. The endless case lists
    // twelve passes: after those the window stops, warns and deletes nothing.
    std::vector<int> passes; // the size of each pass's request
    bool deleted;
    bool warned;
  } cases[] = {
      {"the module asks twice", 2, true, true, {2, 3, 3}, true, false},
      {"the module gives up", 1, false, true, {2}, false, false},
      {"the module never stops",
       100,
       true,
       true,
       {2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
       false,
       true},
      {"a copy keeps the elements", 0, true, false, {2}, false, false},
  };
  for (const Case& c : cases) {
    AskingExchange::passes.clear();
    AskingExchange::kept = 0;
    AskingExchange::asks = c.asks;
    // An invalid id makes the exchange give up where a valid one would make it ask for more.
    AskingExchange::extra = c.giveMore ? extra : ElementId();
    select({a, b});
    int items = undo()->getNumUndoItems();
    ScopedWarnCapture local;
    m_window->deleteOrCopySelection(c.erase, true);
    EXPECT_EQ(AskingExchange::passes, c.passes) << c.what;
    // The cutting is kept exactly when the pass after the last request was reached. Asking twice
    // gives 3 passes, equal to 2 + 1, so kept is 1. The endless case ends after 12 passes, far
    // from 100 + 1, so kept stays 0.
    EXPECT_EQ(AskingExchange::kept, c.passes.size() == static_cast<size_t>(c.asks + 1) ? 1 : 0)
        << c.what;
    EXPECT_EQ(!exists(a), c.deleted) << c.what;
    EXPECT_FALSE(undo()->isInATransaction()) << c.what;
    bool warned = false;
    for (const std::string& r : local.reports())
      warned |= r.find("infinite loop in newCuttingEnvironment") != std::string::npos;
    EXPECT_EQ(warned, c.warned) << c.what;
    if (c.deleted) {
      // Brings a and b back for the following cases, which select the same ids. Undoing the
      // difference from the starting count works however many items the cut has added.
      undo()->undoTransactions(undo()->getNumUndoItems() - items);
      EXPECT_TRUE(exists(a)) << c.what;
    }
  }
}

TEST_F(ViewEditingTest, WithoutDocumentExchangeCutCopiesAndDeletesNothing) {
  // Must come before the document below is made: the fixture's own document already has an
  // exchange, so this test needs a second one created without a maker.
  DocumentExchange::setMaker(nullptr);
  MFCDoc plain;
  plain.OnNewDocument(UT_Metric);
  ADocument* doc = plain.getADocument();
  ASSERT_EQ(doc->getDocumentExchange(), nullptr);
  doc->beginUndoTransaction(33041, ElementId(), false);
  // The view is an element like any other, so it is created inside a transaction.
  auto* view = new FixtureView(doc);
  doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  // Names the view that the next window will show, and so has to precede addView.
  doc->setDBViewIdForNextWindow(view->id());
  auto* window = static_cast<MFCView*>(plain.addView(Owner<CView>(new MFCView(&plain))));
  setActiveCView(window);
  ElementId a = addMovable(doc, 0, 0)->id();
  doc->getModScope()->addSelected(a, view->id());
  ScopedWarnCapture local;
  // The command counts as handled although nothing is cut: the element stays, no transaction is
  // left open and a warning is reported.
  EXPECT_TRUE(window->onCommand(57635));
  EXPECT_NE(doc->getElement(a), nullptr);
  EXPECT_FALSE(doc->getUndoMgr()->isInATransaction());
  ASSERT_FALSE(local.reports().empty());
  // The second window goes away with the local document, so the fixture's window is made active
  // again first.
  setActiveCView(m_window);
}

TEST_F(ViewEditingTest, CancelStartsTheDefaultCommandOrTheSameOneAgainAndUndoSwitches) {
  startEditor(&m_shell, new DeleteRefusingTool, 33000);
  EXPECT_TRUE(m_window->onCommand(32793));
  // With nothing changed, Cancel ends the tool and falls back to the default command 32776 instead
  // of 33000, which was running.
  EXPECT_EQ(m_shell.getRestartCommand(), 32776);
  EXPECT_EQ(getDocEditMgr()->getRoot(), nullptr);
  // With changes pending the running command restarts, and the transaction goes.
  startEditor(&m_shell, new DeleteRefusingTool, 33000);
  m_doc->beginUndoTransaction(33041, ElementId(), false);
  // Opening a transaction alone is no change; this write gives Cancel something to discard.
  viewElement()->getViewDisplayMgrForWrite()->setUseGDI(true);
  m_window->cancelEditing();
  EXPECT_EQ(m_shell.getRestartCommand(), 33000) << "the running command again";
  EXPECT_FALSE(undo()->isInATransaction());
  // The view is looked up afresh because the abort may have replaced the object. A missing display
  // manager is accepted too, since undoing the change may remove the one that the write created.
  const ViewDisplayMgr* display = viewElement()->getViewDisplayMgr();
  EXPECT_TRUE(!display || !display->getUseGDI()) << "the change is undone";

  // The entry's text names what choosing it would do, so it reads "Disable Undo" while undo is on.
  // The same object is passed again after the switch and must have its text replaced.
  CCmdUI ui(33042);
  m_window->OnCmdMsg(33042, CN_UPDATE_COMMAND_UI, &ui);
  EXPECT_EQ(ui.m_text.astr(), "Disable Undo");
  EXPECT_TRUE(m_window->onCommand(33042));
  EXPECT_FALSE(undo()->isUndoEnabled());
  m_window->OnCmdMsg(33042, CN_UPDATE_COMMAND_UI, &ui);
  EXPECT_EQ(ui.m_text.astr(), "Enable Undo");
  m_window->onCommand(33042);
  EXPECT_TRUE(undo()->isUndoEnabled());
}
