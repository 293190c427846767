// The headless shell document: the main frame's queue of posted calls, the restart command,
// and storing a document in a file and reading it back through Serialize, with every way a
// file can be damaged refused with a clear error and nothing lost.

#include "shell/document/MFCDoc.h"
#include "canvas/CanvasBase.h"
#include "exchange/LinkedFileInfo.h"
#include "model/ADocument.h"
#include "model/AppearanceInfo.h"
#include "model/DocumentHistory.h"
#include "model/Element.h"
#include "shell/document/CArchive.h"
#include "shell/view/CView.h"
#include "support/DocumentFiles.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBDrawingInfo.h"
#include "views/DBView.h"
#include "views/WindowState.h"
#include "vospin/GStyle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Holds one number and one string, so the round trip can check that field values come back and not
// merely that an object of this class exists. Elements cannot move in these tests, so move() does
// nothing.
class ShellTestElem : public Element {
  DECLARE_SERIAL(ShellTestElem)
public:
  ShellTestElem() = default;
  explicit ShellTestElem(const ControlledDocAccess& access) : Element(access) {}
  void move(const double* const, Arr<Atom>*) override {}

  double m_width = 1.0;
  AString m_label;
};

IMPLEMENT_SERIAL(ShellTestElem, Element)
ADDTable ShellTestElem::describe() {
  return ADDTable(1).field<&ShellTestElem::m_width>("m_width").field<&ShellTestElem::m_label>(
      "m_label");
}

// A concrete view with no stored fields of its own. The window test tells its two instances apart
// by their element ids alone.
class ShellTestView : public DBView {
  DECLARE_SERIAL(ShellTestView)
public:
  ShellTestView() = default;
  explicit ShellTestView(ADocument* doc) : DBView(doc, ElementId(), ElementId()) {}
  ViewType getViewType() const override { return VT_ThreeD; }
};

IMPLEMENT_SERIAL(ShellTestView, DBView)
ADDTable ShellTestView::describe() { return ADDTable(1); }

// A record that points at an object outside the document: the model cannot be stored.
GStyle s_outsideStyle;
class UnstorableRecord : public AppInfo {
  DECLARE_SERIAL(UnstorableRecord)
public:
  explicit UnstorableRecord(ADocument* doc = nullptr) : AppInfo(doc) {}
  AppInfoType getInfoType() const override { return static_cast<AppInfoType>(41); }
  void mergeIntoSelf(const qel::Set<ElementId>&, const AppInfo*, const qel::Set<ElementId>&,
                     const qel::Map<Identifier, Identifier>&) override {}
  // Starts out pointing at a static style that belongs to no document, so a default-made record
  // already makes the store fail and the test need not set anything.
  GStyle* m_pStyle = &s_outsideStyle;
};

IMPLEMENT_SERIAL(UnstorableRecord, AppInfo)
ADDTable UnstorableRecord::describe() {
  return ADDTable(1).field<&UnstorableRecord::m_pStyle>("m_pStyle");
}

// Handed to both begin() and end(), so the call that closes a transaction names the one that was
// opened.
constexpr int kName = 33041;

// Binary mode keeps the bytes as they are on disk, without newline translation. A file that cannot
// be opened gives an empty string, which a comparison with known non-empty contents would show.
std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncation drops what an earlier case left in the same file. The length is passed explicitly, so
// embedded zero bytes are written too, and the stream closes on return, before a caller opens the
// file.
void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class ShellDocTest : public ::testing::Test {
protected:
  // The directory name carries the test's own name, so tests of this fixture do not share files.
  // The document is fetched only after OnNewDocument, because m_doc is a plain pointer to what the
  // shell then holds.
  ShellDocTest() {
    m_dir = std::filesystem::temp_directory_path() /
            ("zolmo_shell_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(m_dir);
    m_shell.OnNewDocument(UT_Metric);
    m_doc = m_shell.getADocument();
  }
  ~ShellDocTest() override {
    // This body runs before the members are destroyed, so the captured warnings can still be read.
    // A single unexpected warning fails the test, even when its own checks passed.
    std::filesystem::remove_all(m_dir);
    for (const std::string& w : m_warnings.reports()) ADD_FAILURE() << "unexpected warning: " << w;
  }

  std::string path(const char* name) const { return (m_dir / name).string(); }
  void begin() { m_doc->beginUndoTransaction(kName, ElementId(), false); }
  void end() { m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kName); }
  // Call it between begin() and end(). The fields are filled before addElement, so the document
  // receives a finished element. The returned pointer is for reading the id or fields; no test
  // deletes it.
  ShellTestElem* addElem(double width, const char* label) {
    auto* e = new ShellTestElem(ControlledDocAccess(m_doc));
    e->m_width = width;
    e->m_label = AString(label);
    m_doc->addElement(e);
    return e;
  }

  // Declared ahead of m_shell, so the capture is in place before the shell is constructed and is
  // destroyed after it.
  ScopedWarnCapture m_warnings;
  std::filesystem::path m_dir;
  MFCDoc m_shell;
  // Borrowed from m_shell and null until the constructor's body has run.
  ADocument* m_doc = nullptr;
};

TEST(ShellQueue, PostedCallsRunInOrderIncludingThosePostedMeanwhile) {
  // Static so that the lambdas can use it without a capture: the queue takes a function and a void
  // pointer, and a lambda that captures does not convert to a plain function pointer. It outlives
  // one run of the test, hence the clear() before use.
  static std::string s_log;
  s_log.clear();
  auto note = [](void* arg) { s_log += static_cast<const char*>(arg); };
  auto chain = [](void* arg) {
    s_log += static_cast<const char*>(arg);
    // Posted while the queue is being run, which is the case under test: this call must join the
    // same run, not wait for the next one.
    postQueuedFunction([](void*) { s_log += "c"; }, nullptr);
  };
  postQueuedFunction(note, const_cast<char*>("a"));
  postQueuedFunction(chain, const_cast<char*>("b"));
  EXPECT_EQ(getQueuedFunctionCount(), 2);
  EXPECT_EQ(s_log, "") << "posting runs nothing";
  // Two calls were posted beforehand and the second posts one more, so the run counts 3 and logs
  // "a", "b", then "c".
  EXPECT_EQ(runQueuedFunctions(), 3);
  EXPECT_EQ(s_log, "abc");
  EXPECT_EQ(getQueuedFunctionCount(), 0);
}

TEST(ShellRestart, OnlyTheThreeKindsOfRestartCommandAreTaken) {
  // A new document has the default command pending; -3 names nothing while no tool runs,
  // 0 clears and positive actions leave the restart alone.
  struct Case {
    // The argument for setRestart; the other three members are what must be seen afterwards. From
    // -32768 down, the negated action becomes the command, so -40000 gives 40000. One step above
    // that limit, -32767 is refused with a warning and the default 32776 stays.
    int action;
    int command;
    bool required;
    bool warned;
  } cases[] = {{-1, 32776, true, false},     {-3, 32776, false, false},
               {-32768, 32768, true, false}, {-40000, 40000, true, false},
               {-2, 32776, false, true},     {-32767, 32776, false, true},
               {0, 0, false, false},         {5, 32776, false, false}};
  for (const Case& c : cases) {
    // A new shell for each case, so every row starts from the default command and not from what
    // the row before it left.
    MFCDoc shell;
    // Begun after the shell exists, so only warnings from setRestart are counted.
    ScopedWarnCapture warnings;
    shell.setRestart(c.action, true);
    EXPECT_EQ(shell.getRestartCommand(), c.command) << c.action;
    EXPECT_EQ(shell.isRestartRequired(), c.required) << c.action;
    EXPECT_EQ(warnings.reports().size(), c.warned ? 1u : 0u) << c.action;
  }
}

TEST_F(ShellDocTest, ANewProjectHasUndoOnAndTheUsersChanges) {
  ASSERT_NE(m_doc, nullptr);
  EXPECT_TRUE(m_doc->getUndoMgr()->isUndoEnabled());
  EXPECT_TRUE(m_doc->isUserChanging());
  EXPECT_EQ(m_doc->getUnitsType(), UT_Metric);
  EXPECT_TRUE(m_shell.isFirstLoad());
}

TEST_F(ShellDocTest, ADocumentStoredToAFileReadsBackWithItsContent) {
  begin();
  // The id is kept and not the pointer, because the reopened document holds a different object
  // that can be found only by id.
  ElementId id = addElem(2.5, "kitchen")->id();
  m_doc->setDisplayAccuracy(4);
  auto* links = getAppInfoAs<LinkedFileInfo>(m_doc, AIT_LinkedFileInfo);
  ASSERT_NE(links, nullptr);
  links->addLinkData(ElementId(7), AString("a.dxf"), LFS_Unloaded, 1234, AString("/plans/a.dxf"));
  getAppInfoAs<AppearanceInfo>(m_doc, AIT_AppearanceInfo)->setAutoClipElevations(false);
  end();
  Arr<AppInfoType> types;
  // Ten kinds of record that must be present after reading, whether or not this test touched them.
  for (int t : {9, 3, 6, 12, 13, 18, 21, 26, 28, 17}) types.append(static_cast<AppInfoType>(t));

  ASSERT_TRUE(m_shell.OnSaveDocument(AString(path("project.zmo")))) << m_shell.getLastError();
  EXPECT_FALSE(m_shell.IsModified());
  EXPECT_TRUE(m_doc->getUndoMgr()->isAtCurrSaveLoc());
  EXPECT_TRUE(m_doc->getUndoMgr()->isUndoEnabled()) << "storing gives undo back";

  // The header names the episodes of the stored history.
  CArchive file = MFCDoc::readDocumentContents(path("project.zmo"));
  // The header is taken from the front of the archive, so the episodes can be compared without
  // building a model.
  DocumentFileHeader header = DocumentFileHeader::load(file);
  EXPECT_EQ(header.currentEpisodeGuid, m_doc->getHistoryForWrite().currentEpisodeGuid());
  EXPECT_EQ(header.firstEpisodeGuid, m_doc->getHistory().firstEpisodeGuid());
  // Without this check, two empty GUIDs would pass the comparison above.
  EXPECT_FALSE(header.currentEpisodeGuid.isEmpty());

  // A second shell, so everything checked from here on came from the file and not from the
  // document still open in m_shell.
  MFCDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(AString(path("project.zmo")))) << reopened.getLastError();
  ADocument* doc = reopened.getADocument();
  ASSERT_NE(doc, nullptr);
  auto* e = dynamic_cast<ShellTestElem*>(doc->getElement(id));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->m_width, 2.5);
  EXPECT_EQ(e->m_label, AString("kitchen"));
  EXPECT_EQ(doc->getDisplayAccuracy(), 4);
  for (AppInfoType t : types) EXPECT_NE(AppInfo::getAppInfo(doc, t), nullptr) << t;
  const auto* readLinks = getAppInfoAs<LinkedFileInfo>(doc, AIT_LinkedFileInfo);
  // Asserted, since the lines after it read entry 0.
  ASSERT_EQ(readLinks->getNumLinks(), 1);
  EXPECT_EQ(readLinks->getFullName(0), AString("/plans/a.dxf"));
  EXPECT_EQ(readLinks->getStatus(0), LFS_Unloaded);
  EXPECT_EQ(readLinks->getSize(0), 1234);
  EXPECT_FALSE(getAppInfoAs<AppearanceInfo>(doc, AIT_AppearanceInfo)->getAutoClipElevations());
  // The record must point back at the document it was read into, not at the one that stored it.
  EXPECT_EQ(AppInfo::getAppInfo(doc, AIT_LinkedFileInfo)->getADoc(), doc);
  // Read documents run like new ones: undo on once, the user's changes, a first load done.
  EXPECT_TRUE(doc->getUndoMgr()->isUndoEnabled());
  EXPECT_TRUE(doc->isUserChanging());
  EXPECT_FALSE(reopened.isFirstLoad());
  EXPECT_EQ(reopened.GetPathName(), AString(path("project.zmo")));
}

TEST_F(ShellDocTest, ADamagedFileIsRefusedWithAClearErrorAndNothingIsLost) {
  ASSERT_TRUE(m_shell.OnSaveDocument(AString(path("good.zmo")))) << m_shell.getLastError();
  // The model's bytes are changed one by one: in the format that stores them unpacked.
  const std::string good =
      asUnpackedDocument(MFCDoc::readDocumentContents(path("good.zmo")).getBuffer());
  // Guarantees that the fixed offsets used below, up to the first GUID's text at byte 16, lie
  // inside the string.
  ASSERT_GT(good.size(), 40u);
  size_t model = good.find("ADocument");
  ASSERT_NE(model, std::string::npos);

  std::string wrongFormat = good;
  // The low byte of the format number, which follows the eight bytes of magic. The bytes are not
  // sealed again, yet the error must still speak of the format.
  wrongFormat[8] = 4;
  std::string unknownClass = good;
  // Turns the first class name in the model into "QDocument", a name that no class is registered
  // under.
  unknownClass[model] = 'Q';
  // A GUID byte that is no UTF-8, sealed as the program would have: the GUID is refused,
  // not the checksum. The first GUID starts after magic, format and its length.
  std::string firstGuid = good;
  // The byte 0xFF occurs nowhere in valid UTF-8.
  firstGuid[16] = '\xff';
  resealDocument(firstGuid);
  std::string currentGuid = good;
  uint32_t firstLength = 0;
  // Copied bytewise because the length sits at an offset inside a character buffer. It is needed
  // to step over the first GUID, whose size is not assumed.
  std::memcpy(&firstLength, &good[12], 4);
  // Skips the first GUID's text and the four length bytes of the second, then lands on its second
  // character. With a first length of 36 that is 16 + 36 + 4 + 1 = 57. The byte 0xC3 opens a
  // two-byte sequence that the plain character after it does not continue.
  currentGuid[16 + firstLength + 4 + 1] = '\xc3';
  resealDocument(currentGuid);
  struct Case {
    const char* name;
    std::string bytes;
    // A part of the expected error. The empty string is found in every text, so the "class" case
    // asks only for a refusal that names the file.
    const char* message;
  } cases[] = {
      {"empty", "", "the document header is missing"},
      {"text", "hello, this is not a document", "the document header is missing"},
      {"header cut", good.substr(0, 14), "ends inside"},
      {"model cut", good.substr(0, good.size() / 2), "ends inside the model"},
      {"trailing", good + "x", "data after the model"},
      {"format", wrongFormat, "format 4"},
      {"class", unknownClass, ""},
      {"first GUID", firstGuid, "its first episode GUID is not UTF-8 text"},
      {"current GUID", currentGuid, "its current episode GUID is not UTF-8 text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(path("bad.zmo"), c.bytes);
    // One shell lives through the whole case: it fails on the bad file first and must then open
    // the good one, which shows that the failure left nothing behind in it.
    MFCDoc shell;
    EXPECT_FALSE(shell.OnOpenDocument(AString(path("bad.zmo"))));
    EXPECT_EQ(shell.getADocument(), nullptr);
    EXPECT_NE(shell.getLastError().find("bad.zmo"), std::string::npos) << shell.getLastError();
    EXPECT_NE(shell.getLastError().find(c.message), std::string::npos) << shell.getLastError();
    EXPECT_EQ(readBytes(path("bad.zmo")), c.bytes) << "opening never writes";

    // The same bytes without a file. OnOpenDocument turns a failure into false and an error text,
    // while Serialize lets the exception reach its caller.
    CArchive ar(CArchive::load, c.bytes);
    MFCDoc direct;
    EXPECT_THROW(direct.Serialize(ar), Archive::Exception);
    EXPECT_EQ(direct.getADocument(), nullptr);
    // The same object reads a good file afterwards.
    EXPECT_TRUE(shell.OnOpenDocument(AString(path("good.zmo")))) << shell.getLastError();
  }
}

TEST_F(ShellDocTest, AFailedStoreGivesUndoBackAndLeavesTheOldFileWhole) {
  ASSERT_TRUE(m_shell.OnSaveDocument(AString(path("project.zmo"))));
  const std::string before = readBytes(path("project.zmo"));
  // From here on the model cannot be stored, although the file written just above is good.
  AppInfo::addAppInfo(m_doc, new UnstorableRecord(m_doc));
  // Set by hand so that the check below means something: a failed store must not clear the flag.
  m_shell.SetModifiedFlag(true);

  EXPECT_FALSE(m_shell.OnSaveDocument(AString(path("project.zmo"))));
  EXPECT_NE(m_shell.getLastError().find("project.zmo"), std::string::npos);
  EXPECT_TRUE(m_doc->getUndoMgr()->isUndoEnabled());
  // A count and not just a flag: each disabling during the store must be matched, or later stores
  // would start from a raised count.
  EXPECT_EQ(m_doc->getUndoMgr()->getDisableCount(), 0);
  EXPECT_EQ(readBytes(path("project.zmo")), before);
  EXPECT_TRUE(m_shell.IsModified());

  // The second way into a store, called directly. The exception passes through to the caller, and
  // undo must still be given back on the way out.
  CArchive ar(CArchive::store);
  EXPECT_THROW(m_shell.Serialize(ar), Archive::Exception);
  EXPECT_EQ(m_doc->getUndoMgr()->getDisableCount(), 0);
  // Transactions record again after the failed stores.
  begin();
  addElem(1.0, "after");
  // Asked before end(), while the transaction that holds the new element is still open.
  EXPECT_FALSE(m_doc->getUndoMgr()->isTransactionClean());
  end();
}

TEST_F(ShellDocTest, TheWindowsOpenAtTheStoreOpenAgainAfterReading) {
  begin();
  auto* first = new ShellTestView(m_doc);
  auto* second = new ShellTestView(m_doc);
  end();
  ElementId firstId = first->id();
  ElementId secondId = second->id();
  // The reservation has to be made before the window is added, because the new window takes its
  // view from it. The same pair of steps follows for the second view.
  m_doc->setDBViewIdForNextWindow(firstId);
  CView* w1 = m_shell.addView(Owner<CView>(new MFCView(&m_shell)));
  // Only the first window is maximized, so the state found after reading shows which of the two it
  // belongs to.
  w1->setShowCommand(ShowCommand::kShowMaximized);
  m_doc->setDBViewIdForNextWindow(secondId);
  m_shell.addView(Owner<CView>(new MFCView(&m_shell)));
  ASSERT_TRUE(m_shell.OnSaveDocument(AString(path("windows.zmo")))) << m_shell.getLastError();

  MFCDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(AString(path("windows.zmo")))) << reopened.getLastError();
  ADocument* doc = reopened.getADocument();
  // The last saved window opens at once; the first waits for the window the shell opens.
  ASSERT_EQ(reopened.getGotoDBViewRequests().size(), 1);
  EXPECT_EQ(reopened.getGotoDBViewRequests()[0].view, secondId);
  EXPECT_EQ(doc->getDBViewIdForNextWindow(), firstId);
  // Asked of the class and not of a document, so this state is shared by the whole process until a
  // window takes it.
  const WindowState* state = CanvasBase::getWindowStateForNextWindow();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->getShowState(), SS_Maximized);
  // The stored window states are used up by reading: one became a request and the other the
  // reservation.
  EXPECT_TRUE(getAppInfoAs<DBDrawingInfo>(doc, AIT_DBDrawingInfo)->getOpenWindowStates().isEmpty());

  // The window the shell opens takes the reservation and the state.
  CView* opened = reopened.addView(Owner<CView>(new MFCView(&reopened)));
  // Adding one window must use up both halves: it shows the reserved first view, it is maximized,
  // and no state is left for a window after it.
  EXPECT_EQ(opened->getShowCommand(), ShowCommand::kShowMaximized);
  EXPECT_EQ(CanvasBase::getWindowStateForNextWindow(), nullptr);
  EXPECT_EQ(getCanvasBaseOfView(opened)->getDBViewId(), firstId);
}

} // namespace
