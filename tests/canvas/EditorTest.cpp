// The editor stacks: dispatch, the finish protocol, loading, aborting and restarting.

#include "canvas/CanvasTestKit.h"
#include "canvas/LogEditor.h"

#include "canvas/Editor.h"

#include <algorithm>

namespace {

std::vector<std::string>& g_log = g_editorLog;

class EditorTest : public EditorLogTest<CanvasKitTest> {};

TEST_F(EditorTest, TheFinishProtocolHandsResultsUpTheChain) {
  struct Case {
    const char* what;
    int subAnswer;
    int parentChildAnswer;
    int expected;
    bool rootLeft;
    const char* mustLog;
    const char* mustNotLog;
  } cases[] = {
      {"a sub finishing hands the parent the code", 5, 0, 0, true, "root child 5", "sub abort"},
      {"-1 ends the stack, aborting all but the finished", -1, 0, -1, false, "root abort",
       "sub abort"},
      {"-3 restarts the tool's command", -3, 0, -32776, false, "root abort", "sub abort"},
      {"-2 finishes the parent as well", 5, -2, -2, false, "root child 5", "root abort"},
  };
  for (const Case& c : cases) {
    g_log.clear();
    auto* root = new LogEditor("root");
    root->childAnswer = c.parentChildAnswer;
    EXPECT_EQ(getDocEditMgr()->restart(root, 32776), 0);
    auto* sub = new LogEditor("sub");
    sub->answers["down"] = c.subAnswer;
    root->link(sub);
    EXPECT_EQ(down(), c.expected) << c.what;
    EXPECT_EQ(getDocEditMgr()->getRoot() != nullptr, c.rootLeft) << c.what;
    EXPECT_TRUE(logged(c.mustLog)) << c.what;
    EXPECT_FALSE(logged(c.mustNotLog)) << c.what;
    EXPECT_TRUE(logged("sub deleted")) << c.what;
    if (c.rootLeft) {
      // The parent, tail again, hears of the same event as a move.
      EXPECT_EQ(g_log.back(), "root move") << c.what;
      getDocEditMgr()->abortEditors(m_canvas);
    }
    EXPECT_EQ(getDocEditMgr()->getRestartCommand(), 0) << c.what;
  }
}

TEST_F(EditorTest, ARootFinishingEndsTheStackAndStartsNothing) {
  auto* root = new LogEditor("root");
  root->answers["down"] = 5;
  getDocEditMgr()->restart(root, 33000);
  EXPECT_EQ(down(), 5);
  EXPECT_EQ(getDocEditMgr()->getRoot(), nullptr);
  EXPECT_EQ(getDocEditMgr()->getRestartCommand(), 0);
}

TEST_F(EditorTest, LoadingLinkingAndDoubleClicks) {
  // A tool whose load ends it never sees the event that loaded it.
  auto* refusing = new LogEditor("refusing");
  refusing->loadAnswer = 7;
  makeActive(nullptr); // no active canvas: loading waits for the first event
  getDocEditMgr()->restart(refusing, 33000);
  EXPECT_EQ(down(), 7);
  EXPECT_FALSE(logged("refusing down"));
  makeActive(m_canvas);

  // Linking a sub-editor in a handler sends it the same event as a move at once.
  g_log.clear();
  auto* root = new LogEditor("root");
  auto* sub = new LogEditor("sub");
  root->linkOnDown = sub;
  getDocEditMgr()->restart(root, 33000);
  down();
  EXPECT_EQ(g_log, (std::vector<std::string>{"root load", "sub load", "sub move"}));
  EXPECT_EQ(getDocTailEditor(), sub);
  EXPECT_EQ(sub->getCanvas(), m_canvas);

  // A double click reaches a tool that only knows button-downs as a second one.
  g_log.clear();
  mouse(MEK_LButtonDblClk);
  EXPECT_EQ(g_log, (std::vector<std::string>{"sub down"}));

  // The same root again only records the new command.
  getDocEditMgr()->restart(root, 33001);
  EXPECT_EQ(getDocEditMgr()->getRoot(), root);
  EXPECT_EQ(getDocEditMgr()->getRestartCommand(), 33001);
}

TEST_F(EditorTest, ARestartFromTheRootsOwnHandlerWaitsForItsReturn) {
  auto* root = new LogEditor("root");
  auto* next = new LogEditor("next");
  root->onDown = [&] { getDocEditMgr()->restart(next, 33002); };
  getDocEditMgr()->restart(root, 33000);
  EXPECT_EQ(down(), 0);
  // The old root finished its handler before it was deleted.
  auto downAt = std::find(g_log.begin(), g_log.end(), "root down");
  auto deletedAt = std::find(g_log.begin(), g_log.end(), "root deleted");
  EXPECT_LT(downAt, deletedAt);
  EXPECT_EQ(getDocEditMgr()->getRoot(), next);
  EXPECT_EQ(getDocEditMgr()->getRestartCommand(), 33002);
}

TEST_F(EditorTest, ARestartAskedForWhileAnEditorLoadsWaitsForTheLoadAndWarns) {
  // The loading editor asks for another tool, then finishes: it must outlive its handler.
  auto* loading = new LogEditor("loading");
  auto* next = new LogEditor("next");
  loading->loadAnswer = 5;
  loading->onLoad = [&] {
    getDocEditMgr()->restart(next, 32776);
    g_log.push_back(logged("loading deleted") ? "freed under its load" : "alive after the restart");
  };
  ScopedWarnCapture local;
  EXPECT_EQ(getDocEditMgr()->restart(loading, 33000), 5) << "the load's finish answers";
  EXPECT_TRUE(logged("alive after the restart"));
  EXPECT_EQ(getDocEditMgr()->getRoot(), next);
  EXPECT_EQ(getDocEditMgr()->getRestartCommand(), 32776);
  ASSERT_EQ(local.reports().size(), 1u);
  EXPECT_NE(local.reports()[0].find("recursive editor restart!"), std::string::npos);

  // The same road one step later: the root of a restart put off by a handler asks for yet
  // another tool while it loads.
  auto* last = new LogEditor("last");
  auto* third = new LogEditor("third");
  next->onDown = [&] { getDocEditMgr()->restart(third, 33002); };
  third->onLoad = [&] {
    getDocEditMgr()->restart(last, 33004);
    g_log.push_back(logged("third deleted") ? "third freed under its load"
                                            : "third alive after the restart");
  };
  EXPECT_EQ(down(), 0);
  EXPECT_TRUE(logged("third alive after the restart"));
  EXPECT_TRUE(logged("last load"));
  EXPECT_EQ(getDocEditMgr()->getRoot(), last);
  EXPECT_EQ(getDocEditMgr()->getRestartCommand(), 33004);
  EXPECT_EQ(local.reports().size(), 2u);
}

TEST_F(EditorTest, AbortingWithoutACanvasSkipsTheCanvasWork) {
  auto* root = new LogEditor("root");
  getDocEditMgr()->restart(root, 33000);
  root->link(new LogEditor("sub"));
  getDocEditMgr()->abortEditors(nullptr);
  EXPECT_EQ(g_log, (std::vector<std::string>{"root load", "sub abort", "sub deleted", "root abort",
                                             "root deleted"}));
}

TEST_F(EditorTest, FlagsAndIdentities) {
  MouseEvent e;
  e.flags = MEF_Journaled | MEF_Fake;
  e.systemFlags(0x1C);
  EXPECT_EQ(e.flags, 28u);
  EXPECT_EQ(e.systemFlags(), 0x1Cu);
  LogEditor a("a"), b("b");
  EXPECT_EQ(b.getUID(), a.getUID() + 1);
}

} // namespace
