// Importing drawing files into a drawing's view: categories named by the file (numbered on
// a second import), layers switched off hidden in that view only, the import hidden in the
// other views but 3D ones, dashed line types, the file dialog, the exchange library's
// results and a malformed file, which is refused with a message and leaves nothing.

#include "exchange/DrawingImport.h"
#include "DrawingFileKit.h"
#include "dialogs/DialogJournalKit.h"
#include "exchange/ImportSymbol.h"
#include "kelgar/Geometry.h"
#include "kelgar/LoopFace.h"
#include "model/ADocument.h"
#include "model/MessageIds.h"
#include "ondrix/DxfTestFiles.h"
#include "shell/application/MFCApp.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgr.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"
#include "vospin/CategoryTableInterface.h"
#include "vospin/GStyle.h"
#include "vospin/LineStyleTable.h"
#include "vospin/StyleSettings.h"
#include "vospin/ViewDisplayMgr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Both ends of each transaction in the fixture pass this same id, so begin() and end() stay a
// matching pair.
constexpr int kImport = 32959;

// Wraps entities in a small DXF file, a sequence of group code and value lines. The DASHED line
// type has two elements, 2.0 and -1.0, the negative one being a gap; its last literal is split, so
// "-1." and "0" join to "-1.0". Layer Hidden has colour -3, and a negative colour means the layer
// is off. The entities must end in a newline, because the closing "0" follows them directly.
std::string drawingText(const std::string& entities) {
  return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n"
         "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n70\n1\n"
         "0\nLTYPE\n2\nDASHED\n70\n0\n3\nDashed\n72\n65\n73\n2\n40\n3.0\n49\n2.0\n49\n-1."
         "0\n0\nENDTAB\n"
         "0\nTABLE\n2\nLAYER\n70\n2\n"
         "0\nLAYER\n2\nWalls\n70\n0\n62\n1\n6\nDASHED\n"
         "0\nLAYER\n2\nHidden\n70\n0\n62\n-3\n6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n"
         "0\nSECTION\n2\nENTITIES\n" +
         entities + "0\nENDSEC\n0\nEOF\n";
}
// One line on each layer, from the origin to (1, 0) on Walls and to (0, 1) on Hidden, so both
// layers carry graphics and nothing here is of a kind the import would have to leave out.
const std::string kLines = "0\nLINE\n8\nWalls\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"
                           "0\nLINE\n8\nHidden\n10\n0\n20\n0\n30\n0\n11\n0\n21\n1\n31\n0\n";

class DrawingImportTest : public ::testing::Test {
protected:
  // Builds a metric document with two plan-like views and a 3D view in one transaction of its own,
  // so that undoing one transaction later takes back the import and not this setup. The drawing
  // belongs to m_plan, which makes that the base view of an import. Filter 2 makes the file dialog
  // choose DXF.
  DrawingImportTest() : m_scoped(&m_answers) {
    m_shell.OnNewDocument(UT_Metric);
    m_doc = m_shell.getADocument();
    m_answers.filter = 2;
    begin();
    m_plan = new VTView(m_doc, static_cast<ViewType>(1));
    m_other = new VTView(m_doc, static_cast<ViewType>(2));
    m_threeD = new VTView(m_doc, VT_ThreeD);
    m_drawing = dynamic_cast<DBDrawing*>(
        m_doc->getElement(makeDefaultDBDrawingAndViewportForDBView(m_doc, m_plan->id())));
    m_doc->regenerate();
    end();
  }

  // Writing a name again replaces the file's content, which the reload of a linked import relies
  // on. The stream is a temporary, so it is flushed and closed at the end of its statement and the
  // import reads a complete file.
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = m_folder.file(name);
    std::ofstream(path) << text;
    return path;
  }
  void begin() { m_doc->beginUndoTransaction(kImport, ElementId(), false); }
  void end() { m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kImport); }
  // The Import command: one transaction, ended on success and aborted otherwise.
  Err importCommand(const std::string& path, ElementId* symbol = nullptr) {
    // The path goes to the answer source and not to import(), which gets it through the file
    // dialog. An empty path therefore cancels the dialog.
    m_answers.path = path;
    begin();
    const Err result = m_drawing->import(nullptr, false, symbol);
    m_doc->endOrAbortUndoTransaction(result == ErrSuccess ? EoaType::kEnd : EoaType::kAbort,
                                     kImport);
    return result;
  }
  CategoryTableInterface* categories() {
    return m_doc->getStyleSettingsForWrite()->getCategoryTableForWrite();
  }
  // Counts by trying each id from 0 to 99999. Ids that give no import symbol are skipped, and a
  // symbol with a higher id would not be counted.
  int importSymbols() {
    int n = 0;
    for (int id = 0; id < 100000; ++id)
      if (dynamic_cast<ImportSymbol*>(m_doc->getElement(ElementId(id)))) ++n;
    return n;
  }
  // A view without an exclusion manager hides nothing. Only an entry for this very category
  // counts: a subcategory whose parent is excluded is still reported as not hidden.
  bool hides(DBView* view, ElementId category) {
    return view->getExclusionMgr() && view->getExclusionMgr()->getSet().contains(category);
  }

  ScopedWarnCapture m_warnings;
  // The folder's name depends on the kind and the process only, so each test of this fixture in
  // one process gets the same path, emptied by the destructor of the one before.
  ScratchFolder m_folder{"drawing-import"};
  DrawingFileAnswers m_answers;
  // Holds a pointer to m_answers and so must be declared after it: members are destroyed in
  // reverse order, and the answers then outlive their registration.
  ScopedAnswerSource m_scoped;
  // Declared after the answer source, so the document is torn down while that source is still
  // registered.
  MFCDoc m_shell;
  ADocument* m_doc = nullptr;
  VTView* m_plan = nullptr;
  VTView* m_other = nullptr;
  VTView* m_threeD = nullptr;
  DBDrawing* m_drawing = nullptr;
};

TEST_F(DrawingImportTest, LayersBecomeSubcategoriesAndTheImportShowsOnlyInItsViewAnd3D) {
  ASSERT_NE(m_drawing, nullptr);
  const std::string path = write("plan.dxf", drawingText(kLines));
  ElementId first, second;
  ASSERT_EQ(importCommand(path, &first), ErrSuccess)
      << (m_answers.texts.empty() ? "" : m_answers.texts[0]) << m_warnings.reports().size();
  // The same file again, to make the names collide: the first import keeps "plan.dxf" and the
  // second has to take "plan.dxf (2)".
  ASSERT_EQ(importCommand(path, &second), ErrSuccess);
  auto* a = dynamic_cast<MasterImportSymbol*>(m_doc->getElement(first));
  auto* b = dynamic_cast<MasterImportSymbol*>(m_doc->getElement(second));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(categories()->findCategoryByName(AString("plan.dxf")), a->getCategoryId());
  EXPECT_EQ(categories()->findCategoryByName(AString("plan.dxf (2)")), b->getCategoryId());
  AString name;
  EXPECT_EQ(b->getName(&name), AString("plan.dxf (2)"))
      << "the second master takes the numbered name";

  // Layer "Hidden" is off: hidden in the base view alone; the whole import is hidden in the
  // other plan view, not in the 3D view.
  const ElementId walls = categories()->findSubcategoryByName(a->getCategoryId(), AString("Walls"));
  const ElementId hidden =
      categories()->findSubcategoryByName(a->getCategoryId(), AString("Hidden"));
  ASSERT_TRUE(walls.isValid() && hidden.isValid());
  EXPECT_TRUE(hides(m_plan, hidden));
  EXPECT_FALSE(hides(m_plan, walls));
  EXPECT_FALSE(hides(m_plan, a->getCategoryId()));
  EXPECT_TRUE(hides(m_other, a->getCategoryId()));
  // The other view excludes the import's top category, so the layer that is off gets no entry of
  // its own there.
  EXPECT_FALSE(hides(m_other, hidden));
  EXPECT_FALSE(hides(m_threeD, a->getCategoryId()));

  // The dashed line type: dashes of 2 and 1 scaled by the view's scale.
  const GStyle* style = categories()->getGStyle(walls);
  ASSERT_NE(style, nullptr);
  LineStyle dashed;
  ASSERT_TRUE(
      m_doc->getStyleSettings().getLineStyleTable().getLineStyle(style->getLineStyleId(), &dashed));
  EXPECT_EQ(dashed.getName(), AString("IMPORT:DASHED"));
  ASSERT_EQ(dashed.getSegments().size(), 2);
  // The file's lengths are multiplied by the view's scale: at a scale of 100, the dash of 2.0
  // would be 200 long and the gap of 1.0 would be 100.
  EXPECT_DOUBLE_EQ(dashed.getSegments()[0].getLength(), 2.0 * m_plan->getViewScale());
  // The sign of -1.0 in the file turns into the segment's type, and its length is stored positive.
  EXPECT_EQ(dashed.getSegments()[1].getType(), LineSegmentType::Space);
  EXPECT_DOUBLE_EQ(dashed.getSegments()[1].getLength(), 1.0 * m_plan->getViewScale());
  // Layer Hidden names CONTINUOUS, which gets this fixed id instead of a style with the "IMPORT:"
  // prefix.
  EXPECT_EQ(categories()->getGStyle(hidden)->getLineStyleId(), LineStyleId(-10));
  EXPECT_TRUE(a->getEntities().isEmpty()) << "the graphics were made and the entities dropped";
}

TEST_F(DrawingImportTest, ImportedInto3DTheDrawingIsPlacedAsReadAndHiddenNowhere) {
  begin();
  // Replaces the fixture's plan drawing, so the import below goes into the 3D view. That is why
  // neither plan view may exclude the category, unlike after an import into a plan.
  m_drawing = dynamic_cast<DBDrawing*>(
      m_doc->getElement(makeDefaultDBDrawingAndViewportForDBView(m_doc, m_threeD->id())));
  end();
  // Into a 3D view the drawing is placed by the identity.
  const std::string path =
      write("plan.dxf", drawingText("0\nPOINT\n8\nWalls\n10\n7\n20\n8\n30\n9\n"));
  m_answers.path = path;
  // Calls import() directly, not through importCommand(), so the checks run while the transaction
  // is still open.
  begin();
  ElementId symbol;
  ASSERT_EQ(m_drawing->import(nullptr, false, &symbol), ErrSuccess);
  auto* master = dynamic_cast<ImportSymbol*>(m_doc->getElement(symbol));
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(master->getDBViewId(), m_threeD->id());
  EXPECT_FALSE(hides(m_plan, master->getCategoryId()));
  EXPECT_FALSE(hides(m_other, master->getCategoryId()));
  end();
}

TEST_F(DrawingImportTest, UndoingTheImportLeavesNoSymbolCategoryOrLineStyle) {
  // Counted before the import, which adds a style for DASHED. An equal count after the undo shows
  // that the style went with it.
  const int styles = m_doc->getStyleSettings().getLineStyleTable().size();
  ASSERT_EQ(importCommand(write("plan.dxf", drawingText(kLines))), ErrSuccess);
  EXPECT_EQ(importSymbols(), 1);
  // One step is enough because importCommand() does all its work in a single transaction. The
  // views and the drawing made by the fixture stay.
  dynamic_cast<UndoMgr*>(m_doc->getUndoMgrForWrite())->undoTransactions(1);
  EXPECT_EQ(importSymbols(), 0);
  EXPECT_FALSE(categories()->findCategoryByName(AString("plan.dxf")).isValid());
  EXPECT_EQ(m_doc->getStyleSettings().getLineStyleTable().size(), styles);
}

TEST_F(DrawingImportTest, RefusedFilesAndTheLibrarysResultsAreReportedAndLeaveNothing) {
  // A malformed file: the reader's reason is shown and the command's abort takes all back.
  EXPECT_EQ(importCommand(write("bad.dxf", drawingText("0\nLINE\n8\n0\n10\nnan\n20\n0\n30\n0\n"))),
            ErrFailure);
  ASSERT_EQ(m_answers.messages.size(), 1u);
  // The id for a file the reader refuses. The text has to give the cause, here the "nan" used as
  // the line's start coordinate.
  EXPECT_EQ(m_answers.messages[0], 38657u);
  EXPECT_NE(m_answers.texts[0].find("finite"), std::string::npos) << m_answers.texts[0];
  EXPECT_EQ(importSymbols(), 0);
  // A binary drawing file.
  m_answers.messages.clear();
  EXPECT_EQ(importCommand(write("plan.dwg", "AC1015 binary")), ErrFailure);
  // (the dialog's first filter is DWG; ours chose DXF, so the reader refuses the content)
  EXPECT_EQ(m_answers.messages.size(), 1u);
  // The exchange library's data file missing: its message with the expected place.
  m_answers.messages.clear();
  // The texts are cleared along with the messages, since index 0 would otherwise still be the
  // reason given for the first malformed file.
  m_answers.texts.clear();
  // The forced result is put back to 0 right after the import it is meant for, so that later
  // imports don't run into it.
  setImportStartLoadResultForTest(kImportDataFileMissing);
  EXPECT_EQ(importCommand(write("plan.dxf", drawingText(kLines))), ErrFailure);
  setImportStartLoadResultForTest(0);
  ASSERT_EQ(m_answers.messages.size(), 1u);
  EXPECT_EQ(m_answers.messages[0], 38586u);
  EXPECT_NE(m_answers.texts[0].find("Adinit.dat"), std::string::npos);
  // The beta variant warns and goes on.
  m_answers.messages.clear();
  setImportStartLoadResultForTest(kImportR14Beta);
  EXPECT_EQ(importCommand(write("plan.dxf", drawingText(kLines))), ErrSuccess);
  setImportStartLoadResultForTest(0);
  EXPECT_EQ(m_answers.messages, (std::vector<unsigned>{38650u}));
  // Exactly one symbol also confirms that the three refused imports before it left none behind.
  EXPECT_EQ(importSymbols(), 1);
  // A cancelled dialog: 1 and nothing changed.
  EXPECT_EQ(importCommand(""), ErrFailure);
  EXPECT_EQ(importSymbols(), 1);
}

TEST_F(DrawingImportTest, ALinkedImportDescribesItselfAndReloadsIntoTheSameMaster) {
  const std::string path = write("linked.dxf", drawingText(kLines));
  m_answers.path = path;
  ImportFileData* data = nullptr;
  ElementId symbol;
  begin();
  // Passing true makes this a linked import, which hands back a description of the file through
  // data.
  ASSERT_EQ(m_drawing->import(&data, true, &symbol), ErrSuccess);
  end();
  // The caller owns the description, which is deleted at the end of the test. The pointer in data
  // stays usable for the reload below.
  std::unique_ptr<ImportFileData> owned(data);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->getSymbolId(), symbol);
  EXPECT_EQ(data->getDBDrawingId(), m_drawing->id());
  EXPECT_EQ(data->getFileNameOnly(), AString("linked.dxf"));
  // The file changes; the reload refills the master from it.
  write("linked.dxf", drawingText(kLines + "0\nCIRCLE\n8\nWalls\n10\n0\n20\n0\n30\n0\n40\n2\n"));
  // Without a path the answer source would cancel a file dialog, so the reload can succeed only by
  // taking the file from data.
  m_answers.path.clear();
  begin();
  ElementId again;
  ASSERT_EQ(m_drawing->import(&data, true, &again), ErrSuccess);
  m_doc->regenerate();
  end();
  // The same id means the reload kept the existing master, so whatever refers to it stays valid.
  EXPECT_EQ(again, symbol);
  auto* master = dynamic_cast<ImportSymbol*>(m_doc->getElement(symbol));
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(master->getLayerCategoryIds().size(), 0)
      << "the tables are cleared once the graphics exist";
  EXPECT_FALSE(master->getVirginData());
}

TEST(ImportFileDialog, SeparatorsInTheSuggestedNameBecomeBlanks) {
  DrawingFileAnswers answers;
  answers.filter = 2;
  ScopedAnswerSource scoped(&answers);
  answers.path = "/tmp/x.dxf";
  // The colon, the backslash and the slash each become one blank. The blank already after the
  // colon is kept, hence two blanks after "Level 1".
  AString path, name("Level 1: Plan\\A/B"), extension;
  // Starts as a DWG type, so the DXF type checked below can only come from the chosen filter.
  InterfaceFileType type = IFT_Dwg2000;
  // The function returns false when the dialog is accepted and true when it is cancelled, as the
  // last check shows.
  EXPECT_FALSE(importExportFileDialog(true, 0x1804, &path, &name, &extension, &type, 38578));
  ASSERT_EQ(answers.suggestedNames.size(), 1u);
  EXPECT_EQ(answers.suggestedNames[0], AString("Level 1  Plan A B"));
  EXPECT_EQ(type, IFT_DxfR14) << "the second import filter is DXF";
  EXPECT_EQ(extension, AString("dxf"));
  answers.path.clear();
  EXPECT_TRUE(importExportFileDialog(true, 0x1804, &path, &name, &extension, &type, 38578));
}

} // namespace

// A drawing another program wrote, with a hatched room, a filled solid and texts, through
// the Import command: its faces carry the layers' categories, and undo takes it all back.
TEST_F(DrawingImportTest, HatchesAndSolidsOfAnotherProgramImportAsFacesAndUndoAway) {
  // The drawing is written by a Python library, so the test is skipped, not failed, where that is
  // not installed.
  if (dxftest::ezdxfPython().empty())
    GTEST_SKIP() << "python3-ezdxf under /usr/bin/python3 is absent (tools/setup installs it)";
  const std::string path = m_folder.file("room.dxf");
  ASSERT_TRUE(dxftest::writeWithEzdxf(R"(
doc = ezdxf.new('R2000')
doc.layers.add('Floor', color=3)
msp = doc.modelspace()
room = msp.add_hatch(color=256, dxfattribs={'layer': 'Floor'})
room.set_pattern_fill('ANSI31', scale=1)
room.paths.add_polyline_path([(0, 0), (6, 0), (6, 4), (0, 4)], is_closed=True)
room.paths.add_polyline_path([(2, 1), (2, 2), (3, 2), (3, 1)], is_closed=True)
msp.add_solid([(7, 0), (8, 0), (7, 1), (8, 1)], dxfattribs={'layer': 'Floor'})
msp.add_text('Room', dxfattribs={'layer': 'Floor', 'height': 0.3})
doc.saveas(path)
)",
                                      path));
  const int styles = m_doc->getStyleSettings().getLineStyleTable().size();
  ElementId symbol;
  ASSERT_EQ(importCommand(path, &symbol), ErrSuccess);
  auto* master = dynamic_cast<ImportSymbol*>(m_doc->getElement(symbol));
  ASSERT_NE(master, nullptr);
  Geometry* geometry = master->getGeometry();
  ASSERT_NE(geometry, nullptr);
  std::vector<LoopFace*> faces;
  // Collects the faces in node order, passing over nodes of other types. The hatch was added
  // before the solid, so faces[0] is expected to be the room and faces[1] the solid.
  for (int i = 0; i < geometry->getNodeCount(); ++i)
    if (auto* face = dynamic_cast<LoopFace*>(geometry->getNode(i))) faces.push_back(face);
  ASSERT_EQ(faces.size(), 2u);
  // One loop is the 6 by 4 outline and the other the 1 by 1 square from (2, 1) to (3, 2).
  EXPECT_EQ(faces[0]->getLoopCount(), 2) << "the room and the hole in it";
  EXPECT_GT(faces[0]->getHatchLineCount(), 0);
  const ElementId floor = faces[0]->getCategoryId();
  ASSERT_TRUE(floor.isValid());
  EXPECT_EQ(faces[1]->getCategoryId(), floor);
  // The boundary curves carry the layer's category too, not just the face they belong to.
  for (const GCurve* curve : faces[0]->getCurves()) EXPECT_EQ(curve->getCategoryId(), floor);

  dynamic_cast<UndoMgr*>(m_doc->getUndoMgrForWrite())->undoTransactions(1);
  EXPECT_EQ(importSymbols(), 0);
  EXPECT_FALSE(categories()->findCategoryByName(AString("room.dxf")).isValid());
  EXPECT_EQ(m_doc->getStyleSettings().getLineStyleTable().size(), styles);
}

namespace {

// What the program does not import is named once, after the import succeeded; a file it
// imports whole, or one it refuses, says nothing of the kind.
TEST_F(DrawingImportTest, EntityKindsThatAreNotImportedAreNamedOnceAfterTheImport) {
  // The MTEXT, with its font and paragraph codes, is a kind that is imported and so must not be
  // named. One SPLINE and two DIMENSIONs remain, which gives the counts (1) and (2), in the order
  // the file first mentions them.
  const std::string notes =
      "0\nMTEXT\n8\nWalls\n10\n1\n20\n2\n30\n0\n40\n2.5\n1\n{\\fArial;Note}\\Pline two\n"
      "0\nSPLINE\n8\nWalls\n0\nDIMENSION\n8\n0\n0\nDIMENSION\n8\n0\n";
  ASSERT_EQ(importCommand(write("notes.dxf", drawingText(kLines + notes))), ErrSuccess);
  // Comparing the whole list shows that one message covers both kinds.
  ASSERT_EQ(m_answers.messages, (std::vector<unsigned>{unsigned(msg::kEntitiesNotImported)}));
  EXPECT_EQ(m_answers.texts.at(0),
            "These entities of the drawing were not imported: SPLINE (1), DIMENSION (2).");

  m_answers.messages.clear();
  ASSERT_EQ(importCommand(write("plan.dxf", drawingText(kLines))), ErrSuccess);
  EXPECT_TRUE(m_answers.messages.empty());
  // The kinds that can't be imported come before the bad coordinate, so the reader meets them
  // first. The refusal must still be the only message.
  const std::string refused =
      notes + "0\nLINE\n8\n0\n10\nnot-a-number\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n";
  EXPECT_EQ(importCommand(write("bad.dxf", drawingText(refused))), ErrFailure);
  ASSERT_EQ(m_answers.messages, (std::vector<unsigned>{38657u}));
  // The texts were not cleared, so the first is still the note on the first import. The refusal is
  // the last one.
  EXPECT_NE(m_answers.texts.back().find("not a number at line"), std::string::npos)
      << m_answers.texts.back();
}

} // namespace

namespace {

// The message is the program's own, so a recorded import holds it and plays back to the
// same import with nobody to answer.
TEST_F(DrawingImportTest, TheMessageOfKindsNotImportedIsJournaled) {
  const std::string path =
      write("spline.dxf", drawingText(kLines + "0\nSPLINE\n8\nWalls\n0\nSPLINE\n8\nWalls\n"));
  MFCApp app; // whose message boxes are journaled
  DialogJournalKit kit;
  // The command sets the dialog's path itself, so it can run once for the recording and again in
  // the playback. Its result is dropped, which is why success is judged by the count of import
  // symbols.
  const unsigned command = kit.command([&] { importCommand(path); });
  std::string journal;
  {
    // The recording's journal manager lives only in this block, so it is gone before the playback
    // starts.
    ScopedJournalMgr recording;
    recording.startRecording();
    DialogJournalKit::give(command);
    journal = recording.stopRecording();
  }
  ASSERT_EQ(m_answers.messages, (std::vector<unsigned>{unsigned(msg::kEntitiesNotImported)}));
  ASSERT_EQ(importSymbols(), 1);
  EXPECT_NE(journal.find("SPLINE (2)"), std::string::npos) << journal;

  // Takes the recorded import back, so that the single symbol counted at the end can only come
  // from the playback.
  dynamic_cast<UndoMgr*>(m_doc->getUndoMgrForWrite())->undoTransactions(1);
  ASSERT_EQ(importSymbols(), 0);
  // Emptied after the recording, in which the user's answer source did get the message. Anything
  // found here later would have been asked during the playback.
  m_answers.messages.clear();
  const JournalPlaybackResult r = DialogJournalKit::replay(journal);
  EXPECT_TRUE(r.finished) << r.message.astr() << "\n" << journal;
  EXPECT_TRUE(m_answers.messages.empty()) << "the journal answers, not the user";
  EXPECT_EQ(importSymbols(), 1);
}

} // namespace
