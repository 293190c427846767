// Files dropped on a view window that are refused before anything opens, and the view's
// context menu: what it holds and where the chosen entry goes.

#include "CanvasFixture.h"

#include "canvas/Editor.h"
#include "frame/AnswerSource.h"
#include "frame/MessageBox.h"
#include "frame/Resources.h"
#include "shell/application/ShellCommands.h"
#include "support/TestMainFrame.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Stands in for a tool with its own context menu: it hands back 7001, the id under which the test
// below registers a menu resource.
class MenuTool : public Editor {
public:
  int statusPrompt() override { return 0; }
  int onContextMenu() override { return 7001; }
};

// Flattens the top level of a menu into one string, each entry followed by "|" and a separator
// shown as "-", so one comparison covers texts, order and separators. Submenus are not entered,
// and an empty menu gives an empty string.
std::string texts(const std::vector<MenuItem>& popup) {
  std::string out;
  for (const MenuItem& item : popup)
    out += (item.isSeparator() ? std::string("-") : item.text.astr()) + "|";
  return out;
}

using ViewDropTest = CanvasFixture;

} // namespace

TEST_F(ViewDropTest, FoldersAndCutPathsAreRefusedBeforeAnythingOpens) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "zolmo-drop-folder.zfa";
  // The folder has to exist and carry a family file's extension, so that neither a missing path
  // nor the ending can be the reason for its refusal.
  std::filesystem::create_directories(folder);
  struct Case {
    const char* what;
    AString path;
    // The id of the message box expected. The folder and the missing file share 10943, while the
    // name of 304 characters (300 plus ".zfa") gets 10941.
    unsigned message;
  } cases[] = {
      {"a folder named like a family", AString(folder.wstring()), 10943},
      {"a path that does not exist", AString(L"/no/such/file.zfa"), 10943},
      {"a name past the system's limit", AString(std::wstring(300, L'a') + L".zfa"), 10941},
  };
  for (const Case& c : cases) {
    // The answer is scripted before the drop because the box asks during openDroppedFiles. A new
    // source for each case keeps its question count at one.
    ScriptedAnswerSource answers{IDOK};
    ScopedAnswerSource installed(&answers);
    Arr<AString> paths;
    paths.append(c.path);
    int broughtToTop = m_window->getBroughtToTop();
    m_window->openDroppedFiles(&paths);
    ASSERT_EQ(answers.questions().size(), 1u) << c.what;
    EXPECT_EQ(answers.questions()[0].id, c.message) << c.what;
    EXPECT_EQ(m_window->getBroughtToTop(), broughtToTop) << c.what << ": nothing else happens";
    EXPECT_FALSE(m_doc->getUndoMgr()->isInATransaction()) << c.what;
  }
  std::filesystem::remove(folder);
}

TEST_F(ViewDropTest, TheContextMenuHoldsTheToolsMenusThenTheViewsEntriesAndCancel) {
  const std::string view =
      "Deactivate &Viewport|-|Zoom &In (2x)|Zoom &Out (2x)|Zoom To &Fit|-|&Pan to Center|"
      "&Previous Pan/Zoom|&Next Pan/Zoom|";
  EXPECT_EQ(texts(m_window->buildContextMenu()), view + "-|&Cancel|");
  MenuItem popup;
  popup.text = AString(L"Tool");
  MenuItem finish;
  finish.id = 33500;
  finish.text = AString(L"&Finish");
  // "Tool" is the popup's title and does not appear in the text expected below: the entries inside
  // the popup are placed in the context menu, not the popup itself.
  popup.popup = {finish};
  registerMenuResource(7001, CMenu({popup}));
  startEditor(&m_shell, new MenuTool, 33000);
  EXPECT_EQ(texts(m_window->buildContextMenu()), "&Finish|-|" + view + "-|&Cancel|");
  getDocEditMgr()->abortEditors(nullptr);

  // The chosen entry goes to the main frame as a command, which routes it to the active
  // window first: Zoom To Fit is the window's. The next activating click is swallowed.
  int ran = 0;
  // A rival handler for the same id on the frame. It counts its runs, so a zero afterwards proves
  // that the window was asked first.
  testMainFrame().onCommand(
      32782, [&](unsigned) { ++ran; }, [](CCmdUI& ui) { ui.Enable(true); });
  setActiveCView(m_window);
  m_window->zoomFit();
  double fitLow[3], fitHigh[3], low[3], high[3];
  m_canvas->getProjRect(fitLow, fitHigh);
  // Moves the view away from the fitted rectangle just measured; otherwise a command that did
  // nothing would pass the comparison below.
  m_window->zoomBy(2.0);
  // Here the scripted answer is a menu choice: the right button's release opens the context menu,
  // which returns 32782.
  ScriptedAnswerSource answers{32782};
  ScopedAnswerSource installed(&answers);
  m_window->processMouse(MEK_RButtonUp, 0, 40, 50);
  const Arr<unsigned> posted = getPostedCommands();
  ASSERT_EQ(posted.size(), 1);
  EXPECT_EQ(posted[0], 32782u);
  // The chosen command is posted, not run at once, so its effect shows after the queue has been
  // emptied.
  runQueuedFunctions();
  // The handler refers to the local counter, so it must leave the shared frame before this test
  // returns.
  testMainFrame().removeCommand(32782);
  EXPECT_EQ(ran, 0) << "the window took the command before the frame";
  m_canvas->getProjRect(low, high);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(low[i], fitLow[i], 1e-9) << "the window zoomed to fit";
    EXPECT_NEAR(high[i], fitHigh[i], 1e-9) << "the window zoomed to fit";
  }
  EXPECT_EQ(m_window->OnMouseActivate(), MFCView::kActivateAndEat);
  int x = 0, y = 0;
  Canvas::getLastEditorPoint(&x, &y);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 50);
}
