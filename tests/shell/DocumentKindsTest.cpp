// The document objects a template makes: projects, families made new by the building
// module, and the header reader that tells whose history a file holds.

#include "frame/AnswerSource.h"
#include "frame/CmdTarget.h"
#include "model/ADocument.h"
#include "model/DocumentHistory.h"
#include "shell/application/MFCDocTemplate.h"
#include "shell/application/ShellExtensions.h"
#include "shell/document/BogusMFCDoc.h"
#include "shell/document/CArchive.h"
#include "shell/document/MFCFamDoc.h"
#include "support/NamedModules.h"
#include "tarnel/AArchive.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode, so two results compare equal only if the bytes on disk are
// the same. A file that cannot be opened gives an empty string rather than an error.
std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test gets an empty-handed start: the constructor makes a folder in the temporary directory
// and the destructor removes it with everything saved there. The process id in the folder's name
// keeps test programs that run at the same time out of each other's files.
class DocumentKinds : public ::testing::Test {
protected:
  DocumentKinds() {
    m_folder = fs::temp_directory_path() / ("zolmo-kinds-" + std::to_string(::getpid()));
    fs::create_directories(m_folder);
  }
  ~DocumentKinds() override {
    std::error_code ec;
    // The overload with an error code reports a failed removal in ec instead of throwing, since an
    // exception leaving a destructor would end the program.
    fs::remove_all(m_folder, ec);
  }
  AString path(const char* name) const { return AString((m_folder / name).wstring()); }
  // A saved project: its path.
  AString savedProject(const char* name) {
    // The project lives only for this call, so its first episode's guid is copied to m_firstGuid
    // before it goes. Each call overwrites m_firstGuid, which therefore belongs to the project
    // saved last. A failed save is reported with EXPECT because the ASSERT macros cannot be used
    // in a function that returns a value.
    MFCDoc project;
    project.OnNewDocument(UT_Metric);
    EXPECT_TRUE(project.OnSaveDocument(path(name))) << project.getLastError();
    m_firstGuid = project.getADocument()->getHistory().firstEpisodeGuid();
    return path(name);
  }

  fs::path m_folder;
  AString m_firstGuid;
  NamedModules m_modules;
};

// What the building module was asked, and whether undo was off meanwhile.
struct FamilyCalls {
  // The module's entry is a plain function with no object to hold its state, so what it notes is
  // kept in statics. They outlive a test: one that relies on calls or answer must set it first.
  static inline int calls = 0;
  // Starts as true, the opposite of what the test expects, so the check cannot pass on the initial
  // value alone.
  static inline bool undoWasOn = true;
  static inline std::string templateFile;
  static inline bool answer = true;
};
// Stands in for the building module: it notes the undo state at the moment of the call and returns
// the answer the test chose, leaving the document untouched.
bool createFamily(ADocument* doc, const AString& templateFile) {
  ++FamilyCalls::calls;
  FamilyCalls::undoWasOn = doc->getUndoMgr()->isUndoEnabled();
  FamilyCalls::templateFile = templateFile.astr();
  return FamilyCalls::answer;
}

TEST_F(DocumentKinds, EachTemplateMakesItsKindOfDocument) {
  MFCDocTemplate projects(126, 126, false);
  MFCFamDocTemplate families(126, 127, false);
  std::unique_ptr<MFCDoc> project(projects.CreateNewDocument());
  std::unique_ptr<MFCDoc> family(families.CreateNewDocument());
  // A family document or a header reader would also pass as an MFCDoc pointer, so the casts must
  // yield null to show that this is neither.
  EXPECT_EQ(dynamic_cast<MFCFamDoc*>(project.get()), nullptr);
  EXPECT_EQ(dynamic_cast<BogusMFCDoc*>(project.get()), nullptr);
  EXPECT_NE(dynamic_cast<MFCFamDoc*>(family.get()), nullptr);
  EXPECT_TRUE(family->isFamilyDocument());
  EXPECT_FALSE(project->isFamilyDocument());
  // Loading headers only, either template reads the header alone.
  for (MFCDocTemplate* t :
       {static_cast<MFCDocTemplate*>(&projects), static_cast<MFCDocTemplate*>(&families)}) {
    t->setLoadHeadersOnly(true);
    std::unique_ptr<MFCDoc> header(t->CreateNewDocument());
    EXPECT_NE(dynamic_cast<BogusMFCDoc*>(header.get()), nullptr);
    t->setLoadHeadersOnly(false);
  }
}

TEST_F(DocumentKinds, ANewFamilyIsMadeByTheBuildingModuleWithUndoOff) {
  m_modules.offer("createNewFamily", &createFamily);
  FamilyCalls::calls = 0;
  FamilyCalls::answer = true;
  MFCFamDocTemplate families(126, 127, false);
  // An empty file name asks the template for a new document instead of opening one.
  MFCDoc* made = families.OpenDocumentFile(AString());
  ASSERT_NE(made, nullptr) << families.getLastError();
  EXPECT_EQ(FamilyCalls::calls, 1);
  EXPECT_FALSE(FamilyCalls::undoWasOn);
  EXPECT_EQ(FamilyCalls::templateFile, "");
  EXPECT_TRUE(made->getADocument()->getUndoMgr()->isUndoEnabled()) << "undo comes back";
  // From a template file: the module is given its name.
  families.assignTemplateFileName(savedProject("family.zft"));
  ASSERT_NE(families.OpenDocumentFile(AString()), nullptr) << families.getLastError();
  // The counter was not reset after the first family, so one more call makes it 2.
  EXPECT_EQ(FamilyCalls::calls, 2);
  EXPECT_EQ(FamilyCalls::templateFile, (m_folder / "family.zft").string());
  // A refusal fails the new document and keeps nothing.
  FamilyCalls::answer = false;
  // The families made above may still be listed, so the refusal is measured against the count just
  // before it, not against zero.
  const size_t open = families.documents().size();
  EXPECT_EQ(families.OpenDocumentFile(AString()), nullptr);
  EXPECT_EQ(families.documents().size(), open);
  EXPECT_NE(families.getLastError().find("could not make a new family"), std::string::npos);
}

TEST_F(DocumentKinds, WithoutTheModulesFamilyTheNewFamilyFailsWithAReason) {
  ScopedWarnCapture warnings;
  // The cast gives the null pointer the type of the real entry. An entry offered as null is
  // reported as missing, just like one that was not offered.
  m_modules.offer("createNewFamily", static_cast<bool (*)(ADocument*, const AString&)>(nullptr));
  MFCFamDoc family;
  EXPECT_FALSE(family.OnNewDocument(UT_Metric));
  EXPECT_EQ(family.getADocument(), nullptr);
  EXPECT_NE(family.getLastError().find("cannot make a new family"), std::string::npos);
  ASSERT_FALSE(warnings.reports().empty());
  EXPECT_NE(warnings.reports()[0].find("createNewFamily is missing"), std::string::npos)
      << warnings.reports()[0];
}

TEST_F(DocumentKinds, FinishAndQuitOfAnInPlaceFamilyAreNotOfferedInAFamilyDocument) {
  m_modules.offer("createNewFamily", &createFamily);
  FamilyCalls::answer = true;
  MFCFamDoc family;
  ASSERT_TRUE(family.OnNewDocument(UT_Metric));
  for (unsigned id : {33119u, 33313u}) {
    CCmdUI ui(id);
    // The result of OnCmdMsg is not looked at; only the enabled state left in ui counts.
    family.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui);
    EXPECT_FALSE(ui.m_bEnabled) << id;
  }
}

TEST_F(DocumentKinds, ANewDocumentFromATemplateFileStartsItsOwnHistory) {
  MFCDocTemplate projects(126, 126, false);
  const AString templateFile = savedProject("start.zte");
  // Taken before the template is used, to show at the end that making a document from it leaves
  // the file as it was.
  const std::string before = readBytes(fs::path(templateFile.wstr()));
  projects.assignTemplateFileName(templateFile);
  MFCDoc* made = projects.OpenDocumentFile(AString());
  ASSERT_NE(made, nullptr) << projects.getLastError();
  EXPECT_TRUE(made->GetPathName().isEmpty());
  EXPECT_FALSE(made->IsModified());
  const AString first = made->getADocument()->getHistory().firstEpisodeGuid();
  // Checked first because an empty guid would also differ from m_firstGuid and make the next
  // comparison pass for nothing.
  EXPECT_FALSE(first.isEmpty());
  EXPECT_NE(first, m_firstGuid) << "the template's first episode is not the new document's";
  EXPECT_EQ(readBytes(fs::path(templateFile.wstr())), before);
  // A template file that is gone: a new document all the same, as without one.
  projects.assignTemplateFileName(path("gone.zte"));
  MFCDoc* fresh = projects.OpenDocumentFile(AString());
  ASSERT_NE(fresh, nullptr) << projects.getLastError();
  EXPECT_NE(fresh->getADocument(), nullptr);
}

// The seam's dialogs, answering the initial units as told and noting what was asked.
struct UnitsQuestion : ShellExtensions {
  // Leaves the dialog's data as the caller filled it, so on IDOK the resulting units are the ones
  // the caller had preset.
  int runDialog(ShellDialog dialog, ShellDialogData&) override {
    asked.push_back(dialog);
    return answer;
  }
  std::vector<ShellDialog> asked;
  int answer = IDOK;
};

TEST_F(DocumentKinds, OnlyANewProjectWithoutTemplateAsksItsUnitSystem) {
  MFCDocTemplate projects(126, 126, false);
  {
    // No dialogs at all: metric, as a headless program makes it.
    ScriptedAnswerSource user{IDOK};
    ScopedAnswerSource installed(&user);
    MFCDoc* made = projects.OpenDocumentFile(AString());
    ASSERT_NE(made, nullptr) << projects.getLastError();
    EXPECT_EQ(made->getADocument()->getAUnits().getUnitsType(), UT_Metric);
    // The single scripted answer is still there, so no question was put to the user.
    EXPECT_EQ(user.remaining(), 1);
  }
  UnitsQuestion dialogs;
  ShellExtensions::install(&dialogs);
  struct Uninstall {
    // Declared after dialogs and so destroyed before it: the installed pointer is withdrawn while
    // its object still exists, even when an ASSERT leaves the test early.
    ~Uninstall() { ShellExtensions::install(nullptr); }
  } uninstall;
  // Accepting the dialog gives imperial units and cancelling gives metric; cancelling does not
  // stop the document from being made. Two passes leave two InitialUnits entries in asked.
  for (int answer : {IDOK, IDCANCEL}) {
    dialogs.answer = answer;
    MFCDoc* made = projects.OpenDocumentFile(AString());
    ASSERT_NE(made, nullptr) << projects.getLastError();
    EXPECT_EQ(made->getADocument()->getAUnits().getUnitsType(),
              answer == IDOK ? UT_Imperial : UT_Metric);
  }
  EXPECT_EQ(dialogs.asked,
            (std::vector<ShellDialog>{ShellDialog::InitialUnits, ShellDialog::InitialUnits}));
  // A template file gives the template's units and asks nothing; opening a file neither.
  dialogs.asked.clear();
  projects.assignTemplateFileName(savedProject("metric.zte"));
  MFCDoc* fromTemplate = projects.OpenDocumentFile(AString());
  ASSERT_NE(fromTemplate, nullptr) << projects.getLastError();
  EXPECT_EQ(fromTemplate->getADocument()->getAUnits().getUnitsType(), UT_Metric);
  ASSERT_NE(projects.OpenDocumentFile(path("metric.zte")), nullptr) << projects.getLastError();
  EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(DocumentKinds, TheHeaderReaderTakesTheGuidsAndNoModel) {
  const AString file = savedProject("p.zmo");
  MFCDoc project;
  ASSERT_TRUE(project.OnOpenDocument(file));
  const std::string before = readBytes(fs::path(file.wstr()));
  BogusMFCDoc header;
  ASSERT_TRUE(header.OnOpenDocument(file)) << header.getLastError();
  EXPECT_EQ(header.getADocument(), nullptr);
  // Compared both with the guid noted when the file was written and, below, with the one a full
  // load of the same file finds.
  EXPECT_EQ(header.getFirstEpisodeGuid(), m_firstGuid);
  EXPECT_EQ(header.getFirstEpisodeGuid(), project.getADocument()->getHistory().firstEpisodeGuid());
  EXPECT_FALSE(header.getCurrentEpisodeGuid().isEmpty());
  EXPECT_EQ(readBytes(fs::path(file.wstr())), before) << "reading a header writes nothing";
  // The same from a document stream.
  CArchive stream(CArchive::store);
  project.Serialize(stream);
  // Loads from the very bytes the project has just stored, so no file is involved.
  CArchive again(CArchive::load, stream.getBuffer());
  BogusMFCDoc fromStream;
  fromStream.Serialize(again);
  EXPECT_EQ(fromStream.getFirstEpisodeGuid(), m_firstGuid);
}

TEST_F(DocumentKinds, TheHeaderReaderRefusesWhatHoldsNoHeader) {
  {
    // The inner block closes the stream, which puts the text on disk before the reader opens the
    // file.
    std::ofstream out(m_folder / "text.zmo", std::ios::binary);
    out << "not a document";
  }
  // One file exists but holds plain text, the other was never written. Both must fail with a
  // message that names the file and leave the guid empty.
  const struct { const char* name; } cases[] = {{"text.zmo"}, {"missing.zmo"}};
  for (const auto& c : cases) {
    BogusMFCDoc header;
    EXPECT_FALSE(header.OnOpenDocument(path(c.name))) << c.name;
    EXPECT_NE(header.getLastError().find(c.name), std::string::npos) << header.getLastError();
    EXPECT_TRUE(header.getFirstEpisodeGuid().isEmpty());
  }
  CArchive empty(CArchive::load, std::string("xx"));
  BogusMFCDoc fromStream;
  // Reading from a stream reports bad content by throwing, where OnOpenDocument above returns
  // false and sets the last error.
  EXPECT_THROW(fromStream.Serialize(empty), Archive::Exception);
  // A header reader is never stored or made new.
  ScopedThrowingCrashHandler crashes;
  CArchive store(CArchive::store);
  // The handler above turns a crash report into an exception, so the refusal to store can be
  // caught here. OnNewDocument refuses more mildly, by returning false.
  EXPECT_THROW(fromStream.Serialize(store), DbgCrashException);
  EXPECT_FALSE(fromStream.OnNewDocument(UT_Metric));
}

} // namespace
