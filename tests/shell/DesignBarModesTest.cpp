// The main frame's menu bar and the design bar follow the active document: a project, a
// family and an annotation family each bring their menu and pane set when their window is
// activated, and a document's change of mode (an in-place family, a merge) switches them
// while its window stays active. With no document, the frame's own menu comes back.

#include "CanvasFixture.h"

#include "family/FamilyBase.h"
#include "shell/application/FrameMenus.h"
#include "shell/application/MFCMainFrame.h"
#include "shell/browser/DesignBar.h"
#include "shell/browser/MFCChildFrame.h"
#include "support/NamedModules.h"
#include "support/TestMainFrame.h"
#include "views/ViewTestKit.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

/// The family a family document is made for.
class ModeFamily : public FamilyBase {
  DECLARE_SERIAL(ModeFamily)
public:
  ModeFamily() = default;
  explicit ModeFamily(ADocument* doc) : FamilyBase(doc) {}
  void updateFamilyAfterDeletion(void*, void*, void*, void*) override {}
};

} // namespace

IMPLEMENT_SERIAL(ModeFamily, FamilyBase)
ADDTable ModeFamily::describe() { return ADDTable(1); }

namespace {

enum class Kind { Project, Family, AnnotationFamily };

/// A document of one kind with a window on a 3D view.
struct KindDocument {
  explicit KindDocument(Kind kind) {
    shell.OnNewDocument(UT_Metric);
    ADocument* doc = shell.getADocument();
    doc->beginUndoTransaction(33041, ElementId(), false);
    auto* view = new VTView(doc, VT_ThreeD);
    if (kind != Kind::Project) {
      auto* family = new ModeFamily(doc);
      doc->addElement(family);
      family->setIsModel(kind == Kind::Family);
      doc->setOwnerFamilyId(family->id());
    }
    doc->regenerate();
    doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
    doc->setDBViewIdForNextWindow(view->id());
    window = static_cast<MFCView*>(shell.addView(Owner<CView>(new MFCView(&shell))));
  }
  MFCDoc shell;
  MFCView* window = nullptr;
};

/// The captions of the menu bar's popups, and the commands of one popup.
std::vector<std::string> captions(const CMenu& menu) {
  std::vector<std::string> out;
  for (const MenuItem& item : menu.items()) out.push_back(item.text.astr());
  return out;
}
std::vector<unsigned> commandsOf(const MenuItem& popup) { return CMenu(popup.popup).commandIds(); }
bool has(const std::vector<unsigned>& ids, unsigned id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

class DesignBarModesTest : public CanvasFixture {
protected:
  DesignBarModesTest() : m_frame(testMainFrame()) {}
  ~DesignBarModesTest() override {
    activateChildFrame(nullptr);
    m_frame.m_pActiveCanvas = nullptr;
    m_frame.selectDesignBarPane(415);
    m_frame.getDesignBar()->onBarActivate(0);
  }
  std::string openPaneTitle() const {
    const DesignBarPane* pane = m_frame.getDesignBar()->getOpenPane();
    return pane ? pane->m_title.astr() : std::string();
  }

  MFCMainFrame& m_frame;
};

TEST_F(DesignBarModesTest, EachKindOfDocumentBringsItsMenuAndPaneSetWhenItsWindowIsActivated) {
  KindDocument family(Kind::Family), annotation(Kind::AnnotationFamily);
  struct Case {
    const char* what;
    MFCView* window;
    unsigned menu;
    unsigned paneSet;
    const char* pane;
    unsigned modelCommand;    // a command the fifth popup holds
    unsigned notModelCommand; // one it does not
  };
  const Case cases[] = {
      {"family", family.window, frameMenu::kFamily, 191, "Family", 33177, 32771},
      {"project", m_window, frameMenu::kProject, 415, "Basics", 32771, 33177},
      {"annotation family", annotation.window, frameMenu::kAnnotationFamily, 286, "Family", 33034,
       33177},
      {"family again", family.window, frameMenu::kFamily, 191, "Family", 33002, 32771},
  };
  const std::vector<std::string> projectCaptions = captions(frameMenuResource(frameMenu::kProject));
  for (const Case& c : cases) {
    activateChildFrame(c.window);
    EXPECT_EQ(m_frame.getMenuId(), c.menu) << c.what;
    // Every document's bar has the project's popups; only the model popup's items differ.
    const CMenu& bar = m_frame.getMenu();
    EXPECT_EQ(captions(bar), projectCaptions) << c.what;
    ASSERT_GE(bar.items().size(), 5u);
    EXPECT_EQ(bar.items()[4].text.astr(), "&Model") << c.what;
    EXPECT_TRUE(has(commandsOf(bar.items()[4]), c.modelCommand)) << c.what;
    EXPECT_FALSE(has(commandsOf(bar.items()[4]), c.notModelCommand)) << c.what;
    EXPECT_EQ(m_frame.m_currentPaneSet, c.paneSet) << c.what;
    EXPECT_EQ(m_frame.getDesignBar()->getCurrentSetIndex(),
              m_frame.getDesignBar()->findPaneSet(c.paneSet))
        << c.what;
    EXPECT_EQ(openPaneTitle(), c.pane) << c.what;
  }
  // No document active: the frame's own menu; the design bar keeps what it shows.
  activateChildFrame(nullptr);
  EXPECT_EQ(m_frame.getMenuId(), frameMenu::kMainFrame);
  EXPECT_EQ(captions(m_frame.getMenu()),
            (std::vector<std::string>{"&File", "&View", "Debu&g", "&Help"}));
  EXPECT_EQ(m_frame.m_currentPaneSet, 191u);
}

TEST_F(DesignBarModesTest, ALeftSetReopensItsPaneAndTheNewSetsLabelsAreLaidOut) {
  KindDocument family(Kind::Family);
  activateChildFrame(m_window);
  // The user opens the project's "Model" pane, goes to the family and comes back.
  m_frame.getDesignBar()->onBarActivate(1);
  EXPECT_EQ(openPaneTitle(), "Model");
  const int recalcs = m_frame.getLayoutRecalcs();
  activateChildFrame(family.window);
  EXPECT_EQ(m_frame.getLayoutRecalcs(), recalcs + 1);
  const DesignBarPane& familyPane = *m_frame.getDesignBar()->getCurrentSet().m_panes[0];
  ASSERT_FALSE(familyPane.m_toolBar.buttons().empty());
  EXPECT_EQ(familyPane.m_toolBar.buttons()[0].label.astr(), "Modify") << "labels are on";
  activateChildFrame(m_window);
  EXPECT_EQ(openPaneTitle(), "Model");
  // Another window of a document of the same kind changes nothing.
  KindDocument project(Kind::Project);
  const int before = m_frame.getLayoutRecalcs();
  activateChildFrame(project.window);
  EXPECT_EQ(m_frame.getLayoutRecalcs(), before);
  EXPECT_EQ(m_frame.getMenuId(), frameMenu::kProject);
}

TEST_F(DesignBarModesTest, AChangeOfTheDocumentsModeSwitchesMenuAndPaneWhileItsWindowStaysActive) {
  activateChildFrame(m_window);
  ASSERT_EQ(m_frame.getMenuId(), frameMenu::kProject);
  // An in-place family makes the project's model a family's until it is finished.
  transaction([&] {
    auto* family = new ModeFamily(m_doc);
    m_doc->addElement(family);
    m_doc->setOwnerFamilyId(family->id());
  });
  m_doc->updateToolbarAndMenu();
  EXPECT_EQ(m_frame.getMenuId(), frameMenu::kFamily);
  EXPECT_EQ(m_frame.m_currentPaneSet, 191u);
  EXPECT_EQ(m_shell.getShownToolbarId(), 191);
  transaction([&] { m_doc->setOwnerFamilyId(ElementId()); });
  m_shell.updateToolbarAndMenu();
  EXPECT_EQ(m_frame.getMenuId(), frameMenu::kProject);
  EXPECT_EQ(m_frame.m_currentPaneSet, 415u);
  EXPECT_EQ(openPaneTitle(), "Basics");
}

TEST_F(DesignBarModesTest, WithoutTheSketchModuleAWindowIsActivatedInTheProjectsMode) {
  KindDocument family(Kind::Family);
  HidingLoader loader("sketchEditMgrInSketchMode");
  ScopedModuleLoader scoped(loader);
  registerTesting::resetDllFncResolution();
  struct Resolved {
    ~Resolved() { registerTesting::resetDllFncResolution(); }
  } resolvedAgain;
  activateChildFrame(family.window);
  EXPECT_EQ(m_frame.m_currentPaneSet, 191u);
  activateChildFrame(m_window);
  EXPECT_EQ(m_frame.m_currentPaneSet, 415u);
  EXPECT_EQ(m_frame.getMenuId(), frameMenu::kProject);
}

} // namespace
