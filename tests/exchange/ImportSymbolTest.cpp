// Imported drawings as symbols: the split of blocks into slaves, the master's shared
// tables, the once-only regeneration into graphics grouped by layer, arcs, meshes, texts'
// colours, linking and the reset of a master.

#include "exchange/ImportSymbol.h"
#include "kelgar/Geometry.h"
#include "kelgar/LoopFace.h"
#include "model/ADocument.h"
#include "ondrix/DxfImport.h"
#include "os/DynamicModule.h"
#include "shell/document/MFCDoc.h"
#include "support/ArchiveStreams.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgr.h"
#include "views/DBView.h"
#include "vospin/ColorTable.h"
#include "vospin/FontTable.h"
#include "vospin/GCurve.h"
#include "vospin/GFilter.h"
#include "vospin/GImportNodes.h"
#include "vospin/GInstance.h"
#include "vospin/GLinkFilter.h"
#include "vospin/GRep.h"
#include "vospin/GStyledGroup.h"
#include "vospin/ObjectStyleId.h"
#include "vospin/StyleSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr double kPi = 3.14159265358979;
constexpr int kName = 33041;

std::string dxf(const std::string& entities, const std::string& blocks = "") {
  std::string text = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n";
  text += "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n2\n"
          "0\nLAYER\n2\nWalls\n70\n0\n62\n1\n6\nCONTINUOUS\n"
          "0\nLAYER\n2\nHidden\n70\n0\n62\n-3\n6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n";
  if (!blocks.empty()) text += "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n";
  text += "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
  return text;
}
std::string block(const std::string& name, const std::string& body) {
  return "0\nBLOCK\n8\n0\n2\n" + name + "\n70\n0\n10\n0\n20\n0\n30\n0\n3\n" + name + "\n" + body +
         "0\nENDBLK\n8\n0\n";
}
std::string insert(const std::string& name, const std::string& x = "1") {
  return "0\nINSERT\n8\nWalls\n2\n" + name + "\n10\n" + x + "\n20\n2\n30\n0\n";
}
std::string line(const std::string& layer = "Walls", const std::string& x2 = "1") {
  return "0\nLINE\n8\n" + layer + "\n10\n0\n20\n0\n30\n0\n11\n" + x2 + "\n21\n0\n31\n0\n";
}
std::string text(const std::string& colour) {
  return "0\nTEXT\n8\nWalls\n62\n" + colour + "\n10\n0\n20\n0\n30\n0\n40\n2.5\n1\nNote\n";
}
std::string circle() { return "0\nCIRCLE\n8\nHidden\n10\n0\n20\n0\n30\n0\n40\n2\n"; }

// A plain model view for the import to land in.
class PlanView : public DBView {
  DECLARE_SERIAL(PlanView)
public:
  PlanView() = default;
  explicit PlanView(ADocument* doc) : DBView(doc, ElementId(), ElementId()) {}
  ViewType getViewType() const override { return static_cast<ViewType>(1); }
};
IMPLEMENT_SERIAL(PlanView, DBView)
ADDTable PlanView::describe() { return ADDTable(1); }

class ImportSymbolTest : public ::testing::Test {
protected:
  ImportSymbolTest() {
    m_shell.OnNewDocument(UT_Metric);
    m_doc = m_shell.getADocument();
    begin();
    m_view = (new PlanView(m_doc))->id();
    m_doc->regenerate();
    end();
    m_path =
        (std::filesystem::temp_directory_path() / ("import-" + std::to_string(getpid()) + ".dxf"))
            .string();
  }
  ~ImportSymbolTest() override { std::filesystem::remove(m_path); }

  // Imports `text` into a new master inside an open transaction, as the drawing import does
  // before it makes categories: every layer gets an invalid category.
  MasterImportSymbol* importText(const std::string& text, bool regenerate = true) {
    std::ofstream(m_path) << text;
    auto* master = new MasterImportSymbol(ControlledDocAccess(m_doc), AString("plan.dxf"));
    m_doc->addSymbol(master);
    const int opened =
        importStartLoad(AString(m_path), AString("plan.dxf"), IFT_DxfR14, Trf(), true, UT_Metric);
    EXPECT_EQ(opened, 0) << importLastMessage();
    ImportReturnData data;
    EXPECT_EQ(master->import(m_doc, m_view, &data), ErrSuccess);
    m_data = data;
    master->createFontInformation(m_doc->getStyleSettingsForWrite());
    importEndLoad();
    if (regenerate) {
      EXPECT_EQ(m_doc->regenerate(), ErrSuccess);
    }
    return master;
  }
  void begin() { m_doc->beginUndoTransaction(kName, ElementId(), false); }
  void end() { m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kName); }
  ImportSymbol* symbol(ElementId id) { return dynamic_cast<ImportSymbol*>(m_doc->getElement(id)); }

  ScopedWarnCapture m_warnings;
  MFCDoc m_shell;
  ADocument* m_doc = nullptr;
  ElementId m_view;
  std::string m_path;
  ImportReturnData m_data;
};

std::string joined(const ScopedWarnCapture& warnings) {
  std::string all;
  for (const std::string& r : warnings.reports()) all += r + "\n";
  return all;
}

// The drawing filter's root: its text group and its drawing group.
GGroup* drawingRoot(GRep* rep) {
  if (!rep || rep->getNodeCount() != 2) return nullptr;
  auto* filter = dynamic_cast<GGroup*>(rep->getNode(1));
  return filter && filter->getNodeCount() == 1 ? dynamic_cast<GGroup*>(filter->getNode(0))
                                               : nullptr;
}

TEST(ImportArcs, ArcsSplitInHalvesWhileNearlyAFullTurnIsLeft) {
  using Pieces = std::vector<std::pair<double, double>>;
  struct Case {
    const char* what;
    double start, end;
    Pieces expected;
  } cases[] = {
      {"a full circle", 0, 2 * kPi, {{kPi, 2 * kPi}, {0, kPi}}},
      {"1.85 of pi", 0, 1.85 * kPi, {{0, 1.85 * kPi}}},
      {"1.95 of pi", 0, 1.95 * kPi, {{kPi, 1.95 * kPi}, {0, kPi}}},
      {"end below start", 1.5 * kPi, 0.5 * kPi, {{1.5 * kPi, 2.5 * kPi}}},
      {"equal angles", 1, 1, {}},
      {"not a number", std::nan(""), 1, {}},
  };
  for (const Case& c : cases) {
    const Pieces got = splitImportArc(c.start, c.end);
    ASSERT_EQ(got.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, c.expected[i].first, 1e-9) << c.what;
      EXPECT_NEAR(got[i].second, c.expected[i].second, 1e-9) << c.what;
    }
  }
  // Huge angles end at once, within one turn.
  const Pieces huge = splitImportArc(-1e300, 1e300);
  EXPECT_LE(huge.size(), 2u);
}

TEST(ImportMeshes, QuadsSplitOnTheRightDiagonalAndBadFacesAreLeftOut) {
  ScopedWarnCapture warnings;
  EntityInfo mesh(EntityInfo::kPolyfaceMesh);
  // A quad whose fourth vertex lies inside the triangle of the first three.
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{4, 0, 0}, Vec3{0, 4, 0}, Vec3{1, 1, 0}}) mesh.addPoint(p);
  mesh.addFace({4, 1, 2, 3, 4});
  mesh.addFace({3, 1, 2, 9, 0});  // a vertex the mesh lacks
  mesh.addFace({3, 1, -2, 3, 0}); // the edge from the second vertex hidden
  Owner<GNode> node = makeImportMesh(mesh);
  auto* m = dynamic_cast<GPolyMesh*>(node.get());
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->getTriangles().size(), 3u);
  const auto& t = m->getTriangles();
  EXPECT_EQ((std::vector<int>{t[0].v[0], t[0].v[1], t[0].v[2]}), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ((std::vector<int>{t[1].v[0], t[1].v[1], t[1].v[2]}), (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(t[0].visible[1]) << "the shared diagonal is hidden";
  EXPECT_FALSE(t[2].visible[1]);
  EXPECT_TRUE(t[2].visible[0]);
  EXPECT_NE(joined(warnings).find("vertex the mesh lacks"), std::string::npos);
}

namespace {

EntityInfo lineSub(Vec3 a, Vec3 b) {
  EntityInfo line(EntityInfo::kLine);
  line.addPoint(a);
  line.addPoint(b);
  return line;
}

} // namespace

// The boundary loops of hatches and solids: join marks bridge gaps and close loops, loops
// turn counter-clockwise, tags run across loops, and empty loops end the face or the list.
TEST(ImportFaceLoops, JoinMarksBridgeGapsAndLoopsTurnCounterClockwise) {
  const Vec3 up{0, 0, 1};
  const ElementId category(42);
  EntityInfo hatch(EntityInfo::kHatch);
  hatch.addInt(3); // three loops claimed, the third empty
  // A square given clockwise with two gaps: the bridge and the closing line come from the
  // join marks.
  hatch.addSub(lineSub({0, 0, 0}, {0, 4, 0}));
  hatch.addSub(EntityInfo(EntityInfo::kJoinMark));
  hatch.addSub(lineSub({4, 4, 0}, {4, 0, 0}));
  hatch.addSub(EntityInfo(EntityInfo::kJoinMark));
  hatch.addSub(EntityInfo(EntityInfo::kLoopEnd));
  // A full circle: two halves in order of increasing angle.
  EntityInfo circle(EntityInfo::kArc);
  for (double r : {1.0, 0.0, 2 * kPi, 1.0}) circle.addReal(r);
  for (Vec3 p : {Vec3{2, 2, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}}) circle.addPoint(p);
  hatch.addSub(circle);
  hatch.addSub(EntityInfo(EntityInfo::kLoopEnd));
  hatch.addSub(EntityInfo(EntityInfo::kLoopEnd));

  std::vector<CurveLoop> loops = makeImportFaceLoops(hatch, up, category);
  ASSERT_EQ(loops.size(), 2u) << "the empty third loop ends the list";
  ASSERT_EQ(loops[0].getCurveCount(), 4);
  ASSERT_EQ(loops[1].getCurveCount(), 2);
  std::vector<int32_t> tags;
  for (const CurveLoop& loop : loops) {
    EXPECT_GT(vecDot(loop.areaVector(), up), 0) << "counter-clockwise about the normal";
    EXPECT_TRUE(almostEqual(loop.getStartPoint(), loop.getEndPoint())) << "closed";
    for (int i = 0; i < loop.getCurveCount(); ++i) {
      tags.push_back(loop.getCurve(i)->getTag());
      EXPECT_EQ(loop.getCurve(i)->getCategoryId(), category);
    }
  }
  std::sort(tags.begin(), tags.end());
  EXPECT_EQ(tags, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));

  // A first loop without curves makes no face.
  EntityInfo empty(EntityInfo::kHatch);
  empty.addInt(2);
  empty.addSub(EntityInfo(EntityInfo::kLoopEnd));
  empty.addSub(lineSub({0, 0, 0}, {1, 0, 0}));
  EXPECT_TRUE(makeImportFaceLoops(empty, up, category).empty());
}

// Hatches, solids and thick arcs become faces of the symbol's geometry: a hatch with a
// hole is hatched around it, a solid is one loop of four lines, a thick arc a swept face
// per piece; the drawing nodes carry their line-like flag.
TEST_F(ImportSymbolTest, HatchesSolidsAndThickArcsBecomeFaces) {
  auto loop = [](const std::vector<std::pair<int, int>>& points) {
    std::string text = "92\n2\n72\n0\n73\n1\n93\n" + std::to_string(points.size()) + "\n";
    for (auto [x, y] : points)
      text += "10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) + "\n";
    return text + "97\n0\n";
  };
  // ANSI31-like: one family at 45 degrees, 2 apart.
  const std::string hatch =
      "0\nHATCH\n8\nWalls\n10\n0\n20\n0\n30\n0\n2\nLINES\n70\n0\n71\n0\n91\n2\n" +
      loop({{1, 0}, {11, 0}, {11, 10}, {1, 10}}) + loop({{2, 3}, {2, 5}, {4, 5}, {4, 3}}) +
      "75\n0\n76\n1\n52\n0\n41\n1\n77\n0\n78\n1\n53\n45\n43\n0\n44\n0\n45\n"
      "-1.414213562373095\n46\n1.414213562373095\n79\n0\n98\n0\n";
  const std::string solid = "0\nSOLID\n8\nWalls\n10\n0\n20\n0\n30\n0\n11\n2\n21\n0\n31\n0\n12\n0\n2"
                            "2\n2\n32\n0\n13\n2\n23\n2\n33\n0\n";
  const std::string thickArc =
      "0\nARC\n8\nWalls\n39\n3\n10\n0\n20\n0\n30\n0\n40\n1\n50\n0\n51\n90\n";
  const std::string thickCircle = "0\nCIRCLE\n8\nWalls\n39\n2\n10\n0\n20\n0\n30\n0\n40\n1\n";
  begin();
  MasterImportSymbol* master = importText(dxf(hatch + solid + thickArc + thickCircle + line()));
  end();
  Geometry* geometry = master->getGeometry();
  ASSERT_NE(geometry, nullptr);
  std::vector<LoopFace*> faces;
  std::vector<ExtrudedFace*> swept;
  for (int i = 0; i < geometry->getNodeCount(); ++i) {
    if (auto* f = dynamic_cast<LoopFace*>(geometry->getNode(i))) faces.push_back(f);
    if (auto* f = dynamic_cast<ExtrudedFace*>(geometry->getNode(i))) swept.push_back(f);
  }
  ASSERT_EQ(faces.size(), 2u);
  ASSERT_EQ(swept.size(), 3u) << "a quarter arc is one piece, a circle two";
  LoopFace* hatched = faces[0];
  EXPECT_EQ(hatched->getLoopCount(), 2);
  EXPECT_EQ(hatched->getIndex(), 0);
  EXPECT_EQ(faces[1]->getIndex(), 1);
  // Lines 2 apart across the square: seven, the two that cross the hole cut in two.
  ASSERT_EQ(hatched->getHatchLineCount(), 9);
  for (int i = 0; i < hatched->getHatchLineCount(); ++i) {
    Vec3 a, b;
    hatched->getHatchLine(i, &a, &b);
    const Vec3 mid = vecScale(vecAdd(a, b), 0.5);
    EXPECT_TRUE(mid.x > 1 && mid.x < 11 && mid.y > 0 && mid.y < 10) << "inside the outer loop";
    EXPECT_FALSE(mid.x > 2 && mid.x < 4 && mid.y > 3 && mid.y < 5) << "never inside the hole";
  }
  EXPECT_EQ(faces[1]->getLoopCount(), 1);
  EXPECT_EQ(faces[1]->getLoopCurves(0).size(), 4u);
  EXPECT_EQ(faces[1]->getHatchLineCount(), 0) << "a solid has no pattern";
  EXPECT_NEAR(swept[0]->getExtrusion().z, 3, 1e-12);
  EXPECT_NEAR(swept[1]->getExtrusion().z, 2, 1e-12);

  // The faces show in the first filter; the line among the drawing is line-like.
  GRep* rep = master->getGRep();
  auto* outlines = dynamic_cast<GGroup*>(dynamic_cast<GGroup*>(rep->getNode(0))->getNode(0));
  ASSERT_NE(outlines, nullptr);
  EXPECT_EQ(outlines->getNodeCount(), 8 + 9 + 4 + 3 * 4);
  GGroup* root = drawingRoot(rep);
  auto* walls = dynamic_cast<GGroup*>(dynamic_cast<GGroup*>(root->getNode(1))->getNode(0));
  ASSERT_NE(walls, nullptr);
  EXPECT_EQ(walls->getNode(0)->getNodeFlags() & GNodeFlags::kLineLike, GNodeFlags::kLineLike);
}

TEST_F(ImportSymbolTest, BlocksBecomeSlavesThatPointAtTheFilesMaster) {
  ASSERT_TRUE(m_view.isValid());
  begin();
  // "Outer" inserts "Inner", which the file defines after it; "Inner" is also inserted at
  // the top level.
  MasterImportSymbol* master =
      importText(dxf(line() + insert("Outer") + insert("Inner"),
                     block("Outer", insert("Inner") + line("Walls", "2")) + block("Inner", line())),
                 false);
  EXPECT_FALSE(master->isASlave());
  ASSERT_EQ(master->getSymbolMapElemId().size(), 2);
  const ElementId inner = master->getSymbolIdForBlock(0);
  const ElementId outer = master->getSymbolIdForBlock(1);
  ImportSymbol* innerSymbol = symbol(inner);
  ImportSymbol* outerSymbol = symbol(outer);
  ASSERT_TRUE(innerSymbol && outerSymbol);
  EXPECT_TRUE(innerSymbol->isASlave());
  EXPECT_EQ(innerSymbol->getMasterSymbolId(), master->id());
  EXPECT_EQ(outerSymbol->getMasterSymbolId(), master->id());
  EXPECT_TRUE(master->getParentSet().contains(inner));
  EXPECT_TRUE(master->getParentSet().contains(outer));
  EXPECT_TRUE(outerSymbol->getParentSet().contains(inner));
  EXPECT_EQ(outerSymbol->getEntities().size(), 2);
  EXPECT_EQ(master->getEntities().size(), 3) << "only the top level stays with the master";
  EXPECT_EQ(&innerSymbol->getSymbolMapInt(), &master->getSymbolMapInt())
      << "a slave uses its master's tables";
  EXPECT_FALSE(master->getSymbolIdForBlock(7).isValid());
  end();
}

TEST_F(ImportSymbolTest, RegenerationMakesTheGraphicsOnceByLayerAndDropsTheEntities) {
  begin();
  MasterImportSymbol* master = importText(
      dxf(line() + line("Walls", "0") + text("256") + circle() + insert("B") + insert("B", "5"),
          block("B", text("1"))));
  end();
  EXPECT_TRUE(master->getEntities().isEmpty());
  EXPECT_FALSE(master->getVirginGeom());
  EXPECT_FALSE(master->getVirginData());
  GGroup* root = drawingRoot(master->getGRep());
  ASSERT_NE(root, nullptr);
  auto* texts = dynamic_cast<GGroup*>(root->getNode(0));
  auto* drawing = dynamic_cast<GGroup*>(root->getNode(1));
  ASSERT_TRUE(texts && drawing);
  ASSERT_EQ(texts->getNodeCount(), 1) << "one layer has texts";
  ASSERT_EQ(drawing->getNodeCount(), 2) << "two layers have drawing pieces";
  auto* walls = dynamic_cast<GGroup*>(drawing->getNode(0));
  auto* hidden = dynamic_cast<GGroup*>(drawing->getNode(1));
  // The zero-length line leaves no place; the two inserts follow the line.
  ASSERT_EQ(walls->getNodeCount(), 3);
  EXPECT_NE(dynamic_cast<GLine*>(walls->getNode(0)), nullptr);
  EXPECT_EQ(walls->getNode(0)->getTag(), 1073741823);
  EXPECT_EQ(walls->getNode(2)->getTag(), 1073741825);
  EXPECT_NE(dynamic_cast<GInstance*>(walls->getNode(1)), nullptr);
  EXPECT_EQ(walls->getNode(0)->getNodeFlags() & GNodeFlags::kLineLike, GNodeFlags::kLineLike)
      << "a line is line-like";
  EXPECT_EQ(walls->getNode(1)->getNodeFlags() & GNodeFlags::kLineLike, 0u) << "an instance is not";
  EXPECT_EQ(hidden->getNode(0)->getCategoryId(), dynamic_cast<GStyledGroup*>(hidden)->getStyleId())
      << "every node in its layer's category";
  EXPECT_EQ(hidden->getNodeCount(), 2) << "the circle in two halves";
  EXPECT_EQ(texts->getNode(0)->getTag(), 0) << "layer groups are numbered, texts first";
  EXPECT_EQ(walls->getTag(), 1);

  // The block's text, inserted twice, was prepared once: its colour is red.
  ImportSymbol* b = symbol(master->getSymbolIdForBlock(0));
  ASSERT_NE(b, nullptr);
  GGroup* blockRoot = drawingRoot(b->getGRep());
  ASSERT_NE(blockRoot, nullptr);
  auto* blockText = dynamic_cast<GText*>(
      dynamic_cast<GGroup*>(dynamic_cast<GGroup*>(blockRoot->getNode(0))->getNode(0))->getNode(0));
  ASSERT_NE(blockText, nullptr);
  ColorData colour;
  ASSERT_TRUE(m_doc->getStyleSettings().getColorTable().getColorData(
      ElementId(blockText->m_colorId), &colour));
  EXPECT_EQ(colour.getColor(), makeColorValue(255, 0, 0));
  EXPECT_EQ(colour.getName(), AString("Color 255-0-0"));
  // Its font is the document's font for its name, colour and size.
  FontData font;
  ASSERT_TRUE(m_doc->getStyleSettings().getFontTable().getFontData(blockText->m_fontId, &font));
  EXPECT_EQ(font.m_colorId, blockText->m_colorId);
  EXPECT_DOUBLE_EQ(font.m_size, blockText->m_fontSize);
}

TEST_F(ImportSymbolTest, LinkingMarksEveryFilterOnceAndUnlinkingGivesPlainFiltersBack) {
  begin();
  MasterImportSymbol* master = importText(dxf(line() + insert("B"), block("B", line())));
  end();
  auto kinds = [](ImportSymbol* s) {
    std::string k;
    GRep* rep = s->getGRep();
    for (int i = 0; i < rep->getNodeCount(); ++i)
      k += dynamic_cast<GLinkFilter*>(rep->getNode(i))
               ? "L"
               : (dynamic_cast<GFilter*>(rep->getNode(i)) ? "F" : "?");
    return k;
  };
  ImportSymbol* slave = symbol(master->getSymbolIdForBlock(0));
  ASSERT_NE(slave, nullptr);
  EXPECT_EQ(kinds(master), "FF");
  master->linkSymbol();
  EXPECT_EQ(kinds(master), "LL");
  EXPECT_EQ(kinds(slave), "LL") << "the master links what it depends on";
  GNode* kept = static_cast<GGroup*>(master->getGRep()->getNode(1))->getNode(0);
  master->linkSymbol();
  EXPECT_EQ(static_cast<GGroup*>(master->getGRep()->getNode(1))->getNode(0), kept)
      << "linking twice changes nothing";
  master->unlinkSymbol();
  EXPECT_EQ(kinds(master), "FF");
  EXPECT_EQ(kinds(slave), "FF");
}

TEST_F(ImportSymbolTest, ResettingAMasterWithItsDocumentDeletesItsSlaves) {
  begin();
  MasterImportSymbol* master = importText(dxf(insert("B"), block("B", line())), false);
  master->getLayerCategoryIdsForWrite().append(ElementId(5));
  MasterImportSymbol* other = importText(dxf(line()), false);
  other->getLayerCategoryIdsForWrite().append(ElementId(6));
  const ElementId slave = master->getSymbolIdForBlock(0);
  master->resetMaster(m_doc);
  other->resetMaster(nullptr);
  end();
  EXPECT_EQ(m_doc->getElement(slave), nullptr);
  EXPECT_TRUE(master->getParentSet().isEmpty());
  EXPECT_TRUE(master->getLayerCategoryIds().isEmpty());
  EXPECT_FALSE(master->getMasterSymbolId().isValid());
  EXPECT_EQ(other->getLayerCategoryIds().size(), 1) << "without a document the tables stay";
  EXPECT_TRUE(master->getVirginGeom());
}

TEST(ImportSymbolBlocks, UnbalancedStoredBlocksAreRefusedBeforeAnythingIsSplit) {
  ScopedWarnCapture warnings;
  MasterImportSymbol master;
  master.getEntitiesForWrite().append(EntityInfo(EntityInfo::kBlockEnd));
  Arr<qel::Set<ElementId>> sets;
  sets.append(qel::Set<ElementId>());
  EXPECT_EQ(master.extractSubSymbols(nullptr, &sets), ErrFailure);
  EXPECT_EQ(master.getEntities().size(), 1);
}

} // namespace

namespace {

void* briskoSymbol(const char* name) {
  std::string failure;
  ModuleHandle module = systemModuleLoader().load(executableDirectory() + "/Brisko.so", failure);
  return module ? systemModuleLoader().symbol(module, name) : nullptr;
}

// What the building module was asked for, and the elements it answers with.
struct TextNoteCalls {
  AString fontName;
  double fontSize = 0, widthFactor = 0, height = 0;
  int32_t colour = 0;
  ElementId attribute;
  Vec3 position;
  AString contents;
  Element* type = nullptr;
  Element* note = nullptr;
};
TextNoteCalls s_notes;

using AttributeDouble = Element* (*)(Arr<ElementId>*, ADocument*, bool, const AString&,
                                     const AString&, double, int32_t, int32_t, double);
using NoteDouble = Element* (*)(const ControlledDocAccess&, ElementId, ElementId, const double*,
                                const double*, const double*, const AString&, double, double,
                                int32_t);

} // namespace

// A text entity as a graphics text or a text note: the font comes from the document's font
// table, the size follows the view's scale, the transform hint places it, and a text note
// needs the module's two functions.
TEST_F(ImportSymbolTest, TextEntitiesBecomeTextsOrTextNotes) {
  auto setDoubles = reinterpret_cast<void (*)(AttributeDouble, NoteDouble)>(
      briskoSymbol("zolmoSetTextNoteDoubles"));
  ASSERT_NE(setDoubles, nullptr);
  auto* view = dynamic_cast<DBView*>(m_doc->getElement(m_view));
  ASSERT_NE(view, nullptr);
  const double scale = view->getViewScale();
  EntityInfo text(EntityInfo::kText);
  text.addInt(2); // alignment
  text.addInt(5); // colour id
  const double width = 0.8;
  int32_t words[2];
  std::memcpy(words, &width, sizeof width);
  text.addInt(words[0]);
  text.addInt(words[1]);
  text.addReal(2.5);
  text.addReal(3.0);
  for (Vec3 p : {Vec3{1, 2, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}}) text.addPoint(p);
  text.setText(0, AString("Sans"));
  text.setText(1, AString("Door"));
  const Trf shifted(Vec3{0, 1, 0}, Vec3{-1, 0, 0}, Vec3{0, 0, 1}, Vec3{10, 0, 0});

  struct Case {
    const char* what;
    TrfHint hint;
    Vec3 position, direction;
    bool warned;
  } cases[] = {
      {"as it is", TrfHintNone, {1, 2, 0}, {1, 0, 0}, false},
      {"placed by an instance", TrfHintInstance, {8, 1, 0}, {0, 1, 0}, false},
      {"placed with its symbol", TrfHintSymbol, {8, 1, 0}, {0, 1, 0}, false},
      {"a hint that means nothing", TrfHint(7), {1, 2, 0}, {1, 0, 0}, true},
  };
  begin();
  for (const Case& c : cases) {
    ScopedWarnCapture warnings;
    GText* made = nullptr;
    createTextFromEntityInfo(text, m_doc, view, nullptr, AString("T"), shifted, c.hint, &made,
                             nullptr);
    Owner<GNode> owned(made);
    ASSERT_NE(made, nullptr) << c.what;
    EXPECT_TRUE(almostEqual(made->m_position, c.position)) << c.what;
    EXPECT_TRUE(almostEqual(made->m_direction, c.direction)) << c.what;
    EXPECT_DOUBLE_EQ(made->m_fontSize, 2.5 * scale) << c.what;
    EXPECT_DOUBLE_EQ(made->m_height, 3.0) << c.what << ": the height is not scaled";
    EXPECT_EQ(made->m_alignment, 2) << c.what;
    EXPECT_EQ(made->m_fontId, m_doc->getStyleSettings().getFontTable().getFontIdForFontData(
                                  AString("sans"), 5, 2.5 * scale));
    EXPECT_EQ(joined(warnings).find("bad value of Transform Hint") != std::string::npos, c.warned)
        << c.what;
  }

  // Without a module that makes them there is no note, and the caller is told.
  {
    ScopedWarnCapture warnings;
    Element* note = reinterpret_cast<Element*>(1);
    createTextFromEntityInfo(text, m_doc, view, nullptr, AString("T"), Trf(), TrfHintNone, nullptr,
                             &note);
    EXPECT_EQ(note, nullptr);
    EXPECT_NE(joined(warnings).find("not made a note"), std::string::npos);
  }
  // With one, the type is asked for the font and the note placed in the view.
  s_notes = TextNoteCalls{};
  s_notes.type = view; // any element with an id stands for the type
  s_notes.note = view;
  setDoubles(
      [](Arr<ElementId>*, ADocument*, bool, const AString&, const AString& font, double size,
         int32_t colour, int32_t, double widthFactor) -> Element* {
        s_notes.fontName = font;
        s_notes.fontSize = size;
        s_notes.colour = colour;
        s_notes.widthFactor = widthFactor;
        return s_notes.type;
      },
      [](const ControlledDocAccess&, ElementId, ElementId attribute, const double* at,
         const double*, const double*, const AString& contents, double, double height,
         int32_t) -> Element* {
        s_notes.attribute = attribute;
        s_notes.position = Vec3{at[0], at[1], at[2]};
        s_notes.contents = contents;
        s_notes.height = height;
        return s_notes.note;
      });
  Element* note = nullptr;
  createTextFromEntityInfo(text, m_doc, view, nullptr, AString("T"), shifted, TrfHintInstance,
                           nullptr, &note);
  setDoubles(nullptr, nullptr);
  end();
  EXPECT_EQ(note, view);
  EXPECT_EQ(s_notes.fontName, AString("Sans"));
  EXPECT_DOUBLE_EQ(s_notes.fontSize, 2.5 * scale);
  EXPECT_EQ(s_notes.colour, 5);
  EXPECT_DOUBLE_EQ(s_notes.widthFactor, width);
  EXPECT_EQ(s_notes.attribute, view->id());
  EXPECT_TRUE(almostEqual(s_notes.position, Vec3{8, 1, 0}));
  EXPECT_EQ(s_notes.contents, AString("Door"));
  EXPECT_DOUBLE_EQ(s_notes.height, 3.0);
}

namespace {

// A view of any type, for the rules of which imports a view hides.
class TypedView : public DBView {
  DECLARE_SERIAL(TypedView)
public:
  TypedView() = default;
  TypedView(ADocument* doc, int32_t type) : DBView(doc, ElementId(), ElementId()), m_type(type) {}
  ViewType getViewType() const override { return static_cast<ViewType>(m_type); }
  int32_t m_type = 1;
};
IMPLEMENT_SERIAL(TypedView, DBView)
ADDTable TypedView::describe() { return ADDTable(1).field<&TypedView::m_type>("m_type"); }

} // namespace

// A view hides the imports that do not belong in it: in a 3D view those of drafting
// views, in views without scale, drafting views and family type views all of them, in
// other views those not imported into a 3D view nor into the given view. Slaves and
// imports whose view is gone are passed over.
TEST_F(ImportSymbolTest, NewViewsHideTheImportsThatDoNotBelongInThem) {
  begin();
  const int32_t kinds[] = {1, 4, 6}; // the views imports were made in: plan, 3D, drafting
  std::vector<ElementId> importViews, categories;
  for (int32_t kind : kinds) {
    importViews.push_back((new TypedView(m_doc, kind))->id());
    auto* master = new MasterImportSymbol(ControlledDocAccess(m_doc), AString("plan.dxf"));
    m_doc->addSymbol(master);
    master->setDBViewId(importViews.back());
    categories.push_back(ElementId(-3000000 - kind));
    master->setCategoryId(categories.back());
  }
  // A slave and a master whose view is not a view are never hidden.
  auto* slave = new SlaveImportSymbol(ControlledDocAccess(m_doc), AString("block"));
  m_doc->addSymbol(slave);
  slave->setDBViewId(importViews[0]);
  slave->setCategoryId(ElementId(-3999999));
  auto* orphan = new MasterImportSymbol(ControlledDocAccess(m_doc), AString("gone.dxf"));
  m_doc->addSymbol(orphan);
  orphan->setDBViewId(orphan->id());
  orphan->setCategoryId(ElementId(-3999998));

  struct Case {
    int32_t type;
    int asking;               // which import's view asks, -1 none
    std::vector<bool> hidden; // per import: plan, 3D, drafting
  } cases[] = {
      {4, -1, {false, false, true}}, {5, -1, {true, true, true}},  {6, -1, {true, true, true}},
      {7, -1, {true, true, true}},   {1, -1, {true, false, true}}, {1, 0, {false, false, true}},
      {2, 2, {true, false, false}},
  };
  for (const Case& c : cases) {
    auto* view = new TypedView(m_doc, c.type);
    const size_t before = view->getExclusionMgr()->getSet().size();
    view->addImportElementsToExclusionSet(m_doc,
                                          c.asking < 0 ? ElementId() : importViews[c.asking]);
    const qel::Set<ElementId>& set = view->getExclusionMgr()->getSet();
    for (size_t i = 0; i < categories.size(); ++i)
      EXPECT_EQ(set.contains(categories[i]), c.hidden[i])
          << "view type " << c.type << ", import " << i;
    EXPECT_FALSE(set.contains(ElementId(-3999999))) << "a slave is not an import of its own";
    EXPECT_FALSE(set.contains(ElementId(-3999998)))
        << "an import whose view is gone is passed over";
    size_t hiddenCount = 0;
    for (bool h : c.hidden) hiddenCount += h;
    EXPECT_EQ(set.size(), before + hiddenCount) << "the default set stays";
  }
  end();
}

namespace {

// The layout an older program stored: parents as a list and object styles where the
// categories are now, in a symbol whose view was its owner view.
class OldImportSymbol : public Symbol {
  DECLARE_SERIAL(OldImportSymbol)
public:
  Arr<ElementId> m_parentIds;
  Arr<ObjectStyleId> m_layerObjectStyles;
  ObjectStyleId m_objectStyleId;
};
IMPLEMENT_SERIAL(OldImportSymbol, Symbol)
ADDTable OldImportSymbol::describe() {
  return ADDTable(2)
      .field<&OldImportSymbol::m_parentIds>("m_parentIds")
      .field<&OldImportSymbol::m_layerObjectStyles>("m_layerObjectStyles")
      .field<&OldImportSymbol::m_objectStyleId>("m_objectStyleId");
}
class OldMasterSymbol : public OldImportSymbol {
  DECLARE_SERIAL(OldMasterSymbol)
};
IMPLEMENT_SERIAL(OldMasterSymbol, OldImportSymbol)
ADDTable OldMasterSymbol::describe() { return ADDTable(0); }
class OldSlaveSymbol : public OldImportSymbol {
  DECLARE_SERIAL(OldSlaveSymbol)
};
IMPLEMENT_SERIAL(OldSlaveSymbol, OldImportSymbol)
ADDTable OldSlaveSymbol::describe() { return ADDTable(0); }

} // namespace

// Symbols of the older layout read into today's fields: the parents into the set, the
// layers' object styles into categories (the master's table only), the symbol's own style
// into its category, and the owner view into the import's view.
TEST(ImportSymbolStored, TheOlderLayoutIsReadIntoTodaysFields) {
  auto fill = [](OldImportSymbol& old) {
    old.m_parentIds = {ElementId(11), ElementId(12)};
    old.m_layerObjectStyles = {ObjectStyleId(-5), ObjectStyleId(40)};
    old.m_objectStyleId = ObjectStyleId(-7);
    old.setSpecificDBViewId(ElementId(9));
  };
  OldMasterSymbol master;
  fill(master);
  std::string bytes = renameInStream(AArchive::store(master), "OldImportSymbol", "ImportSymbol");
  bytes = renameInStream(bytes, "OldMasterSymbol", "MasterImportSymbol");
  Owner<MasterImportSymbol> back = AArchive::loadAs<MasterImportSymbol>(bytes);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->getParentSet().contains(ElementId(11)));
  EXPECT_TRUE(back->getParentSet().contains(ElementId(12)));
  ASSERT_EQ(back->getLayerCategoryIds().size(), 2);
  EXPECT_EQ(back->getLayerCategoryIds()[0], categoryIdFromObjectStyleId(ObjectStyleId(-5)));
  EXPECT_EQ(back->getLayerCategoryIds()[1], ElementId(40));
  EXPECT_EQ(back->getCategoryId(), categoryIdFromObjectStyleId(ObjectStyleId(-7)));
  EXPECT_EQ(back->getDBViewId(), ElementId(9));
  EXPECT_FALSE(back->getSpecificDBViewId().isValid());

  OldSlaveSymbol slave;
  fill(slave);
  bytes = renameInStream(AArchive::store(slave), "OldImportSymbol", "ImportSymbol");
  bytes = renameInStream(bytes, "OldSlaveSymbol", "SlaveImportSymbol");
  Owner<SlaveImportSymbol> block = AArchive::loadAs<SlaveImportSymbol>(bytes);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->getParentSet().size(), 2);
  EXPECT_EQ(block->getCategoryId(), categoryIdFromObjectStyleId(ObjectStyleId(-7)));
  EXPECT_TRUE(block->getLayerCategoryIds().isEmpty()) << "a block keeps no layer table of its own";
}
