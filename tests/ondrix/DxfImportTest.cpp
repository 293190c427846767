// The import's entity list: blocks first as begin, entities and end; bulged polylines as
// arcs; layers an entity names without a table entry; colours; refused files; the stored
// form of an entity, which refuses what the import could not have made.

#include "ondrix/DxfImport.h"
#include "ondrix/DxfTestFiles.h"
#include "ondrix/EntityInfo.h"
#include "tarnel/AArchive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using dxftest::dxfText;

namespace {

// What one run of the import leaves behind; importStartLoad's result replaces the -99.
struct Imported {
  int result = -99;
  ImportReturnData data;
  Arr<EntityInfo> entities;
};

// Runs the three import calls in their order: start, main, end. importMain is called even when the
// start refused the file, so a test can check that a refusal hands over no entities.
Imported importText(const std::string& text, InterfaceFileType type = IFT_DxfR14) {
  // The process id in the name keeps test programs running side by side from overwriting each
  // other's file.
  const std::string path =
      (std::filesystem::temp_directory_path() / ("imp-" + std::to_string(getpid()) + ".dxf"))
          .string();
  // The stream is a temporary that closes at the end of this statement, so the whole text is on
  // disk before the import opens it.
  std::ofstream(path) << text;
  Imported out;
  out.result = importStartLoad(AString(path), AString("imp.dxf"), type, Trf(), true, UT_Metric);
  importMain(&out.data, &out.entities, true);
  importEndLoad();
  std::filesystem::remove(path);
  return out;
}

std::vector<int> kinds(const Arr<EntityInfo>& entities) {
  std::vector<int> k;
  for (const EntityInfo& e : entities) k.push_back(e.getKind());
  return k;
}

TEST(DxfImport, BlocksComeFirstBracketedAndInsertsNameThemByNumber) {
  const std::string blocks = "0\nBLOCK\n8\n0\n2\nOuter\n70\n0\n10\n0\n20\n0\n30\n0\n3\nOuter\n"
                             "0\nINSERT\n8\n0\n2\nInner\n10\n1\n20\n0\n30\n0\n0\nENDBLK\n8\n0\n"
                             "0\nBLOCK\n8\n0\n2\nInner\n70\n0\n10\n5\n20\n0\n30\n0\n3\nInner\n"
                             "0\nPOINT\n8\nDots\n10\n5\n20\n0\n30\n0\n0\nENDBLK\n8\n0\n";
  // The model space holds a single insert of "Outer", so the expected list is two bracketed blocks
  // and that one insert at the end.
  const Imported r =
      importText(dxfText("0\nINSERT\n8\n0\n2\nOuter\n10\n0\n20\n0\n30\n0\n", blocks));
  ASSERT_EQ(r.result, 0) << importLastMessage();
  // Read as 8 begin, 6 point, 9 end for "Inner", then 8 begin, 4 insert, 9 end for "Outer", then 4
  // for the insert in the model space.
  EXPECT_EQ(kinds(r.entities), (std::vector<int>{8, 6, 9, 8, 4, 9, 4}));
  // "Inner" is defined later but comes first, as block 0; "Outer" inserts it by number.
  EXPECT_EQ(r.entities[0].getInt(0), 0);
  // Entity 4 is the insert inside "Outer" and names block 0; entity 6 is the one in the model
  // space and names block 1.
  EXPECT_EQ(r.entities[4].getInt(0), 0);
  EXPECT_EQ(r.entities[6].getInt(0), 1);
  // A block's entities are relative to its base point.
  EXPECT_NEAR(r.entities[1].getPoint(0).x, 0.0, 1e-12);
  // "Dots" has no table entry: it is added, on.
  bool dots = false;
  // The layers and their visibility are parallel arrays, matched by index.
  for (size_t i = 0; i < r.data.layers.size(); ++i)
    if (r.data.layers[i].name == AString("Dots")) dots = r.data.layerVisible[i] != 0;
  EXPECT_TRUE(dots);
}

TEST(DxfImport, ABulgedSegmentBecomesAnArcThroughItsEnds) {
  // A half circle from (0,0) to (2,0) bulging by 1 (counter-clockwise), then a line back.
  const Imported r = importText(dxfText("0\nPOLYLINE\n8\n0\n66\n1\n70\n0\n"
                                        "0\nVERTEX\n8\n0\n10\n0\n20\n0\n30\n0\n42\n1\n"
                                        "0\nVERTEX\n8\n0\n10\n2\n20\n0\n30\n0\n"
                                        "0\nVERTEX\n8\n0\n10\n2\n20\n1\n30\n0\n0\nSEQEND\n"));
  // Bulge 1 is the tangent of a quarter of the arc's angle, so the arc spans 180 degrees: the
  // chord of length 2 is its diameter, the radius 1 and the centre (1,0). The segment from (2,0)
  // to (2,1) has no bulge and stays a line, and the open polyline adds no closing segment.
  ASSERT_EQ(r.result, 0) << importLastMessage();
  ASSERT_EQ(kinds(r.entities), (std::vector<int>{EntityInfo::kArc, EntityInfo::kLine}));
  const EntityInfo& arc = r.entities[0];
  EXPECT_NEAR(arc.getReal(0), 1.0, 1e-9);
  EXPECT_NEAR(arc.getPoint(0).x, 1.0, 1e-9);
  EXPECT_NEAR(arc.getPoint(0).y, 0.0, 1e-9);
  // The sweep is compared, not the two angles, because an end at 0 and one at a full turn are the
  // same point. With start pi and end 0, adding 4 pi gives 3 pi, which leaves pi after whole turns
  // are taken off.
  EXPECT_NEAR(std::fmod(arc.getReal(2) - arc.getReal(1) + 4 * M_PI, 2 * M_PI), M_PI, 1e-9);
}

TEST(DxfImport, DrawingFilesAndMalformedFilesAreRefusedWithAMessage) {
  // The refusal comes from the file type passed in. The message belongs to the latest import, so
  // it is read before the next one runs.
  EXPECT_EQ(importText(dxfText(""), IFT_Dwg2000).result, kImportFailed);
  EXPECT_NE(importLastMessage().find("DWG"), std::string::npos);
  const Imported bad =
      importText(dxfText("0\nLINE\n8\n0\n10\nnan\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n"));
  EXPECT_EQ(bad.result, kImportFailed);
  EXPECT_FALSE(importLastMessage().empty());
  EXPECT_TRUE(bad.entities.isEmpty()) << "nothing is handed over from a refused file";
  // The seam gives the results of the data file and of the beta variant.
  setImportStartLoadResultForTest(kImportDataFileMissing);
  EXPECT_EQ(importText(dxfText("")).result, kImportDataFileMissing);
  setImportStartLoadResultForTest(kImportR14Beta);
  const Imported beta = importText(dxfText("0\nPOINT\n8\n0\n10\n1\n20\n2\n30\n0\n"));
  // The forced result outlasts a single import, as the two calls above show by replacing it, so it
  // is set back to 0 before other tests import anything.
  setImportStartLoadResultForTest(0);
  EXPECT_EQ(beta.result, kImportR14Beta);
  EXPECT_EQ(beta.entities.size(), 1) << "the beta variant is read";
}

// The library hands dashes over before their line type; each line type keeps its own.
TEST(DxfImport, LineTypesKeepTheirDashesAsDashesAndGaps) {
  const std::string tables =
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n70\n2\n"
      "0\nLTYPE\n2\nDASHED\n70\n0\n3\nDashed\n72\n65\n73\n2\n40\n3.0\n49\n2.0\n49\n-1.0\n"
      "0\nLTYPE\n2\nCONTINUOUS\n70\n0\n3\nSolid\n72\n65\n73\n0\n40\n0.0\n"
      "0\nENDTAB\n0\nENDSEC\n";
  // The text is put together by hand because the line type table has to stand before the entities
  // section, which stays empty here.
  const Imported r = importText(tables + "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
  ASSERT_EQ(r.result, 0) << importLastMessage();
  ASSERT_EQ(r.data.lineTypes.size(), 2u);
  ASSERT_EQ(r.data.lineTypes[0].segments.size(), 2u);
  // The sign of a dash value becomes the kind and its size the length: 2.0 gives kind 0 with
  // length 2, and -1.0 gives kind 1 with length 1.
  EXPECT_EQ(r.data.lineTypes[0].segments[0].kind, 0);
  EXPECT_DOUBLE_EQ(r.data.lineTypes[0].segments[0].length, 2.0);
  EXPECT_EQ(r.data.lineTypes[0].segments[1].kind, 1);
  EXPECT_DOUBLE_EQ(r.data.lineTypes[0].segments[1].length, 1.0);
  EXPECT_TRUE(r.data.lineTypes[1].segments.empty());
}

TEST(DxfImport, TextsAndInsertsKeepTheirRotation) {
  const Imported r = importText(dxfText("0\nTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n1\nx\n50\n90\n"
                                        "0\nINSERT\n8\n0\n2\nB\n10\n0\n20\n0\n30\n0\n50\n90\n",
                                        "0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n30\n0\n3\nB\n"
                                        "0\nPOINT\n8\n0\n10\n1\n20\n0\n30\n0\n0\nENDBLK\n8\n0\n"));
  ASSERT_EQ(r.result, 0) << importLastMessage();
  // Block "B" takes the first three places with its begin, point and end, so the text is entity 3
  // and the insert entity 4.
  ASSERT_EQ(r.entities.size(), 5);
  const EntityInfo& text = r.entities[3];
  ASSERT_EQ(text.getKind(), EntityInfo::kText);
  EXPECT_NEAR(text.getPoint(1).y, 1.0, 1e-9) << "a text at 90 degrees runs along y";
  const EntityInfo& insert = r.entities[4];
  ASSERT_EQ(insert.getKind(), EntityInfo::kBlockInsert);
  // The insert's angle is checked through its transform: a quarter turn takes (1,0,0) to (0,1,0).
  EXPECT_NEAR(insert.getTrf().transformVector(Vec3{1, 0, 0}).y, 1.0, 1e-9);
}

TEST(DxfImport, ColourIndicesMapToRedGreenBlue) {
  struct Case {
    int index;
    unsigned long rgb;
  } cases[] = {{1, 0x0000ff}, {2, 0x00ffff},  {3, 0x00ff00},  {5, 0xff0000},
               {7, 0xffffff}, {10, 0x0000ff}, {-4, 0xffffff}, {999, 0xffffff}};
  for (const Case& c : cases) EXPECT_EQ(importConvertACADColorToRGB(c.index), c.rgb) << c.index;
}

TEST(EntityInfoStored, AnEntityReadsBackEqualAndImpossibleOnesAreRefused) {
  EntityInfo mesh(EntityInfo::kPolyfaceMesh, 2);
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}}) mesh.addPoint(p);
  // Faces name vertices from 1. The negative index is accepted and has to survive the round trip
  // with its sign.
  mesh.addFace({3, 1, -2, 3, 0});
  mesh.setText(1, AString("x"));
  EntityInfo hatch(EntityInfo::kHatch);
  hatch.addSub(EntityInfo(EntityInfo::kLoopEnd));
  for (const EntityInfo& e : {mesh, hatch}) {
    const std::string bytes = AArchive::storeValue(&e, EntityInfo::classInfo());
    EntityInfo back;
    AArchive::loadValue(bytes, &back, EntityInfo::classInfo());
    EXPECT_EQ(back, e);
  }
  EntityInfo outside(EntityInfo::kPolyfaceMesh);
  outside.addPoint(Vec3{});
  // The face names vertices 2 and 3 while the mesh has a single point.
  outside.addFace({3, 1, 2, 3, 0});
  EntityInfo nested(EntityInfo::kHatch);
  EntityInfo badPiece(EntityInfo::kLine);
  badPiece.addPoint(Vec3{std::nan(""), 0, 0});
  // The bad coordinate sits in a piece of the hatch, so the check on reading has to go down into
  // the pieces.
  nested.addSub(badPiece);
  EntityInfo notFinite(EntityInfo::kArc);
  notFinite.addReal(std::nan(""));
  for (const EntityInfo& e : {outside, nested, notFinite}) {
    // Storing stands outside the expected throw: an impossible entity can be written, and it is
    // the reading that refuses it.
    const std::string bytes = AArchive::storeValue(&e, EntityInfo::classInfo());
    EntityInfo back;
    EXPECT_THROW(AArchive::loadValue(bytes, &back, EntityInfo::classInfo()), Archive::Exception);
  }
  // A truncated stream is refused too.
  const std::string bytes = AArchive::storeValue(&mesh, EntityInfo::classInfo());
  // Cuts after the first byte, in the middle and just before the last byte.
  for (size_t cut : {size_t(1), bytes.size() / 2, bytes.size() - 1}) {
    EntityInfo back;
    EXPECT_THROW(AArchive::loadValue(bytes.substr(0, cut), &back, EntityInfo::classInfo()),
                 Archive::Exception);
  }
}

} // namespace

namespace {

// A note becomes a text of its plain content at its point, with its height and rotation;
// names outside ASCII reach the layer table as they were written.
TEST(DxfImport, NotesBecomeTextsAndNamesKeepTheirCharacters) {
  // The code page in the header decides how the bytes above 127 below are read: 0xe4 is ä and 0xfc
  // is ü.
  const std::string header =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_1252\n0\nENDSEC\n";
  // The literal is split after \xfc because a hex escape takes in every hex digit that follows,
  // and the "c" of "che" is one.
  const std::string body =
      "0\nSECTION\n2\nENTITIES\n0\nMTEXT\n8\nW\xe4nde\n10\n3\n20\n4\n30\n0\n40\n2\n50\n90\n"
      "1\n\\LK\xfc"
      "che\\l\\P\\U+03A9\n0\nENDSEC\n0\nEOF\n";
  const Imported r = importText(header + body);
  ASSERT_EQ(r.result, 0) << importLastMessage();
  ASSERT_EQ(r.entities.size(), 1);
  const EntityInfo& text = r.entities[0];
  EXPECT_EQ(text.getKind(), EntityInfo::kText);
  // The underline codes vanish, the paragraph code becomes a line break and the escape becomes the
  // Greek letter.
  EXPECT_EQ(text.getText(1), AString(std::string("Küche\nΩ")));
  EXPECT_NEAR(text.getPoint(0).x, 3, 1e-12);
  EXPECT_NEAR(text.getPoint(0).y, 4, 1e-12);
  EXPECT_EQ(text.getReal(1), 2);
  EXPECT_NEAR(text.getPoint(1).y, 1, 1e-12) << "rotated a quarter turn";
  // The file has no layer table, so this one layer comes from the note's own layer name.
  ASSERT_EQ(r.data.layers.size(), 1u);
  EXPECT_EQ(r.data.layers[0].name, AString(std::string("Wände")));
}

} // namespace
