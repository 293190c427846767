// One run across the settings dialogs on a stored document, recorded through the commands
// a user gives, then replayed with nobody answering on a fresh copy of the same file: the
// copies end with the same tables, view state and export-layer file, and the replay's own
// journal equals the recorded one line for line.

#include "dialogs/APropertySheet.h"
#include "dialogs/CategoryVisibilityDialog.h"
#include "dialogs/DialogJournalKit.h"
#include "dialogs/GotoViewDialog.h"
#include "dialogs/NamingDialogs.h"
#include "frame/ControlDriver.h"
#include "grid/ColorsGrid.h"
#include "grid/DraftPensGrid.h"
#include "grid/ExportLayersGrid.h"
#include "grid/GridDialogKit.h"
#include "model/ADocument.h"
#include "shell/application/MFCApp.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/ADDTable.h"
#include "tarnel/ExportLayers.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"
#include "vospin/CategoryTableInterface.h"
#include "vospin/ColorTable.h"
#include "vospin/PenWidthTable.h"
#include "vospin/StyleSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

// Smallest concrete view the test can put in a document under a name and direction of its choice.
// The serial macros and the default constructor let an archive create it again by class, which
// opening the saved copies relies on.
class EndToEndGridView : public DBView {
  DECLARE_SERIAL(EndToEndGridView)
public:
  EndToEndGridView() = default;
  EndToEndGridView(ADocument* doc, const wchar_t* name, Vec3 dir)
      : DBView(doc, ElementId(), ElementId()) {
    setName(AString(name));
    const double d[3] = {dir.x, dir.y, dir.z};
    const double h[3] = {-dir.y, dir.x, 0};
    setViewFrameInfo(1.0, nullptr, d, h, nullptr);
  }
  ViewType getViewType() const override { return VT_ThreeD; }
};
IMPLEMENT_SERIAL(EndToEndGridView, DBView)
ADDTable EndToEndGridView::describe() { return ADDTable(1); }

namespace {

namespace fs = std::filesystem;

// Walks the view ids in the document's order and returns the first match. The cast skips ids whose
// element is no DBView, and null means no view has the name. state() dereferences the result for
// "Plan" unchecked, so a document passed there must hold that view.
DBView* viewNamed(ADocument* doc, const wchar_t* name) {
  for (ElementId id : doc->getAllDBViews())
    if (auto* view = dynamic_cast<DBView*>(doc->getElement(id)))
      if (view->getName() == AString(name)) return view;
  return nullptr;
}

/// Journal lines without the comments (the recording's start and end).
std::vector<std::string> lines(const std::string& journal) {
  // A line goes when it is empty, holds only spaces, or has an apostrophe as its first character
  // after the spaces. Kept lines go in whole with their leading spaces, so a difference in
  // indentation still makes two journals unequal.
  std::vector<std::string> out;
  std::istringstream in(journal);
  for (std::string line; std::getline(in, line);)
    if (line.find_first_not_of(' ') != std::string::npos &&
        line[line.find_first_not_of(' ')] != '\'')
      out.push_back(line);
  return out;
}

class GridDialogsEndToEnd : public testing::Test {
protected:
  // mkdtemp writes the unique name over the X characters, so the pattern has to be a writable
  // array. The export-layer folder is a setting outside the fixture. The destructor therefore
  // resets it before the folder is deleted.
  GridDialogsEndToEnd() {
    char pattern[] = "/tmp/zolmo-grid-e2e-XXXXXX";
    m_dir = ::mkdtemp(pattern);
    setExportLayerFolder(m_dir);
  }
  ~GridDialogsEndToEnd() override {
    setExportLayerFolder("");
    std::error_code ec;
    // The overload taking an error_code reports a failed removal there instead of throwing, which
    // matters inside a destructor.
    fs::remove_all(m_dir, ec);
  }
  std::string layerFile() const {
    // Binary mode keeps the carriage returns that the test later looks for in "\tMINE\r\n". A file
    // that does not exist reads as an empty string.
    std::ifstream in(m_dir + "/ExportLayers.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  /// The tables, the view state and the chosen view of a document, as one text.
  std::string state(ADocument* doc) const {
    std::ostringstream out;
    const StyleSettings& styles = doc->getStyleSettings();
    // Colours are written as name=index,value, so the text changes when an entry is added, renamed
    // or renumbered. The test relies on this form when it searches for "Lime=" and "Cyan=".
    for (const AString& name : styles.getColorTable().getAllColors())
      out << name.astr() << "=" << styles.getColorTable().getColorIdx(name).asInt() << ","
          << styles.getColorTable().getColorVal(name) << ";";
    out << "\n";
    for (int pen = 1; pen <= PenWidthTable::kPenCount; ++pen) {
      double w = 0;
      styles.getPenWidthTable().getDraftPen(pen, &w);
      out << w << " ";
    }
    out << "\n";
    const IckyExcludedCategoriesSetPtrWrapper& hidden = *viewNamed(doc, L"Plan")->getExclusionMgr();
    out << hidden.getAllAnnotationHidden() << hidden.getAllModelHidden();
    for (ElementId id : hidden.getSet()) out << " " << id.asInt();
    // The chosen view belongs to the fixture and not to the document, so undo does not touch it.
    // It is written last so that the undo check can cut it off at "chosen".
    out << "\nchosen " << m_chosen.astr();
    return out.str();
  }

  MFCApp m_app;
  std::string m_dir;
  AString m_chosen;
};

TEST_F(GridDialogsEndToEnd, ARecordedRunReplaysOnAFreshCopyToTheSameDocument) {
  // The stored document: two views, one looking down on the floor, one at an angle.
  const AString base(m_dir + "/base.zpr");
  ElementId hiddenCategory;
  AString hiddenEntry;
  {
    // The inner block destroys this document before its file is copied.
    MFCDoc made;
    made.OnNewDocument(UT_Metric);
    ADocument* doc = made.getADocument();
    doc->beginUndoTransaction(33041, ElementId(), false);
    new EndToEndGridView(doc, L"Plan", Vec3(0, 0, -1));
    new EndToEndGridView(doc, L"Angled", Vec3(1, 0, -1));
    doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
    ASSERT_TRUE(made.OnSaveDocument(base)) << made.getLastError();
  }
  // Both runs start from copies of one file, so views and categories carry the same ids in both.
  // That is what allows state(), which prints ids, to be compared across the two documents.
  fs::copy_file(base.astr(), m_dir + "/recorded.zpr");
  fs::copy_file(base.astr(), m_dir + "/replayed.zpr");

  // The command bodies capture this pointer by reference and read it when they run. The same
  // command numbers thus act on the recorded document first and on the replayed one later. It must
  // point to an open document before a command is given.
  MFCDoc* current = nullptr;
  DialogJournalKit kit;
  const unsigned colors = kit.command([&] { current->OnCmdMsg(33098, CN_COMMAND, nullptr); });
  const unsigned weights = kit.command([&] { current->OnCmdMsg(32946, CN_COMMAND, nullptr); });
  const unsigned layers = kit.command([&] { current->OnCmdMsg(33251, CN_COMMAND, nullptr); });
  const unsigned visibility = kit.command([&] {
    CategoryVisibilityDialog dialog(nullptr);
    dialog.m_pDoc = current->getADocument();
    dialog.m_pView = viewNamed(current->getADocument(), L"Plan");
    dialog.doModal();
  });
  const unsigned gotoView = kit.command([&] {
    const double floor[3] = {0, 0, 1};
    bool cancelled = true;
    const ElementId chosen =
        switchToAppropriateViewUI(current->getADocument(), floor, false, &cancelled);
    auto* view = dynamic_cast<DBView*>(current->getADocument()->getElement(chosen));
    // A cancelled dialog and an id that is no view both become "(none)", so a failed choice shows
    // in the state text and cannot pass for an empty name.
    m_chosen = cancelled || !view ? AString(L"(none)") : view->getName();
  });

  MFCDoc recorded;
  ASSERT_TRUE(recorded.OnOpenDocument(AString(m_dir + "/recorded.zpr"))) << recorded.getLastError();
  current = &recorded;
  ADocument* doc = recorded.getADocument();
  const std::string before = state(doc);
  {
    // The category to hide is taken from the document, so the test depends on no particular name.
    // The entry's text repeats the five leading spaces of the dialog's list, because the item is
    // found by that text.
    const CategoryTableInterface* table = doc->getStyleSettings().getCategoryTable();
    Arr<ElementId> ids;
    table->getCategoryIds(CT_Model, true, &ids);
    ASSERT_FALSE(ids.isEmpty());
    hiddenCategory = ids[0];
    hiddenEntry = AString(L"     ") + table->getCategory(hiddenCategory)->getName();
  }
  // The answers are used up in the order the dialogs appear, so this chain must follow the order
  // in which the commands are given below. The first six steps belong to Colors: rename, its name
  // box, New, its name box, the colour value and OK.
  GridUser user;
  user.then(
          [](ADialog& d) {
            ColorsGrid& grid = dynamic_cast<ColorsDlg&>(d).grid();
            ASSERT_TRUE(
                GridDriver(grid).click(static_cast<unsigned long>(rowOf(grid, L"Green")), 1));
          },
          ColorsDlg::kRename)
      .then([](ADialog& d) { ControlDriver::type(d, RenameDlg::kNewName, AString(L"Lime")); }, IDOK)
      .press(ColorsDlg::kNew)
      .then([](ADialog& d) { ControlDriver::type(d, NameDialog::kName, AString(L"Cyan")); }, IDOK)
      .value(L"0, 255, 255")
      .press(IDOK)
      .then(
          [](ADialog& d) {
            ControlDriver::selectTab(d, AFX_IDC_TAB_CONTROL, 1);
            auto* sheet = dynamic_cast<APropertySheet*>(&d);
            DraftPensDlg* page = nullptr;
            // The page is found by its type, not by its position. If the dialog is no property
            // sheet the loop does not run, page stays null and the assertion below reports it.
            for (int i = 0; sheet && i < sheet->getPageCount(); ++i)
              if (auto* p = dynamic_cast<DraftPensDlg*>(sheet->getPage(i))) page = p;
            ASSERT_TRUE(page);
            ASSERT_TRUE(typeInto(page->grid(), 5, 1, L"0.7"));
          },
          IDOK)
      .then(
          [](ADialog& d) {
            ASSERT_TRUE(typeInto(dynamic_cast<ExportLayersDlg&>(d).grid(), 1, 1, L"MINE"));
          },
          IDOK)
      .then(
          [&](ADialog& d) {
            ControlDriver::checkItem(d, CategoryVisibilityDialog::kList, hiddenEntry, 0);
          },
          CategoryVisibilityDialog::kApply)
      .press(IDOK)
      .then(
          [](ADialog& d) {
            ControlDriver::select(d, GotoViewDialog::kSecondList, AString(L"Angled"));
          },
          GotoViewDialog::kOpenView);

  // Baseline for the undo count. Five dialogs add three steps: the export layers go to a file, the
  // view choice goes to m_chosen, and the OK after Apply adds nothing more.
  const int undoBefore = doc->getUndoMgr()->getNumUndoItems();
  std::string journal;
  {
    // The user and the recording live only in this block. The replay further down therefore runs
    // without this source of answers and has to take every answer from the journal.
    ScopedAnswerSource installed(&user);
    ScopedJournalMgr recording;
    recording.startRecording();
    for (unsigned command : {colors, weights, layers, visibility, gotoView})
      DialogJournalKit::give(command);
    journal = recording.stopRecording();
  }
  EXPECT_EQ(user.remaining(), 0);
  const std::string after = state(doc);
  const std::string file = layerFile();
  EXPECT_NE(after.find("Lime="), std::string::npos) << after;
  EXPECT_NE(after.find("Cyan="), std::string::npos) << after;
  EXPECT_NE(after.find(" " + std::to_string(hiddenCategory.asInt())), std::string::npos) << after;
  EXPECT_NE(after.find("chosen Angled"), std::string::npos) << after;
  EXPECT_NE(file.find("\tMINE\r\n"), std::string::npos);

  // Each dialog's transaction undoes and redoes: Colors, Line Weights, the Apply.
  ASSERT_EQ(doc->getUndoMgr()->getNumUndoItems(), undoBefore + 3);
  doc->getUndoMgrForWrite()->undoTransactionsDriver(3);
  {
    // Both texts are cut before "chosen", since m_chosen was empty when `before` was taken and now
    // names the angled view.
    std::string undone = state(doc);
    EXPECT_EQ(undone.substr(0, undone.rfind("chosen")), before.substr(0, before.rfind("chosen")));
  }
  doc->getUndoMgrForWrite()->redoTransactionsDriver(3);
  EXPECT_EQ(state(doc), after);

  // The fresh copy, played from the journal; the file is written anew.
  fs::remove(m_dir + "/ExportLayers.txt");
  const AString chosenBefore = m_chosen;
  m_chosen = AString();
  MFCDoc replayed;
  ASSERT_TRUE(replayed.OnOpenDocument(AString(m_dir + "/replayed.zpr"))) << replayed.getLastError();
  current = &replayed;
  std::string again;
  const JournalPlaybackResult r = DialogJournalKit::replay(journal, &again);
  EXPECT_TRUE(r.finished) << r.message.astr() << "\n" << journal;
  EXPECT_EQ(m_chosen, chosenBefore);
  EXPECT_EQ(state(replayed.getADocument()), after);
  EXPECT_EQ(layerFile(), file);
  EXPECT_EQ(lines(again), lines(journal));
}

} // namespace
