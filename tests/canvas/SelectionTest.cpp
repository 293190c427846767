// Selections keep their picks in order and answer for the canvas; the document's selection
// tells the building module's handler of each change exactly once.

#include "CanvasTestKit.h"

#include "canvas/ModScope.h"
#include "canvas/OptionBars.h"
#include "canvas/Selection.h"
#include "model/Element.h"
#include "tarnel/DebugModeTable.h"

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>

namespace {

// Builds the pick of a part: the element id comes first in the path, then the tags, so partial(3,
// {2}) has the path 3, 2. The picks made here go to a selection, and the tests do not delete them.
Pick* partial(int elem, std::initializer_list<int> tags) {
  Arr<int> path{elem};
  for (int t : tags) path.append(t);
  return new Pick(path);
}

std::vector<std::string> order(const Selection& s) {
  std::vector<std::string> out;
  for (const Pick* p : s.getPicksArr()) {
    std::string text = std::to_string(p->getElementId().asInt());
    if (!p->getTagPath().isEmpty()) text += " [" + std::to_string(p->getTagPath().last()) + "]";
    out.push_back(text);
  }
  return out;
}

TEST(SelectionTest, PicksAreOrderedByIdThenShorterPathAndDuplicatesAreKept) {
  Selection s;
  s.addSelected(ElementId(7), ElementId());
  s.addSelected(partial(3, {2}), ElementId());
  s.addSelected(ElementId(3), ElementId());
  // The part of 3 was added before the whole 3 and still comes after it, because the shorter path
  // sorts first; 7, added first, goes last.
  EXPECT_EQ(order(s), (std::vector<std::string>{"3", "3 [2]", "7"}));
  s.addSelected(ElementId(7), ElementId());
  EXPECT_EQ(s.getSize(), 4);
  EXPECT_TRUE(s.removeSelected(ElementId(7), ElementId()));
  EXPECT_TRUE(s.contains(ElementId(7))) << "one removal removes one copy";
  // A whole-element removal never takes a partial pick.
  s.removeSelected(ElementId(3), ElementId());
  // The removal above took the whole 3. The part 3 [2] is still held but does not match an id
  // alone, so this call finds nothing.
  EXPECT_FALSE(s.removeSelected(ElementId(3), ElementId()));
  EXPECT_EQ(order(s), (std::vector<std::string>{"3 [2]", "7"}));
}

TEST(SelectionTest, XorDifferenceAndCopies) {
  Selection s;
  s.addSelected(ElementId(4), ElementId());
  // 4 is held and so goes out; 5 is not and so comes in.
  s.xorSelected(Arr<ElementId>{ElementId(4), ElementId(5)}, ElementId());
  EXPECT_EQ(order(s), (std::vector<std::string>{"5"}));

  Selection a, b;
  a.addSelected(ElementId(1), ElementId());
  a.addSelected(partial(2, {3}), ElementId());
  b.addSelected(partial(2, {3}), ElementId());
  b.addSelected(ElementId(4), ElementId());
  qel::Set<ElementId> changed;
  a.getChangedElemIds(b, changed);
  // a holds 1 and 2 [3], b holds 2 [3] and 4; the part they share drops out, which leaves 1 and 4.
  EXPECT_EQ(changed.size(), 2u);
  EXPECT_TRUE(changed.contains(ElementId(1)) && changed.contains(ElementId(4)));

  Selection copy;
  copy.synchronize(a);
  EXPECT_TRUE(copy.isEqual(a));
  EXPECT_NE(copy.getPick(0), a.getPick(0)) << "copies, not shared picks";
}

TEST(SelectionTest, SettingTheSelectionsOwnPicksKeepsThem) {
  Selection s;
  s.addSelected(ElementId(1), ElementId());
  s.addSelected(ElementId(2), ElementId());
  // The array holds the selection's own pointers, not copies, so setSelectedPicks must not delete
  // a pick it is about to take in again. Below, mixed keeps the pick of 2, adds 9 and lets the
  // pick of 1 go.
  Arr<Pick*> same = s.getPicksArr();
  s.setSelectedPicks(&same, ElementId());
  EXPECT_EQ(order(s), (std::vector<std::string>{"1", "2"}));
  Arr<Pick*> mixed{s.getPicksArr()[1], new Pick(ElementId(9))};
  s.setSelectedPicks(&mixed, ElementId());
  EXPECT_EQ(order(s), (std::vector<std::string>{"2", "9"}));
}

/// Counts the handler's calls.
class CountingHandler : public TempSelectionHandler {
public:
  void update(const Arr<Pick*>&, ElementId, bool flag) override {
    ++updates;
    lastFlag = flag;
  }
  void clear(const Arr<Pick*>&) override { ++clears; }
  void elementAboutToBeDeleted(ElementId) override {}
  const Selection* getSelectionToHilite() const override { return nullptr; }
  int updates = 0;
  int clears = 0;
  bool lastFlag = false;
};

class ModScopeTest : public CanvasKitTest {};

/// A handler whose updates fail.
class ThrowingHandler : public CountingHandler {
public:
  void update(const Arr<Pick*>&, ElementId, bool) override {
    throw std::runtime_error("no temporary elements");
  }
  void clear(const Arr<Pick*>&) override { throw std::runtime_error("no temporary elements"); }
};

TEST_F(ModScopeTest, AnUpdateThatThrowsIsFatalUnlessExceptionsPassThrough) {
  ModScope* scope = m_doc->getModScope();
  scope->setTempSelectionHandlerForTest(new ThrowingHandler);
  const UndoMgrInterface* undo = m_doc->getUndoMgr();
  // Turns the fatal stop into a DbgCrashException, which the test can catch and go on from.
  ScopedThrowingCrashHandler crash;
  struct Case {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"an update", [&] { scope->addSelected(ElementId(m_view->id()), m_view->id()); }},
      {"a clearing", [&] { scope->clearSelected(); }},
  };
  // Each change runs twice against the same failing handler, first with debug mode 19 off and then
  // on. The mode is set back before the next case, which expects the fatal stop again.
  for (const Case& c : cases) {
    EXPECT_THROW(c.change(), DbgCrashException) << c.what << ": the fatal stop";
    EXPECT_TRUE(undo->isUndoEnabled()) << c.what << ": undo recording is back on";
    EXPECT_FALSE(undo->isInModScopeUpdate()) << c.what;
    DebugModeTable::setMode(19, true);
    EXPECT_THROW(c.change(), std::runtime_error) << c.what << ": debug mode 19 passes it on";
    DebugModeTable::setMode(19, false);
    EXPECT_TRUE(undo->isUndoEnabled()) << c.what;
  }
  // The throwing handler has to go first, or this last clearing would throw as well.
  scope->setTempSelectionHandlerForTest(nullptr);
  scope->clearSelected();
}

// The cases run in order on one selection, each from what the one before left. The plain set
// leaves the view alone, xor adds 77, removing 555 changes nothing and so calls nothing, and
// removing 77 leaves the view again. The checks after the table start from that single pick.
TEST_F(ModScopeTest, EveryChangeUpdatesOnceAndSecretNodesNeedOneUnlockedElement) {
  ModScope* scope = m_doc->getModScope();
  ASSERT_NE(scope, nullptr);
  scope->clearSelected();
  ElementId view = m_view->id();
  struct Case {
    const char* what;
    std::function<void()> change;
    int updates, clears;
    bool flag;
  } cases[] = {
      {"add", [&] { scope->addSelected(ElementId(m_view->id()), view); }, 1, 0, true},
      {"set without clearing", [&] { scope->setSelected(new Pick(m_view->id()), view, false); }, 1,
       0, false},
      {"set", [&] { scope->setSelected(m_view->id(), view); }, 1, 1, true},
      {"xor", [&] { scope->xorSelected(Arr<ElementId>{ElementId(77)}, view); }, 1, 0, true},
      {"remove an absent one", [&] { scope->removeSelected(ElementId(555), view); }, 0, 0, true},
      {"remove", [&] { scope->removeSelected(ElementId(77), view); }, 1, 0, true},
  };
  for (const Case& c : cases) {
    auto* counting = new CountingHandler;
    scope->setTempSelectionHandlerForTest(counting);
    c.change();
    EXPECT_EQ(counting->updates, c.updates) << c.what;
    EXPECT_EQ(counting->clears, c.clears) << c.what;
    if (c.updates) {
      EXPECT_EQ(counting->lastFlag, c.flag) << c.what;
    }
  }
  scope->setTempSelectionHandlerForTest(nullptr);
  EXPECT_TRUE(scope->showSecretNodes(m_view->id()));
  scope->addSelected(ElementId(77), view);
  EXPECT_FALSE(scope->showSecretNodes(m_view->id())) << "two picks";
  scope->setSelected(partial(m_view->id().asInt(), {1}), view, true);
  EXPECT_FALSE(scope->showSecretNodes(m_view->id())) << "a partial pick";
  scope->setSelected(m_view->id(), view);
  // The selection is again the one whole pick that gave true above, so the lock alone turns the
  // answer to false.
  m_view->setLocked(true);
  EXPECT_FALSE(scope->showSecretNodes(m_view->id())) << "a locked element";
  m_view->setLocked(false);
  scope->clearSelected();
}

} // namespace

namespace {

// Bars of the test: a dialog id and what happened to them.
struct FakeBar {
  int dialogId;
  bool created = false;
  bool shown = false;
  int destroyed = 0;
};
// Owns the fakes. destroyBar() only counts, so a test can still read a bar the scope has
// destroyed; the fixture deletes them at the end.
std::vector<FakeBar*> g_bars;
// An ADialogBar pointer made here really points to a FakeBar: it may be passed about and cast
// back, but not used as a real bar.
FakeBar* fake(ADialogBar* bar) { return reinterpret_cast<FakeBar*>(bar); }
ADialogBar* makeBar(int id) {
  g_bars.push_back(new FakeBar{id});
  return reinterpret_cast<ADialogBar*>(g_bars.back());
}
// Elements can share a bar when they name the same factory function, so barA and barB differ as
// functions as well as in dialog id.
ADialogBar* barA(ADocument*, Element*) { return makeBar(1); }
ADialogBar* barB(ADocument*, Element*) { return makeBar(2); }

class RecordingBars : public OptionBarOps {
public:
  int getDialogId(const ADialogBar* bar) const override {
    return reinterpret_cast<const FakeBar*>(bar)->dialogId;
  }
  // A created bar joins the application's live bars; a destroyed one leaves them.
  void createBar(ADialogBar* bar) override {
    fake(bar)->created = true;
    live.push_back(bar);
  }
  void showBar(ADialogBar* bar) override { fake(bar)->shown = true; }
  void hideBar(ADialogBar* bar) override { fake(bar)->shown = false; }
  void destroyBar(ADialogBar* bar) override {
    ++fake(bar)->destroyed;
    live.erase(std::remove(live.begin(), live.end(), bar), live.end());
  }
  int liveBarCount() const override { return static_cast<int>(live.size()); }
  ADialogBar* liveBar(int i) const override { return live[i]; }
  void notifyChangedModScope(ADialogBar*) override { ++notified; }
  std::vector<ADialogBar*> live;
  int notified = 0;
};

class OptionBarTest : public CanvasKitTest {
protected:
  OptionBarTest() { OptionBarOps::set(&m_ops); }
  ~OptionBarTest() override {
    // The clearing comes while m_ops is still installed, so that what the scope does to its bar is
    // recorded there. Only then is m_ops taken out and are the fakes freed.
    m_doc->getModScope()->clearSelected();
    OptionBarOps::set(nullptr);
    for (FakeBar* bar : g_bars) {
      EXPECT_LE(bar->destroyed, 1) << "a bar is destroyed at most once";
      delete bar;
    }
    g_bars.clear();
  }
  RecordingBars m_ops;
};

TEST_F(OptionBarTest, TheOptionBarFollowsTheSelectionWhileTheStackSaysSo) {
  ModScope* scope = m_doc->getModScope();
  MovableElem* a = addMovable(m_doc, 0, 0);
  MovableElem* b = addMovable(m_doc, 0, 0);
  MovableElem* a2 = addMovable(m_doc, 0, 0);
  a->m_barFactory = &barA;
  a2->m_barFactory = &barA;
  b->m_barFactory = &barB;
  ElementId view = m_view->id();

  scope->setSelected(a->id(), view);
  EXPECT_EQ(scope->getElementDialogBar(), nullptr) << "an empty stack makes no bar";
  // The same element is selected again after this push because the earlier selection was made on
  // an empty stack, which gives no bar.
  scope->pushUpdateDialogBars(true);
  scope->setSelected(a->id(), view);
  ADialogBar* first = scope->getElementDialogBar();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(fake(first)->created && fake(first)->shown);
  scope->addSelected(a2->id(), view);
  EXPECT_EQ(scope->getElementDialogBar(), first) << "the same factory keeps the bar";
  scope->hideElementDialogBars();
  EXPECT_FALSE(fake(first)->shown);
  scope->showElementDialogBars();

  struct Case {
    const char* what;
    std::function<void()> change;
    bool bar;
  } cases[] = {
      {"two elements whose factories differ",
       [&] {
         scope->setSelected(a->id(), view);
         scope->addSelected(b->id(), view);
       },
       false},
      {"one element and a part of another",
       [&] {
         scope->setSelected(a->id(), view);
         Arr<int> path{b->id().asInt(), 3};
         scope->addSelected(new Pick(path), view);
       },
       false},
      {"one element again", [&] { scope->setSelected(b->id(), view); }, true},
  };
  for (const Case& c : cases) {
    c.change();
    EXPECT_EQ(scope->getElementDialogBar() != nullptr, c.bar) << c.what;
  }
  // The bar came from barA, and the cases went through selections without a common factory, so it
  // had to go, and just once.
  EXPECT_EQ(fake(first)->destroyed, 1);

  // A live bar of the same dialog keeps its place: the new one goes.
  ADialogBar* other = makeBar(1);
  m_ops.live.push_back(other);
  scope->setSelected(a->id(), view);
  EXPECT_EQ(scope->getElementDialogBar(), nullptr);
  EXPECT_GT(m_ops.notified, 0);
  m_ops.live.erase(std::remove(m_ops.live.begin(), m_ops.live.end(), other), m_ops.live.end());

  // Undoes the one push and so empties the stack. b got a bar in the last case of the table, so
  // its getting none here comes from the stack.
  scope->popUpdateDialogBars();
  scope->setSelected(b->id(), view);
  EXPECT_EQ(scope->getElementDialogBar(), nullptr) << "an empty stack removes the scope's bar";
}

} // namespace
