// Exporting drawings: a view's drawing to one file, a sheet to a file per placed view and
// the sheet's file with external references (one file for DXF R14), names that would
// clash numbered, the sheet's scale truncated, and a file given up while the others are
// still written. Every file written passes the independent strict reader.

#include "exchange/DrawingExport.h"
#include "DrawingFileKit.h"
#include "canvas/Canvas.h"
#include "exchange/DrawingImport.h"
#include "model/ADocument.h"
#include "ondrix/DxfExport.h"
#include "ondrix/DxfTestFiles.h"
#include "ondrix/DxfText.h"
#include "shell/document/MFCDoc.h"
#include "shell/view/CView.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "tarnel/ExportLayers.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"
#include "views/Viewport.h"
#include "vospin/BBoxComputer.h"
#include "vospin/Category.h"
#include "vospin/CategoryTableInterface.h"
#include "vospin/GCurve.h"
#include "vospin/GImportNodes.h"
#include "vospin/GRep.h"
#include "vospin/GStyle.h"
#include "vospin/StyleSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Both beginUndoTransaction in begin() and endOrAbortUndoTransaction take this value, so a
// transaction is closed under the number it was opened with.
constexpr int kExport = 33041;

// An element with no geometry of its own: what an export draws for it comes from the GRep that a
// test attaches under its id with addGRep. Moving it does nothing.
class LineElem : public Element {
  DECLARE_SERIAL(LineElem)
public:
  LineElem() = default;
  explicit LineElem(const ControlledDocAccess& access) : Element(access) {}
  void move(const double* const, Arr<Atom>*) override {}
};
IMPLEMENT_SERIAL(LineElem, Element)
ADDTable LineElem::describe() { return ADDTable(1); }

// A line drawn in a category, which the export puts on that category's layer.
class CategoryLine : public LineElem {
  DECLARE_SERIAL(CategoryLine)
public:
  CategoryLine() = default;
  CategoryLine(const ControlledDocAccess& access, ElementId category)
      : LineElem(access), m_category(category) {}
  // This override is how the category given to the constructor reaches code that sees only an
  // Element.
  ElementId getCategoryId() const override { return m_category; }
  ElementId m_category;
};
IMPLEMENT_SERIAL(CategoryLine, LineElem)
ADDTable CategoryLine::describe() {
  // The member is registered under a name as well as declared, so a field added to the class needs
  // an entry here too.
  return ADDTable(1).field<&CategoryLine::m_category>("m_category");
}

// Writes a Python script beside the DXF file, runs it with that file as its argument and returns
// what it printed, trailing newlines trimmed so that expected strings need none. Standard error is
// merged into the output, so a Python traceback shows up in the failed comparison. Callers first
// check that ezdxfPython() is not empty.
std::string runEzdxf(const std::string& script, const std::string& file) {
  const std::string py = dxftest::ezdxfPython();
  const std::string scriptPath = file + ".py";
  // The stream is a temporary, destroyed at the end of this statement; that flushes and closes the
  // script before Python opens it.
  std::ofstream(scriptPath) << "import sys, ezdxf\ndoc = ezdxf.readfile(sys.argv[1])\n" << script;
  const std::string command = py + " '" + scriptPath + "' '" + file + "' 2>&1";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  // The script lies in the same folder as the exported file, so it is removed before a later
  // names() or expectAllClean() could take it for an export.
  std::filesystem::remove(scriptPath);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

class DrawingExportTest : public ::testing::Test {
protected:
  // Builds the document the tests share, inside one undo transaction: three views, a drawing for
  // the first of them, a sheet on which all three are placed, and one element drawing a line and a
  // text. Tests that add more elements call begin() again and end that transaction themselves.
  DrawingExportTest() : m_scoped(&m_answers) {
    m_shell.OnNewDocument(UT_Metric);
    m_doc = m_shell.getADocument();
    begin();
    for (int i = 0; i < 3; ++i) m_views.push_back(new VTView(m_doc, static_cast<ViewType>(1)));
    m_viewDrawing = drawingOf(makeDefaultDBDrawingAndViewportForDBView(m_doc, m_views[0]->id()));
    m_sheetView = new VTView(m_doc, VT_Drafting);
    m_sheet = drawingOf(makeDefaultDBDrawingAndViewportForDBView(m_doc, m_sheetView->id()));
    // Each view gets its own viewport on the sheet. These three placements are what the sheet
    // tests count as three view files and three external references.
    for (VTView* view : m_views) {
      auto* placed = new Viewport(m_doc, m_sheet->id(), view->id(), ElementId());
      m_sheet->getViewportsForWrite().append(placed->id());
    }
    auto* line = new LineElem(ControlledDocAccess(m_doc));
    m_doc->addElement(line);
    auto* rep = new GRep;
    rep->setObjectType(GElement::kModelObjectType);
    rep->setElementId(line->id());
    rep->addNode(Owner<GNode>(new GLine({0, 0, 0}, {3, 0, 0})));
    // The text's values come back in the first test: its direction along +y is a rotation of 90
    // degrees, its height 0.25 and its insertion point (1, 2, 0).
    auto* note = new GText;
    note->m_contents = AString("Hall");
    note->m_position = Vec3{1, 2, 0};
    note->m_direction = Vec3{0, 1, 0};
    note->m_height = 0.25;
    rep->addNode(Owner<GNode>(note));
    rep->setBBox(BBoxComputer());
    ControlledDocAccess(m_doc).addGRep(line->id(), rep);
    // Regeneration comes after the GRep is attached and while the transaction is still open; tests
    // that add elements keep the same order.
    m_doc->regenerate();
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kExport);
  }
  void begin() { m_doc->beginUndoTransaction(kExport, ElementId(), false); }
  // Gives null when the element with this id is not a DBDrawing, which is why tests assert the
  // drawings before using them.
  DBDrawing* drawingOf(ElementId id) { return dynamic_cast<DBDrawing*>(m_doc->getElement(id)); }
  // Every file written passes the strict read and audit.
  void expectAllClean() {
    // Without ezdxf this check passes silently instead of skipping, so the assertions that need no
    // Python still count.
    if (dxftest::ezdxfPython().empty()) return;
    // Every name in the folder is read as a DXF file, so a test must keep its other files
    // elsewhere.
    for (const std::string& name : m_folder.names())
      EXPECT_EQ(dxftest::checkWithEzdxf(m_folder.file(name)), "") << name;
  }

  ScopedWarnCapture m_warnings;
  ScratchFolder m_folder{"drawing-export"};
  // Stands in for the user: a test sets the path, the filter and the buttons to press beforehand,
  // and afterwards reads the messages shown and the file names suggested.
  DrawingFileAnswers m_answers;
  // Holds the address of m_answers, so it must be declared after it; members are destroyed in
  // reverse order, and this one then goes first.
  ScopedAnswerSource m_scoped;
  MFCDoc m_shell;
  // Obtained from m_shell in the constructor.
  ADocument* m_doc = nullptr;
  std::vector<VTView*> m_views;
  VTView* m_sheetView = nullptr;
  DBDrawing* m_viewDrawing = nullptr;
  DBDrawing* m_sheet = nullptr;
};

TEST_F(DrawingExportTest, AViewsDrawingIsOneFileHoldingWhatTheViewShows) {
  ASSERT_TRUE(m_viewDrawing && m_sheet);
  const std::string path = m_folder.file("plan.dxf");
  m_answers.path = path;
  m_viewDrawing->exportDrawing(nullptr);
  EXPECT_EQ(m_folder.names(), (std::vector<std::string>{"plan.dxf"}));
  expectAllClean();
  if (dxftest::ezdxfPython().empty()) GTEST_SKIP() << "ezdxf is not installed";
  // With no filter chosen the file is AC1015, the DXF 2000 version. The exact list also shows that
  // nothing but the fixture's line and text reaches model space.
  EXPECT_EQ(
      runEzdxf("print(doc.header['$ACADVER'], [e.dxftype() for e in doc.modelspace()])", path),
      "AC1015 ['LINE', 'TEXT']");
  EXPECT_EQ(
      runEzdxf("t = doc.modelspace().query('TEXT')[0]\n"
               "print(t.dxf.text, round(t.dxf.rotation, 6), t.dxf.height, tuple(t.dxf.insert))",
               path),
      "Hall 90.0 0.25 (1.0, 2.0, 0.0)");
  // Read back, the file gives the line again.
  ImportReturnData data;
  Arr<EntityInfo> entities;
  // Loading goes in three steps, start, main and end, and a start result of 0 means the file was
  // accepted.
  ASSERT_EQ(
      importStartLoad(AString(path), AString("plan.dxf"), IFT_Dxf2000, Trf(), true, UT_Metric), 0);
  importMain(&data, &entities, true);
  importEndLoad();
  ASSERT_EQ(entities.size(), 2);
  EXPECT_EQ(entities[0].getKind(), EntityInfo::kLine);
  EXPECT_EQ(entities[1].getKind(), EntityInfo::kText);
  EXPECT_EQ(entities[1].getText(1), AString("Hall"));
  // For a text, point 1 is its direction, here (0, 1, 0), so y is 1.
  EXPECT_NEAR(entities[1].getPoint(1).y, 1.0, 1e-9) << "the text runs along y";
}

TEST_F(DrawingExportTest, ASheetWritesAFilePerViewAndRefersToThemAsExternalReferences) {
  // The scale is deliberately not whole: 96.7 must come out as a $DIMSCALE of 96.0, where rounding
  // would give 97.
  m_sheetView->setViewFrameInfo(96.7, nullptr, nullptr, nullptr, nullptr);
  const std::string path = m_folder.file("sheet.dxf");
  m_answers.path = path;
  m_sheet->exportDrawing(nullptr);
  const std::vector<std::string> written = m_folder.names();
  ASSERT_EQ(written.size(), 4u) << "three views and the sheet, none written over another";
  // In sorted order the sheet comes last, because the space in "sheet - " sorts before the period
  // in "sheet.dxf".
  EXPECT_EQ(written.back(), "sheet.dxf");
  // Calling rfind with position 0 tests for a prefix: it matches at the very start or not at all.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(written[i].rfind("sheet - ", 0), 0u) << written[i];
  expectAllClean();
  if (dxftest::ezdxfPython().empty()) GTEST_SKIP() << "ezdxf is not installed";
  // Three blocks must be external references and three INSERTs must place them; a block without
  // its INSERT would leave a view off the sheet.
  EXPECT_EQ(runEzdxf("print(sorted(b.name for b in doc.blocks if b.block_record.is_xref), "
                     "len(doc.modelspace().query('INSERT')), doc.header['$DIMSCALE'])",
                     path),
            "['XREF0001', 'XREF0002', 'XREF0003'] 3 96.0");
}

TEST_F(DrawingExportTest, AsR14ASheetIsOneFileOfThatVersion) {
  const std::string path = m_folder.file("sheet.dxf");
  m_answers.path = path;
  // Filter 3 selects the R14 format, whose version string is AC1014.
  m_answers.filter = 3;
  m_sheet->exportDrawing(nullptr);
  // The sheet still places three views, yet no file per view appears beside it.
  EXPECT_EQ(m_folder.names(), (std::vector<std::string>{"sheet.dxf"}));
  expectAllClean();
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // In DXF a header variable's name is followed by a group code line, padded to three characters,
  // and then by the value line.
  EXPECT_NE(text.str().find("$ACADVER\n  1\nAC1014"), std::string::npos);
}

// The dimension style's text style is the file's text style record, by its handle, so that
// the file names no object it lacks and two exports of one view write the same bytes.
TEST_F(DrawingExportTest, TheDimensionStyleNamesTheTextStyleByItsHandle) {
  const std::string path = m_folder.file("plan.dxf");
  m_answers.path = path;
  m_viewDrawing->exportDrawing(nullptr);
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  const std::string file = text.str();
  // A group's value: the line after the code's line, from the record named on.
  auto value = [&](const std::string& record, const std::string& code) {
    // Looks for the name after group code 0, where a record begins. The name of the STYLE table
    // itself stands under group 2 and so is not matched. Codes must be passed padded as in the
    // file, "  5" but "340".
    size_t at = file.find("\n  0\n" + record + "\n");
    // The fallback texts name what is missing, so two failed lookups give different strings and
    // cannot compare equal by accident.
    if (at == std::string::npos) return std::string("(no " + record + ")");
    at = file.find("\n" + code + "\n", at + 1);
    if (at == std::string::npos) return std::string("(no group " + code + ")");
    // Skips the newline before the code, the code and the newline after it: 5 characters for
    // "340".
    at += code.size() + 2;
    return file.substr(at, file.find('\n', at) - at);
  };
  // A result of 0 would mean that the first character is no hexadecimal digit, which is also the
  // case for the fallback texts, as they begin with a parenthesis.
  EXPECT_NE(value("STYLE", "  5").find_first_not_of("0123456789ABCDEF"), 0u)
      << "the style has a handle";
  EXPECT_EQ(value("DIMSTYLE", "340"), value("STYLE", "  5"));
  const std::string first = file;
  // The second export thus creates the file anew, and the comparison cannot pass by reading the
  // first one again.
  std::filesystem::remove(path);
  m_viewDrawing->exportDrawing(nullptr);
  // Emptied first, or the second file's bytes would be added to the first's.
  text.str("");
  text << std::ifstream(path).rdbuf();
  EXPECT_EQ(text.str(), first);
}

TEST_F(DrawingExportTest, AFileGivenUpLeavesTheOthersAndTheSheetWritten) {
  const std::string path = m_folder.file("sheet.dxf");
  m_answers.path = path;
  // The first view's file is in use: retried once, then given up.
  setExportSaveFailuresForTest(2);
  // The first failure is answered with OK, which tries the save again; that fails too and is
  // answered with Cancel, which gives the file up. Hence the same message twice.
  m_answers.buttons = {IDOK, IDCANCEL};
  m_sheet->exportDrawing(nullptr);
  // The failure count is a setting outside the fixture, so it is put back for the tests that
  // follow.
  setExportSaveFailuresForTest(0);
  EXPECT_EQ(m_answers.messages, (std::vector<unsigned>{32784u, 32784u}));
  // Four files would be written without failures, three views and the sheet; one given up leaves
  // three.
  EXPECT_EQ(m_folder.names().size(), 3u) << "two view files and the sheet";
  expectAllClean();
}

TEST_F(DrawingExportTest, TheLibrarysMissingDataFileAndACancelledDialogWriteNothing) {
  m_answers.path = m_folder.file("plan.dxf");
  // A nonzero result makes the library's start fail: the export shows message 38587 and stops
  // before writing.
  setExportInitResultForTest(11);
  m_viewDrawing->exportDrawing(nullptr);
  setExportInitResultForTest(0);
  EXPECT_EQ(m_answers.messages, (std::vector<unsigned>{38587u}));
  // An empty path is how the answers play a cancelled file dialog.
  m_answers.path.clear();
  m_viewDrawing->exportDrawing(nullptr);
  m_answers.path = m_folder.file("plan.dwg");
  m_answers.filter = 2;
  m_viewDrawing->exportDrawing(nullptr);
  // One check covers all three attempts, since none of them may leave a file.
  EXPECT_TRUE(m_folder.names().empty());
  EXPECT_EQ(m_answers.messages.back(), 38656u)
      << "a drawing file of the binary kind is refused with a message";
}

} // namespace

// Exported from its window, a view's file is suggested by the window's title and each
// viewport's graphics view is prepared by the window's canvas.
TEST_F(DrawingExportTest, AWindowNamesTheFileAndPreparesTheViews) {
  ASSERT_TRUE(m_viewDrawing);
  // Must precede the creation of the window, which takes the view to show from this setting.
  m_doc->setDBViewIdForNextWindow(m_views[0]->id());
  // The shell takes ownership of the new view, and the returned pointer is only borrowed.
  auto* window = static_cast<MFCView*>(m_shell.addView(Owner<CView>(new MFCView(&m_shell))));
  window->setClientSize(400, 300);
  setActiveCView(window);
  Canvas* canvas = window->getCanvas();
  ASSERT_NE(canvas, nullptr);
  const std::string path = m_folder.file("window.dxf");
  m_answers.path = path;
  m_viewDrawing->exportDrawing(canvas);
  // The window belongs to this test's shell, so it must not stay the active view once the test is
  // over.
  setActiveCView(nullptr);
  EXPECT_EQ(m_answers.suggestedNames.back(), canvas->getCanvasTitleForUI());
  // Keeps the comparison above from passing on two empty strings.
  EXPECT_FALSE(m_answers.suggestedNames.back().isEmpty());
  EXPECT_EQ(m_folder.names(), (std::vector<std::string>{"window.dxf"}));
  expectAllClean();
}

// The export-layer file names the layers: a category it maps goes on that layer, and the
// categories it does not know get their default layers in the table.
TEST_F(DrawingExportTest, CategoriesGoOnTheLayersOfTheExportLayerFile) {
  const CategoryTableInterface* table = m_doc->getStyleSettings().getCategoryTable();
  ASSERT_NE(table, nullptr);
  Arr<ElementId> ids;
  table->getCategoryIds(CT_Model, true, &ids);
  // Two categories are needed: one that the layer file maps and one that it leaves out.
  ASSERT_GE(ids.size(), 2);
  const AString mapped = table->getCategory(ids[0])->getName();
  const AString unmapped = table->getCategory(ids[1])->getName();
  begin();
  // Only the mapped category gets a line; the other is checked in the table alone.
  for (ElementId category : {ids[0]}) {
    auto* line = new CategoryLine(ControlledDocAccess(m_doc), category);
    m_doc->addElement(line);
    auto* rep = new GRep;
    rep->setObjectType(GElement::kModelObjectType);
    rep->setElementId(line->id());
    rep->addNode(Owner<GNode>(new GLine({0, 1, 0}, {3, 1, 0})));
    rep->setBBox(BBoxComputer());
    ControlledDocAccess(m_doc).addGRep(line->id(), rep);
  }
  m_doc->regenerate();
  m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kExport);

  // A folder of its own, because expectAllClean() would try to read the layer file as a DXF file
  // if it lay in m_folder.
  ScratchFolder layerFolder("export-layers");
  // Set before the file name is asked for below, so that the layer file is written where the
  // export will look for it.
  setExportLayerFolder(layerFolder.path().string());
  std::string bytes = exportLayerFileHeader();
  appendExportLayerLine(bytes, mapped, AString(), AString("A-MAPPED"));
  std::string error;
  ASSERT_TRUE(writeExportLayerFile(getExportLayerFileName(), bytes, &error)) << error;
  const std::string path = m_folder.file("layers.dxf");
  m_answers.path = path;
  m_viewDrawing->exportDrawing(nullptr);
  setExportLayerFolder("");
  String3Map& map = getExportLayerMap();
  AString layer;
  // Looked up after the export, with the same pair of keys the line was written under.
  EXPECT_TRUE(map.lookup(mapped, AString(), &layer));
  EXPECT_EQ(layer, AString("A-MAPPED"));
  // A null result pointer asks only whether an entry exists, since the name of the default layer
  // does not matter here.
  EXPECT_TRUE(map.lookup(unmapped, AString(), nullptr)) << "the defaults complete the table";
  expectAllClean();
  if (dxftest::ezdxfPython().empty()) GTEST_SKIP() << "ezdxf is not installed";
  const std::string used =
      runEzdxf("print(sorted(set(e.dxf.layer for e in doc.modelspace())))", path);
  // The fixture's own line and text may lie on other layers, so the name is searched for in the
  // list; the quotes make it match whole.
  EXPECT_NE(used.find("'A-MAPPED'"), std::string::npos) << used;
}

namespace {

// Texts and layer names outside ASCII, and arcs either way round, in both versions the
// export writes: each file passes the strict read and audit, names its code page, reads
// back (with the format's escapes decoded) to the same strings, and has its arcs as arcs.
// The independent reader's audit takes a layer name's escapes for characters a name may not
// hold (it flags the files it writes itself the same way): that finding, for the layer
// whose name needs them, is the one it may report.
TEST_F(DrawingExportTest, TextsLayerNamesAndArcsOfEitherTurnReadBackTheSame) {
  const AString latin(std::string("Wände Küche")), greek(std::string("Ωμέγα 中文"));
  const std::vector<std::string> texts = {"Küche Straße", "Ωμέγα αβγ", "中文 日本語", "€ – ‰"};
  begin();
  CategoryTableInterface* table = m_doc->getStyleSettingsForWrite()->getCategoryTableForWrite();
  ASSERT_NE(table, nullptr);
  // Adds a model category with the given name and returns its id. The name becomes the layer name
  // in the exported file, and the call needs the transaction opened above.
  auto categoryOf = [&](const AString& name) {
    return table->addCategory(
        Owner<Category>(new Category(ElementId(), name, CT_Model, 0)),
        Owner<GStyle>(new GStyle(0, ColorId(), LineStyleId(-10), MaterialId())), ElementId());
  };
  auto text = [](const std::string& contents, double y) {
    auto* node = new GText;
    node->m_contents = AString(contents);
    node->m_position = Vec3{0, y, 0};
    node->m_direction = Vec3{1, 0, 0};
    node->m_height = 0.5;
    return Owner<GNode>(node);
  };
  // Puts all the nodes into one GRep of one element, so they share its category and therefore its
  // layer. The nodes are moved out of the vector.
  auto elementWith = [&](ElementId category, std::vector<Owner<GNode>> nodes) {
    auto* element = new CategoryLine(ControlledDocAccess(m_doc), category);
    m_doc->addElement(element);
    auto* rep = new GRep;
    rep->setObjectType(GElement::kModelObjectType);
    rep->setElementId(element->id());
    for (Owner<GNode>& node : nodes) rep->addNode(std::move(node));
    rep->setBBox(BBoxComputer());
    ControlledDocAccess(m_doc).addGRep(element->id(), rep);
  };
  std::vector<Owner<GNode>> nodes;
  // The index serves as the y coordinate, so the four texts stand at y = 0 to 3, clear of each
  // other.
  for (size_t i = 0; i < texts.size(); ++i) nodes.push_back(text(texts[i], double(i)));
  // Clockwise (its normal along -z) from (7, 5) to (5, 3); counter-clockwise from (0, 7)
  // to (-2, 5).
  const double quarter = std::acos(0.0);
  // The axes are x and -y, whose cross product points along -z. DXF arcs run counter-clockwise, so
  // this one must be written from its end to its start: from (5, 3) at 270 degrees to (7, 5) at
  // 360.
  nodes.push_back(Owner<GNode>(new GArc({5, 5, 0}, {1, 0, 0}, {0, -1, 0}, 2, 0, quarter)));
  // Here the axes y and -x have their cross product along +z, so start and end keep their order:
  // 90 degrees at (0, 7) to 180 at (-2, 5).
  nodes.push_back(Owner<GNode>(new GArc({0, 5, 0}, {0, 1, 0}, {-1, 0, 0}, 2, 0, quarter)));
  elementWith(categoryOf(latin), std::move(nodes));
  std::vector<Owner<GNode>> greekNodes;
  greekNodes.push_back(text("Ω", 9));
  elementWith(categoryOf(greek), std::move(greekNodes));
  m_doc->regenerate();
  m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kExport);

  struct Case {
    int filter;
    const char* version;
  } cases[] = {{3, "AC1014"}, {4, "AC1015"}};
  for (const auto& c : cases) {
    const std::string path = m_folder.file(std::string("strings-") + c.version + ".dxf");
    m_answers.path = path;
    m_answers.filter = c.filter;
    m_viewDrawing->exportDrawing(nullptr);
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // The code page must follow the version directly. It is ANSI_1252 in both formats, so
    // characters outside it, such as the Greek and Chinese ones, have to be written as escapes.
    EXPECT_NE(bytes.str().find(std::string("$ACADVER\n  1\n") + c.version +
                               "\n  9\n$DWGCODEPAGE\n  3\nANSI_1252\n"),
              std::string::npos)
        << c.version;

    // Read back by the program: the same strings and layers.
    ImportReturnData data;
    Arr<EntityInfo> entities;
    ASSERT_EQ(
        importStartLoad(AString(path), AString("strings.dxf"), IFT_Dxf2000, Trf(), true, UT_Metric),
        0)
        << importLastMessage();
    importMain(&data, &entities, true);
    importEndLoad();
    std::vector<std::string> read;
    for (const EntityInfo& e : entities)
      if (e.getKind() == EntityInfo::kText) read.push_back(e.getText(1).astr());
    // The fixture's text comes first, then the texts in the order they were added; the comparison
    // is of order as well as content.
    std::vector<std::string> expected = {"Hall"};
    expected.insert(expected.end(), texts.begin(), texts.end());
    expected.push_back("Ω");
    EXPECT_EQ(read, expected) << c.version;
    std::vector<AString> layers;
    for (const auto& l : data.layers) layers.push_back(l.name);
    // Searched for one by one, as the file holds further layers such as "0".
    EXPECT_NE(std::find(layers.begin(), layers.end(), latin), layers.end()) << c.version;
    EXPECT_NE(std::find(layers.begin(), layers.end(), greek), layers.end()) << c.version;

    // Goes on to the next version instead of skipping, so the checks by the program's own import
    // run for both.
    if (dxftest::ezdxfPython().empty()) continue;
    std::istringstream audit(dxftest::checkWithEzdxf(path));
    // Only the Greek and Chinese name needs escapes: the umlauts of the other layer's name exist
    // in code page 1252.
    const std::string escaped =
        "Invalid layer name \"" + ondrix::encodeAnsi1252(greek.astr()) + "\" in TEXT(";
    // Each line of the audit must begin with the expected finding. An audit without findings runs
    // the loop zero times and passes too.
    for (std::string finding; std::getline(audit, finding);)
      EXPECT_EQ(finding.rfind(escaped, 0), 0u) << c.version << ": " << finding;
    // The script decodes the escapes and prints JSON with the characters left as they are, so the
    // result compares directly with readable strings. Rounding to six places hides floating-point
    // noise in the angles.
    const std::string seen = runEzdxf(R"(
import json
from ezdxf.lldxf.encoding import decode_dxf_unicode as d
msp = doc.modelspace()
arcs = [[round(v, 6) for v in (a.dxf.center.x, a.dxf.center.y, a.dxf.radius, a.dxf.start_angle, a.dxf.end_angle)]
        for a in msp.query('ARC')]
print(json.dumps([sorted(d(l.dxf.name) for l in doc.layers), [d(t.dxf.text) for t in msp.query('TEXT')],
                  d(msp.query('TEXT')[-1].dxf.layer), arcs, len(msp.query('LINE'))], ensure_ascii=False))
)",
                                      path);
    // The last text is the lone "Ω", so its layer must be the Greek one. The final 1 counts the
    // fixture's line: the arcs came out as ARC entities and were not broken into LINEs.
    EXPECT_EQ(seen, "[[\"0\", \"Defpoints\", \"Wände Küche\", \"Ωμέγα 中文\"], "
                    "[\"Hall\", \"Küche Straße\", \"Ωμέγα αβγ\", \"中文 日本語\", \"€ – ‰\", "
                    "\"Ω\"], \"Ωμέγα 中文\", "
                    "[[5.0, 5.0, 2.0, 270.0, 360.0], [0.0, 5.0, 2.0, 90.0, 180.0]], 1]")
        << c.version;
  }
}

} // namespace
