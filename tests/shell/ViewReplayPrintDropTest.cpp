// Files dropped on a view window of a new project, recorded and replayed: a door family file
// loads into the project and starts the door placement tool with the family's type made the
// default; a folder is refused with its message. A tool with an open transaction when a
// family is dropped ends before the family loads, so its abort keeps the family.

#include "ViewReplayFixture.h"

#include "family/FamilyBase.h"
#include "frame/AnswerSource.h"
#include "frame/MessageBox.h"
#include "model/ElemTable.h"
#include "params/Symbol.h"
#include "params/SymbolIdMgr.h"
#include "shell/MFCApp.h"
#include "support/InstalledRun.h"
#include "support/NamedModules.h"
#include "tarnel/ADDTable.h"

#include <filesystem>
#include <string>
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
Err addFamilyToDocument(ADocument* target, ADocument*, const AString& name, ElementId* familyId, bool) {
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
