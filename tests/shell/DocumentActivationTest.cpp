// Switching between the windows of two documents: each document is told, the one left
// first, and the project browser follows the active document in its own frame without
// activating any window again.

#include "CanvasFixture.h"

#include "shell/application/MFCMainFrame.h"
#include "shell/browser/MFCChildFrame.h"
#include "shell/browser/MFCTreeView.h"
#include "support/NamedModules.h"
#include "support/TestMainFrame.h"
#include "views/ViewTestKit.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr unsigned kProjectBrowserCommand = 32957;

// What the building module is told, with the documents named by the test.
std::vector<std::string>& told() {
  static std::vector<std::string> calls;
  return calls;
}
ADocument* s_first = nullptr;
ADocument* s_second = nullptr;
std::string nameOf(ADocument* doc) {
  return doc == s_first ? "A" : doc == s_second ? "B" : doc ? "?" : "-";
}
void onActivateDoc(ADocument* doc, ADocument* other) {
  told().push_back("activate " + nameOf(doc) + " from " + nameOf(other));
}
void onDeactivateDoc(ADocument* doc, ADocument* other) {
  told().push_back("leave " + nameOf(doc) + " for " + nameOf(other));
}

class DocumentActivationTest : public CanvasFixture {
protected:
  DocumentActivationTest() {
    m_modules.offer("FinishSketchDialogBarOnActivateDoc", &onActivateDoc);
    m_modules.offer("FinishSketchDialogBarOnDeactivateDoc", &onDeactivateDoc);
    testMainFrame().m_browserShown = true;
    m_other = std::make_unique<MFCDoc>();
    m_other->OnNewDocument(UT_Metric);
    s_first = m_doc;
    s_second = m_other->getADocument();
    m_otherWindow = openWindowOf(*m_other, addView(*m_other, VT_ThreeD));
    m_secondWindow = openWindowOf(m_shell, m_view->id());
    told().clear();
  }
  ~DocumentActivationTest() override {
    setActiveCView(nullptr);
    testMainFrame().m_pActiveCanvas = nullptr;
    m_other.reset();
    s_first = s_second = nullptr;
  }
  static ElementId addView(MFCDoc& shell, ViewType type) {
    ADocument* doc = shell.getADocument();
    doc->beginUndoTransaction(33041, ElementId(), false);
    auto* view = new VTView(doc, type);
    doc->regenerate();
    doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
    return view->id();
  }
  static MFCView* openWindowOf(MFCDoc& shell, ElementId view) {
    shell.getADocument()->setDBViewIdForNextWindow(view);
    return static_cast<MFCView*>(shell.addView(Owner<CView>(new MFCView(&shell))));
  }
  /// The document the main frame's browser shows, or null.
  static MFCDoc* browserDocument() {
    MFCDockableFrame* frame = testMainFrame().getProjectBrowserFrame();
    return frame && frame->getTreeView() ? frame->getTreeView()->GetDocument() : nullptr;
  }

  NamedModules m_modules;
  std::unique_ptr<MFCDoc> m_other;
  MFCView* m_otherWindow = nullptr;
  MFCView* m_secondWindow = nullptr;
};

TEST_F(DocumentActivationTest, OnlyASwitchOfDocumentTellsBothTheOneLeftFirst) {
  struct Step {
    const char* what;
    MFCView* window; // null: no window
    std::vector<std::string> told;
  };
  const Step steps[] = {
      {"to the other document", m_otherWindow, {"leave A for B", "activate B from A"}},
      {"back", m_window, {"leave B for A", "activate A from B"}},
      {"another window of the same document", m_secondWindow, {}},
      {"none", nullptr, {"leave A for -"}},
      {"from none", m_window, {"activate A from -"}},
  };
  for (const Step& s : steps) {
    told().clear();
    MFCView* window = s.window;
    activateChildFrame(window);
    EXPECT_EQ(told(), s.told) << s.what;
    EXPECT_EQ(getActiveCView(), window) << s.what;
  }
}

TEST_F(DocumentActivationTest, TheBrowserFollowsTheActiveDocumentInItsOwnFrame) {
  addView(m_shell, VT_FamilyTypes);
  addView(*m_other, VT_FamilyTypes);
  const int windows = m_shell.getViewCount();
  const int otherWindows = m_other->getViewCount();

  activateChildFrame(m_otherWindow);
  EXPECT_EQ(browserDocument(), m_other.get());
  // The browser opened no model window and took the activation from none.
  EXPECT_EQ(getActiveCView(), m_otherWindow);
  EXPECT_EQ(m_other->getViewCount(), otherWindows);
  EXPECT_EQ(told().size(), 2u);

  activateChildFrame(m_window);
  EXPECT_EQ(browserDocument(), &m_shell);
  EXPECT_EQ(getActiveCView(), m_window);
  EXPECT_EQ(m_shell.getViewCount(), windows);
  // Within the document the browser's frame stays the same one.
  MFCDockableFrame* frame = testMainFrame().getProjectBrowserFrame();
  activateChildFrame(m_secondWindow);
  EXPECT_EQ(testMainFrame().getProjectBrowserFrame(), frame);

  // Hidden by the command, the browser is closed and opens for no document.
  EXPECT_TRUE(m_shell.OnCmdMsg(kProjectBrowserCommand, CN_COMMAND, nullptr));
  EXPECT_FALSE(testMainFrame().m_browserShown);
  EXPECT_EQ(testMainFrame().getProjectBrowserFrame(), nullptr);
  activateChildFrame(m_otherWindow);
  EXPECT_EQ(testMainFrame().getProjectBrowserFrame(), nullptr);
  // Shown again, it shows the document of the command.
  EXPECT_TRUE(m_other->OnCmdMsg(kProjectBrowserCommand, CN_COMMAND, nullptr));
  EXPECT_EQ(browserDocument(), m_other.get());
  EXPECT_EQ(getActiveCView(), m_otherWindow);
}

// The document whose browser was shown goes: its frame goes too, the shown flag stays. The
// toggle then looks at the frame, not the flag: it shows the active document's browser.
TEST_F(DocumentActivationTest, TheBrowserToggleShowsTheBrowserWhenNoFrameIsLeft) {
  addView(*m_other, VT_FamilyTypes);
  activateChildFrame(m_otherWindow);
  ASSERT_EQ(browserDocument(), m_other.get());
  activateChildFrame(m_window);
  m_other.reset();
  ASSERT_EQ(testMainFrame().getProjectBrowserFrame(), nullptr);
  ASSERT_TRUE(testMainFrame().m_browserShown);
  addView(m_shell, VT_FamilyTypes);
  testMainFrame().SetActiveView(nullptr, &m_shell);
  testMainFrame().SendMessage(WM_COMMAND, MAKEWPARAM(kProjectBrowserCommand, 0), 0);
  EXPECT_EQ(browserDocument(), &m_shell) << "the toggle shows the browser";
  EXPECT_TRUE(testMainFrame().m_browserShown);
  testMainFrame().SendMessage(WM_COMMAND, MAKEWPARAM(kProjectBrowserCommand, 0), 0);
  EXPECT_EQ(testMainFrame().getProjectBrowserFrame(), nullptr);
  EXPECT_FALSE(testMainFrame().m_browserShown);
  testMainFrame().SetActiveView(nullptr, nullptr);
}

TEST_F(DocumentActivationTest, ADocumentThatGoesTakesItsBrowserAlong) {
  addView(*m_other, VT_FamilyTypes);
  activateChildFrame(m_otherWindow);
  ASSERT_EQ(browserDocument(), m_other.get());
  activateChildFrame(m_window);
  m_other.reset();
  EXPECT_EQ(testMainFrame().getProjectBrowserFrame(), nullptr);
  // A document without the browser's view opens none.
  activateChildFrame(m_secondWindow);
  activateChildFrame(nullptr);
  activateChildFrame(m_window);
  EXPECT_EQ(testMainFrame().getProjectBrowserFrame(), nullptr);
}

} // namespace
