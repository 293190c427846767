// The Linked DXF/DWG Files dialog on real drawing files: links added, reloaded, unloaded,
// removed and turned into imports, each button a step inside the dialog's one undo step;
// the sizes and states it shows, which buttons it offers, and Cancel taking all back.

#include "exchange/LinkedFilesDialog.h"
#include "dialogs/DialogJournalKit.h"
#include "exchange/DrawingImport.h"
#include "exchange/ImportSymbol.h"
#include "exchange/LinkedFileInfo.h"
#include "grid-kit/GridDriver.h"
#include "model/ADocument.h"
#include "model/AppInfo.h"
#include "model/Register.h"
#include "os/DynamicModule.h"
#include "shell/application/ShellExtensions.h"
#include "shell/document/MFCDoc.h"
#include "support/NamedModules.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"
#include "vospin/CategoryTableInterface.h"
#include "vospin/StyleSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Given to both the begin and the end of a transaction in these tests, so the two calls must keep
// using the same value.
constexpr int kName = 33041;

class LinkView : public DBView {
  DECLARE_SERIAL(LinkView)
public:
  LinkView() = default;
  explicit LinkView(ADocument* doc) : DBView(doc, ElementId(), ElementId()) {}
  ViewType getViewType() const override { return static_cast<ViewType>(1); }
};
IMPLEMENT_SERIAL(LinkView, DBView)
ADDTable LinkView::describe() { return ADDTable(1); }

// Builds a small DXF text of alternating group code and value lines. Line i is horizontal, so i =
// 2 runs from (0, 2, 0) to (1, 2, 0). Its layer, Walls, is defined in the TABLES section before
// the entities use it. The number of lines sets the length of the text, so files made with
// different counts also differ in size.
std::string drawingText(int lines) {
  std::string entities;
  for (int i = 0; i < lines; ++i)
    entities += "0\nLINE\n8\nWalls\n10\n0\n20\n" + std::to_string(i) + "\n30\n0\n11\n1\n21\n" +
                std::to_string(i) + "\n31\n0\n";
  return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n"
         "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\nWalls\n70\n0\n62\n1\n6\nCO"
         "NTINUOUS\n"
         "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
         entities + "0\nENDSEC\n0\nEOF\n";
}

/// The user: each time the dialog asks, the next step acts on it and names the button to
/// press; the file dialog gets the next path; message boxes are noted and confirmed.
class User : public AnswerSource {
public:
  using Step = std::function<int(linkedfilesdialog&)>;
  // Sorts questions by the type of the asking dialog: the file dialog takes from m_paths, the
  // links dialog from m_steps, and whatever else asks is treated as a message box.
  std::optional<int> answer(const DialogQuestion& q) override {
    if (auto* files = dynamic_cast<ImportExportFileDialog*>(const_cast<DialogAsker*>(q.dialog))) {
      // With no path queued there is no answer at all, which the Cancel test uses as a file dialog
      // closed without a choice.
      if (m_paths.empty()) return std::nullopt;
      files->m_path = AString(m_paths.front());
      files->m_filterIndex = 2;
      m_paths.erase(m_paths.begin());
      return 1;
    }
    if (auto* dialog = dynamic_cast<linkedfilesdialog*>(const_cast<DialogAsker*>(q.dialog))) {
      // Running out of steps cancels, so the modal loop ends even when a test queues too few. A
      // run whose changes must stay therefore needs its own IDOK as the last step.
      if (m_steps.empty()) return IDCANCEL;
      // Copied before the erase, since a reference to front() would dangle once the element is
      // gone.
      Step step = m_steps.front();
      m_steps.erase(m_steps.begin());
      return step(*dialog);
    }
    m_messages.push_back(q.id);
    return 1;
  }
  // Both queues are used up from the front and carry over between runs of one test. m_messages is
  // not cleared by a run, so it holds the ids of all message boxes since the fixture was built.
  std::vector<std::string> m_paths;
  std::vector<Step> m_steps;
  std::vector<unsigned> m_messages;
};

User::Step press(int id) {
  return [id](linkedfilesdialog&) { return id; };
}
/// Selects rows first to last (grid rows, from 1), then presses a button that changes
/// nothing, so that the buttons follow the selection before the next step.
User::Step selectRows(int first, int last) {
  // Captures by value, because the step runs inside doModal, long after selectRows has returned
  // and its parameters are gone.
  return [=](linkedfilesdialog& d) {
    GridDriver driver(d.grid());
    // The click makes the first row current, then the range extends the selection over columns 1
    // to 4 down to the last row.
    driver.click(static_cast<unsigned long>(first), 1);
    driver.selectRange(static_cast<unsigned long>(first), 1, static_cast<unsigned long>(last), 4);
    return static_cast<int>(linkedfilesdialog::kBrowse);
  };
}

// Each test gets a new document with one view and its drawing, plus three DXF files on disk. A
// test queues paths and steps on m_user, calls run(), which plays them through the modal dialog,
// then checks the document through links() and masters() and the grid through the values run()
// copied out. The queues must be filled before run(), because doModal returns only when the dialog
// closes.
class LinkedFilesDialogTest : public ::testing::Test {
protected:
  LinkedFilesDialogTest() : m_scoped(&m_user) {
    m_shell.OnNewDocument(UT_Metric);
    m_doc = m_shell.getADocument();
    // The process id keeps test processes running at the same time out of each other's directory.
    m_dir = std::filesystem::temp_directory_path() / ("linked-files-" + std::to_string(getpid()));
    std::filesystem::create_directories(m_dir);
    // The view and its drawing are made in a transaction that is closed here, so an undo count
    // taken at the start of a test already includes it.
    m_doc->beginUndoTransaction(kName, ElementId(), false);
    auto* plan = new LinkView(m_doc);
    m_drawing = makeDefaultDBDrawingAndViewportForDBView(m_doc, plan->id());
    m_doc->regenerate();
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kName);
    // file0.dxf gets one line, file1.dxf two and file2.dxf three, so a size shown for the wrong
    // file would not match.
    for (int i = 0; i < 3; ++i)
      m_files.push_back(write("file" + std::to_string(i) + ".dxf", drawingText(i + 1)));
  }
  ~LinkedFilesDialogTest() override { std::filesystem::remove_all(m_dir); }

  std::string write(const std::string& name, const std::string& text) {
    const std::string path = (m_dir / name).string();
    // Binary mode keeps the bytes exactly as given. The temporary stream closes at the end of the
    // statement, so the file is complete when the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Opens the dialog on m_drawing, which a test may replace first. The grid belongs to the local
  // dialog, so everything a test wants to check is copied out before returning.
  int run() {
    linkedfilesdialog dialog(m_doc, m_drawing, nullptr);
    int result = dialog.doModal();
    m_rows = dialog.grid().getRowCount();
    m_verticalBar = dialog.grid().IsScrollBarShown(true);
    m_statusTexts.clear();
    // Grid rows count from 1 but the vector from 0, so the status of link i, shown in row i + 1,
    // ends up in m_statusTexts[i].
    for (int r = 1; r <= m_rows; ++r)
      m_statusTexts.push_back(dialog.grid().getCellString(r, 2).astr());
    return result;
  }
  /// Links every file in one run of the dialog, confirmed.
  void linkAll() {
    // Each press of the link button opens the file dialog, which takes the next path, so the two
    // queues must be filled in the same order.
    for (const std::string& f : m_files) {
      m_user.m_paths.push_back(f);
      m_user.m_steps.push_back(press(linkedfilesdialog::kAddLink));
    }
    m_user.m_steps.push_back(press(IDOK));
    ASSERT_EQ(run(), IDOK);
    ASSERT_EQ(links()->getNumLinks(), 3);
  }
  // Looked up again on each call, and may be null while the document holds no links, which is why
  // tests that expect none check the pointer first.
  LinkedFileInfo* links() { return getAppInfoAs<LinkedFileInfo>(m_doc, AIT_LinkedFileInfo); }
  // Probes ids 0 to 99999 and counts the import symbols found. Ids without an element give a null
  // cast and are skipped. Imported drawings count as well as linked ones, so this can exceed the
  // number of links.
  int masters() {
    int n = 0;
    for (int id = 0; id < 100000; ++id)
      if (dynamic_cast<MasterImportSymbol*>(m_doc->getElement(ElementId(id)))) ++n;
    return n;
  }
  const UndoMgrInterface* undo() { return m_doc->getUndoMgr(); }

  User m_user;
  // Must stay after m_user: members are built in order and destroyed in reverse, so the user
  // exists for as long as it is installed as the answer source.
  ScopedAnswerSource m_scoped;
  ScopedWarnCapture m_warnings;
  MFCDoc m_shell;
  ADocument* m_doc = nullptr;
  ElementId m_drawing;
  std::filesystem::path m_dir;
  std::vector<std::string> m_files;
  int m_rows = 0;
  bool m_verticalBar = false;
  std::vector<std::string> m_statusTexts;
};

TEST(LinkedFilesDialog, SizesAndStatesAreShownAsTheirTexts) {
  struct Case {
    int64_t bytes;
    const wchar_t* text;
  };
  // The values sit on both sides of each unit's limit. The unit is chosen from the byte count
  // before rounding, so 1048575 bytes, one short of a megabyte, stays in KB and rounds up to
  // 1024.0 KB rather than becoming 1.00 MB.
  for (Case c :
       {Case{0, L"0"}, Case{1023, L"1023"}, Case{1024, L"1.0 KB"}, Case{1048575, L"1024.0 KB"},
        Case{1048576, L"1.00 MB"}, Case{1073741823, L"1024.00 MB"}, Case{1073741824, L"1.00 GB"}})
    EXPECT_EQ(linkedfilesdialog::sizeText(c.bytes), AString(c.text)) << c.bytes;
  EXPECT_EQ(linkedfilesdialog::statusText(0), AString(L"Loaded"));
  EXPECT_EQ(linkedfilesdialog::statusText(1), AString(L"Unloaded"));
  // Every status tried here other than 0 and 1 reads as Imported, even a negative one.
  for (int other : {2, 7, -1})
    EXPECT_EQ(linkedfilesdialog::statusText(other), AString(L"Imported"));
}

TEST_F(LinkedFilesDialogTest, LinksAddedInOneRunAreOneUndoStep) {
  const int steps = undo()->getNumUndoItems();
  linkAll();
  EXPECT_EQ(undo()->getNumUndoItems(), steps + 3)
      << "three links in one block (the directory did not change)";
  EXPECT_EQ(masters(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(links()->getStatus(i), LFS_Loaded);
    EXPECT_EQ(links()->getFileNameOnly(i), AString("file" + std::to_string(i) + ".dxf"));
    EXPECT_EQ(links()->getSize(i),
              static_cast<int>(std::filesystem::file_size(m_files[static_cast<size_t>(i)])));
    EXPECT_EQ(links()->getFullName(i), AString(m_files[static_cast<size_t>(i)]));
  }
  // Opened again, it lists them.
  m_user.m_steps.push_back(press(IDCANCEL));
  run();
  EXPECT_EQ(m_rows, 3);
  EXPECT_EQ(m_statusTexts, (std::vector<std::string>{"Loaded", "Loaded", "Loaded"}));
  // Undoing the block takes every link and symbol back.
  m_doc->getUndoMgrForWrite()->undoRedoTransactionBlock(true);
  EXPECT_EQ(masters(), 0);
  EXPECT_TRUE(!links() || links()->getNumLinks() == 0);
}

TEST_F(LinkedFilesDialogTest, CancelTakesBackALinkAdded) {
  const int steps = undo()->getNumUndoItems();
  m_user.m_paths.push_back(m_files[0]);
  m_user.m_steps = {press(linkedfilesdialog::kAddLink), press(IDCANCEL)};
  EXPECT_EQ(run(), IDCANCEL);
  EXPECT_EQ(masters(), 0);
  EXPECT_TRUE(!links() || links()->getNumLinks() == 0);
  // The count is back at its starting value, so the cancelled run leaves no undo item behind.
  EXPECT_EQ(undo()->getNumUndoItems(), steps);
  // A cancelled file dialog adds no row.
  m_user.m_steps = {press(linkedfilesdialog::kAddLink), press(IDOK)};
  EXPECT_EQ(run(), IDOK);
  EXPECT_EQ(m_rows, 0);
  EXPECT_EQ(masters(), 0);
}

TEST_F(LinkedFilesDialogTest, ImportingRowsTwoAndThreeRemovesExactlyThoseLinks) {
  linkAll();
  // Taken before the import, because positions in the list shift when links are removed while
  // symbol ids do not.
  const ElementId kept = links()->getSymbolId(0);
  // Rows 2 and 3 are links 1 and 2. Two neighbouring rows matter here: once link 1 is removed, the
  // old link 2 sits at index 1, so removing by stale indexes would hit the wrong entry.
  m_user.m_steps = {selectRows(2, 3), press(linkedfilesdialog::kImport), press(IDOK)};
  ASSERT_EQ(run(), IDOK);
  ASSERT_EQ(links()->getNumLinks(), 1);
  EXPECT_EQ(links()->getSymbolId(0), kept);
  EXPECT_EQ(m_rows, 1);
  EXPECT_EQ(masters(), 3) << "the imported drawings stay in the document";
}

TEST_F(LinkedFilesDialogTest, UnloadReloadAndRemove) {
  linkAll();
  // The id is used again after the unload and after the removal, to show that the symbol outlives
  // the first but not the second.
  const ElementId symbol = links()->getSymbolId(1);
  m_user.m_steps = {selectRows(2, 2), press(linkedfilesdialog::kUnload), press(IDOK)};
  ASSERT_EQ(run(), IDOK);
  EXPECT_EQ(links()->getStatus(1), LFS_Unloaded);
  EXPECT_EQ(m_statusTexts[1], "Unloaded");
  auto* master = dynamic_cast<MasterImportSymbol*>(m_doc->getElement(symbol));
  ASSERT_NE(master, nullptr);
  // Passes either when the symbol's category id is invalid or when the category table no longer
  // has that id.
  EXPECT_FALSE(master->getCategoryId().isValid() &&
               m_doc->getStyleSettings().getCategoryTable()->getCategory(master->getCategoryId()))
      << "the unloaded drawing's category went";

  m_user.m_steps = {selectRows(2, 2), press(linkedfilesdialog::kReload), press(IDOK)};
  ASSERT_EQ(run(), IDOK);
  EXPECT_EQ(links()->getStatus(1), LFS_Loaded);
  EXPECT_EQ(m_statusTexts[1], "Loaded");
  EXPECT_TRUE(m_user.m_messages.empty());

  // A file gone: said once, the others reloaded.
  std::filesystem::remove(m_files[1]);
  m_user.m_steps = {selectRows(1, 2), press(linkedfilesdialog::kReload), press(IDOK)};
  ASSERT_EQ(run(), IDOK);
  EXPECT_EQ(m_user.m_messages, (std::vector<unsigned>{38781}));
  EXPECT_EQ(links()->getStatus(0), LFS_Loaded);
  // The failed reload leaves the link unloaded, although it was loaded before the attempt.
  EXPECT_EQ(links()->getStatus(1), LFS_Unloaded);

  m_user.m_steps = {selectRows(2, 2), press(linkedfilesdialog::kRemove), press(IDOK)};
  ASSERT_EQ(run(), IDOK);
  ASSERT_EQ(links()->getNumLinks(), 2);
  EXPECT_EQ(m_doc->getElement(symbol), nullptr);
  // With link 1 removed, file2.dxf moves up from index 2 to index 1.
  EXPECT_EQ(links()->getFileNameOnly(1), AString("file2.dxf"));
}

TEST_F(LinkedFilesDialogTest, RowButtonsAreOfferedOnlyWithARowToActOn) {
  linkAll();
  const std::vector<int> rowButtons = {linkedfilesdialog::kRemove, linkedfilesdialog::kReload,
                                       linkedfilesdialog::kUnload, linkedfilesdialog::kImport};
  std::vector<bool> before, after;
  // The first step looks before any cell is current, then sets one. The second looks after the
  // buttons have been updated. Capturing by reference works because run() finishes while the
  // vectors are still in scope.
  m_user.m_steps = {[&](linkedfilesdialog& d) {
                      for (int id : rowButtons) before.push_back(d.isControlOffered(id));
                      d.grid().setActiveCell(1, 2);
                      // A press that changes nothing, so that the buttons are updated.
                      return static_cast<int>(linkedfilesdialog::kBrowse);
                    },
                    [&](linkedfilesdialog& d) {
                      for (int id : rowButtons) after.push_back(d.isControlOffered(id));
                      return IDCANCEL;
                    }};
  run();
  EXPECT_EQ(before, std::vector<bool>(4, false)) << "no current cell, no row";
  EXPECT_EQ(m_verticalBar, true) << "the vertical scroll bar is always shown";
  EXPECT_EQ(after, std::vector<bool>(4, true));
}

TEST_F(LinkedFilesDialogTest, WithoutTheModulesReloadNothingChangesAndTheUserIsTold) {
  linkAll();
  // Installed only after linkAll, so the links themselves are made with the function available.
  HidingLoader loader("reloadOrImportLinkedInstance");
  ScopedModuleLoader scoped(loader);
  registerTesting::resetDllFncResolution();
  m_user.m_steps = {selectRows(1, 1), press(linkedfilesdialog::kImport), press(IDOK)};
  ASSERT_EQ(run(), IDOK);
  // A failed import must not drop its link: all three remain and one message is shown.
  EXPECT_EQ(links()->getNumLinks(), 3);
  EXPECT_EQ(m_user.m_messages, (std::vector<unsigned>{38735}));
  registerTesting::resetDllFncResolution();
}

} // namespace

namespace {

// Goes through runShellDialog instead of run(), so the copied grid values such as m_rows are not
// filled in here.
TEST_F(LinkedFilesDialogTest, TheViewWindowsLinkCommandOpensTheDialogOnItsDrawing) {
  m_user.m_paths.push_back(m_files[0]);
  m_user.m_steps = {press(linkedfilesdialog::kAddLink), press(IDOK)};
  ShellDialogData data;
  data.document = &m_shell;
  data.element = m_drawing.asInt();
  EXPECT_EQ(runShellDialog(ShellDialog::LinkedFiles, data), IDOK);
  EXPECT_EQ(links()->getNumLinks(), 1);
  // Without a drawing there is nothing to show: the dialog does not open.
  data.element = -1;
  EXPECT_EQ(runShellDialog(ShellDialog::LinkedFiles, data), IDCANCEL);
  EXPECT_TRUE(m_user.m_steps.empty());
}

} // namespace

namespace {

TEST_F(LinkedFilesDialogTest, AnUnloadedLinkReloadsIntoTheDrawingItWasLinkedInto) {
  // A second view whose drawing is not the document's first: the link goes there.
  m_doc->beginUndoTransaction(kName, ElementId(), false);
  auto* elevation = new LinkView(m_doc);
  const ElementId elevationDrawing =
      makeDefaultDBDrawingAndViewportForDBView(m_doc, elevation->id());
  m_doc->regenerate();
  m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kName);
  // Guards the setup: if the first view's drawing were the elevation's, a reload into the wrong
  // drawing could not be told from a right one.
  ASSERT_NE(getDBDrawingIDFromDBViewID(m_doc, *m_doc->getAllDBViews().begin(), false),
            elevationDrawing);
  m_drawing = elevationDrawing;
  m_user.m_paths.push_back(m_files[0]);
  // Linking, unloading and reloading all happen within one run, so the reload works on a link that
  // has not yet been confirmed with OK.
  m_user.m_steps = {press(linkedfilesdialog::kAddLink), selectRows(1, 1),
                    press(linkedfilesdialog::kUnload), press(linkedfilesdialog::kReload),
                    press(IDOK)};
  ASSERT_EQ(run(), IDOK);
  ASSERT_EQ(links()->getNumLinks(), 1);
  EXPECT_EQ(links()->getStatus(0), LFS_Loaded);
  auto* master = dynamic_cast<MasterImportSymbol*>(m_doc->getElement(links()->getSymbolId(0)));
  ASSERT_NE(master, nullptr);
  // The symbol records the view, not the drawing, so the comparison is with the elevation's own
  // id.
  EXPECT_EQ(master->getDBViewId(), elevation->id());
}

TEST_F(LinkedFilesDialogTest, ARecordedRunReplaysToTheSameLinks) {
  // What the run leaves: each link's file, status and the view its drawing was read into.
  auto state = [&] {
    std::string out;
    for (int i = 0; links() && i < links()->getNumLinks(); ++i) {
      auto* master = dynamic_cast<MasterImportSymbol*>(m_doc->getElement(links()->getSymbolId(i)));
      // The -2 marks a link whose symbol is not found, keeping that case visible in the text.
      out += links()->getFileNameOnly(i).astr() + " " + std::to_string(links()->getStatus(i)) +
             " " + std::to_string(master ? master->getDBViewId().asInt() : -2) + ";";
    }
    return out + std::to_string(masters());
  };
  DialogJournalKit kit;
  // Wraps run() as a command, so that playing the journal can open the dialog again by itself.
  const unsigned command = kit.command([&] { run(); });
  const std::string before = state();
  for (int i = 0; i < 3; ++i) {
    m_user.m_paths.push_back(m_files[static_cast<size_t>(i)]);
    m_user.m_steps.push_back(press(linkedfilesdialog::kAddLink));
  }
  // The second file's row, found by its name when played.
  m_user.m_steps.insert(m_user.m_steps.end(),
                        {selectRows(2, 2), press(linkedfilesdialog::kUnload), selectRows(3, 3),
                         press(linkedfilesdialog::kImport), press(IDOK)});
  std::string journal;
  {
    // The scope ends the recording before the undo and the replay below, which must not become
    // part of it.
    ScopedJournalMgr recording;
    recording.startRecording();
    DialogJournalKit::give(command);
    journal = recording.stopRecording();
  }
  // With all steps used up, the replay cannot lean on m_user and has to take its answers from the
  // journal.
  EXPECT_TRUE(m_user.m_steps.empty());
  const std::string after = state();
  // Reads as file0.dxf loaded (0) and file1.dxf unloaded (1), both in view 133, then three symbols
  // in all. file2.dxf was imported, so it has no link but its symbol still counts. The 133 is the
  // id the fixture's view received, so a change in what is created before it can shift this
  // number.
  EXPECT_EQ(after, "file0.dxf 0 133;file1.dxf 1 133;3") << journal;
  ASSERT_NE(after, before);
  EXPECT_NE(journal.find("file1.dxf"), std::string::npos) << journal;

  m_doc->getUndoMgrForWrite()->undoRedoTransactionBlock(true);
  // The replay has to start from the same state as the recording, otherwise equal results would
  // prove nothing.
  ASSERT_EQ(state(), before);
  const JournalPlaybackResult r = DialogJournalKit::replay(journal);
  EXPECT_TRUE(r.finished) << r.message.astr() << "\n" << journal;
  EXPECT_EQ(state(), after) << journal;
}

} // namespace
