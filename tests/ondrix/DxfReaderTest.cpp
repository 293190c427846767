/*
 * Checks the drawing reader by giving it small drawings, built from group code and value lines or
 * written by the ezdxf library, and comparing the entities, blocks, layers, warnings and messages
 * that come back. Text made by the helpers goes through readDxfMemory, while the ezdxf drawings go
 * through a temporary file and readDxfFile. Refused input has to come back with ok false and a
 * message. Tests that need ezdxf are skipped when it is absent.
 */
#include "ondrix/DxfReader.h"
#include "ondrix/DxfTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <unistd.h>

using namespace ondrix;
using dxftest::dxfText;

namespace {

// Passes the size along with the data, so text with zero bytes in it reaches the reader whole.
DxfReadResult read(const std::string& text) { return readDxfMemory(text.data(), text.size()); }

// Wraps the body in a block whose base point is the origin; the body must be made of complete
// entities.
std::string block(const std::string& name, const std::string& body) {
  return "0\nBLOCK\n8\n0\n2\n" + name + "\n70\n0\n10\n0\n20\n0\n30\n0\n3\n" + name + "\n" + body +
         "0\nENDBLK\n8\n0\n";
}
// Places the named block at (1,2,0). Nothing here checks that the block exists, which the tests of
// unknown blocks and cycles use.
std::string insert(const std::string& name) {
  return "0\nINSERT\n8\n0\n2\n" + name + "\n10\n1\n20\n2\n30\n0\n";
}
// A line from (0,0) to (1,1), the plain filler wherever a test just needs a readable entity.
std::string line(const std::string& layer = "0") {
  return "0\nLINE\n8\n" + layer + "\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n";
}
// An arc of radius 2 about the origin. The angles are text in degrees, so a test can also pass
// "nan" or "90deg".
std::string arc(const std::string& start, const std::string& end) {
  return "0\nARC\n8\n0\n10\n0\n20\n0\n30\n0\n40\n2\n50\n" + start + "\n51\n" + end + "\n";
}

// The names in the order the reader lists the blocks, which several tests compare.
std::vector<std::string> blockNames(const DxfDrawing& d) {
  std::vector<std::string> names;
  for (const auto& b : d.blocks) names.push_back(b.name);
  return names;
}

} // namespace

TEST(DxfReader, ReadsEntitiesWithTheirAttributes) {
  const auto r =
      read(dxfText(line("Walls") + arc("90", "450") +
                   "0\nTEXT\n8\n0\n62\n3\n10\n1\n20\n1\n30\n0\n40\n2.5\n1\nHello\n50\n0\n"));
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_EQ(r.drawing.entities.size(), 3u);
  EXPECT_EQ(r.drawing.version, "AC1009");
  EXPECT_EQ(r.drawing.entities[0].layer, "Walls");
  EXPECT_EQ(r.drawing.entities[0].points.size(), 2u);
  const auto& a = r.drawing.entities[1];
  EXPECT_EQ(a.kind, EntityKind::Arc);
  EXPECT_DOUBLE_EQ(a.radius, 2);
  // The file gives degrees and the reader radians. 450 degrees loses one whole turn, so the end
  // equals the start.
  EXPECT_NEAR(a.startAngle, M_PI / 2, 1e-12);
  EXPECT_NEAR(a.endAngle, M_PI / 2, 1e-12); // 450° is a quarter turn
  EXPECT_EQ(r.drawing.entities[2].text, "Hello");
  EXPECT_EQ(r.drawing.entities[2].color, 3);
}

TEST(DxfReader, AnglesAreBroughtWithinOneTurn) {
  // The result lies from 0 up to but not including a full turn: -pi/2 becomes 1.5 pi, and 2 pi
  // itself becomes 0. For 1e300 the expected value is the remainder that fmod gives, since adding
  // or taking off single turns would never get there.
  struct Case {
    double in, out;
  } cases[] = {{0, 0},
               {-M_PI / 2, 1.5 * M_PI},
               {2 * M_PI, 0},
               {1e300, std::fmod(1e300, 2 * M_PI)},
               {-4 * M_PI, 0}};
  for (auto c : cases) {
    double a = c.in;
    // The angle is changed in place, so the checks below look at a and not at c.in.
    ASSERT_TRUE(normaliseAngle(a));
    EXPECT_GE(a, 0);
    EXPECT_LT(a, 2 * M_PI);
    EXPECT_NEAR(a, c.out, 1e-9) << c.in;
  }
  double bad = NAN;
  // A value that is not a number has no place within a turn, which the function reports by
  // returning false.
  EXPECT_FALSE(normaliseAngle(bad));
  // A huge angle in a file reads as one within a turn.
  const auto r = read(dxfText(arc("1e300", "-1e300")));
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_LT(r.drawing.entities[0].startAngle, 2 * M_PI);
  EXPECT_GE(r.drawing.entities[0].endAngle, 0);
}

TEST(DxfReader, BlocksComeInDependencyOrder) {
  // "Outer" inserts "Inner", defined after it; "Top" inserts both; all is legal.
  const auto r =
      read(dxfText(insert("Top") + insert("Inner"),
                   block("Top", insert("Outer") + insert("Inner")) +
                       block("Outer", insert("Inner") + line()) + block("Inner", line())));
  ASSERT_TRUE(r.ok) << r.message;
  // A block is listed after the blocks it inserts. "Top" needs "Outer" and "Inner", and "Outer"
  // needs "Inner", so the order of definition is turned round; "Inner" is listed once although two
  // blocks insert it.
  EXPECT_EQ(blockNames(r.drawing), (std::vector<std::string>{"Inner", "Outer", "Top"}));
  EXPECT_EQ(r.drawing.entities.size(), 2u);
  EXPECT_TRUE(r.warnings.empty());
}

TEST(DxfReader, MalformedBlocksAreRefused) {
  // Each case pairs block definitions with a part of the message they must lead to. The cycle runs
  // through three blocks, A to B to C and back to A, so looking for a block that directly inserts
  // itself would miss it.
  struct Case {
    const char* what;
    std::string blocks;
    const char* message;
  } cases[] = {
      {"end without a block", "0\nENDBLK\n8\n0\n" + block("A", line()),
       "a block end without a block"},
      {"a cycle", block("A", insert("B")) + block("B", insert("C")) + block("C", insert("A")),
       "inserts itself"},
      {"inserting itself", block("A", insert("A")), "inserts itself"},
      {"defined twice", block("A", line()) + block("A", line()), "defined twice"},
      {"a block inside a block",
       "0\nBLOCK\n8\n0\n2\nA\n70\n0\n10\n0\n20\n0\n30\n0\n" + block("B", line()), "begins inside"},
  };
  for (const auto& c : cases) {
    // The entities section holds a good line in each case, so the refusal comes from the blocks
    // alone.
    const auto r = read(dxfText(line(), c.blocks));
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_NE(r.message.find(c.message), std::string::npos) << c.what << ": " << r.message;
    // The good line must not be handed over either: a refused drawing comes back with no blocks
    // and no entities.
    EXPECT_TRUE(r.drawing.blocks.empty() && r.drawing.entities.empty()) << c.what;
  }
}

TEST(DxfReader, InsertsOfUnknownBlocksAreDroppedWithAWarning) {
  const auto r = read(dxfText(insert("Missing") + line(), block("A", insert("Gone") + line())));
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_EQ(r.warnings.size(), 2u);
  // The warnings for what blocks hold come before those for the model space, so "Gone" is first.
  EXPECT_NE(r.warnings[0].find("Gone"), std::string::npos);
  EXPECT_NE(r.warnings[1].find("Missing"), std::string::npos);
  ASSERT_EQ(r.drawing.entities.size(), 1u);
  EXPECT_EQ(r.drawing.entities[0].kind, EntityKind::Line);
  // Block "A" loses its bad insert but keeps its line, and it stays in the list although nothing
  // inserts it.
  ASSERT_EQ(r.drawing.blocks.size(), 1u);
  EXPECT_EQ(r.drawing.blocks[0].entities.size(), 1u);
}

TEST(DxfReader, NonFiniteValuesAndBadFilesAreRefused) {
  // The radius 1e999 is beyond the range of a double and would read as infinity. The binary case
  // gives its length of 9, six letters and three zero bytes, because a string made from the bare
  // literal would end at the first zero.
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"NaN coordinate", dxfText("0\nLINE\n8\n0\n10\nnan\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n")},
      {"infinite radius", dxfText("0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1e999\n")},
      {"NaN angle", dxfText(arc("nan", "90"))},
      {"negative radius", dxfText("0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n0\n40\n-1\n")},
      {"a layer without a name",
       "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\n\n70\n0\n62\n7\n6\n"
       "CONTINUOUS\n0\nENDTAB\n0\nENDSEC\n0\nEOF\n"},
      {"truncated", dxfText(line()).substr(0, 60)},
      {"a binary drawing", std::string("AC1015\0\0\0", 9)},
      {"no block end",
       dxfText(line(), "0\nBLOCK\n8\n0\n2\nA\n70\n0\n10\n0\n20\n0\n30\n0\n" + line())},
  };
  for (const auto& c : cases) {
    const auto r = read(c.text);
    EXPECT_FALSE(r.ok) << c.what;
    // The wording is left open here; a refusal only has to say something.
    EXPECT_FALSE(r.message.empty()) << c.what;
  }
  // A file that cannot be opened is reported in the same way, through ok, and not by a crash.
  EXPECT_FALSE(readDxfFile("/nonexistent/drawing.dxf").ok);
}

TEST(DxfReader, PolyfaceFacesOutsideTheVerticesAreSkipped) {
  // Flags 192 mark a vertex that carries a position; the face below has flags 128 and carries
  // vertex numbers in its place.
  auto vertex = [](const char* x, const char* y) {
    return std::string("0\nVERTEX\n8\n0\n10\n") + x + "\n20\n" + y + "\n30\n0\n70\n192\n";
  };
  // Takes vertex numbers counted from 1, with 0 for an unused fourth corner.
  auto face = [](int a, int b, int c, int d) {
    return "0\nVERTEX\n8\n0\n10\n0\n20\n0\n30\n0\n70\n128\n71\n" + std::to_string(a) + "\n72\n" +
           std::to_string(b) + "\n73\n" + std::to_string(c) + "\n74\n" + std::to_string(d) + "\n";
  };
  // Four corners of a unit square and three faces. The last face names vertex 9 of a mesh that has
  // four.
  const std::string mesh =
      "0\nPOLYLINE\n8\nMesh\n66\n1\n10\n0\n20\n0\n30\n0\n70\n64\n71\n4\n72\n3\n" +
      vertex("0", "0") + vertex("1", "0") + vertex("1", "1") + vertex("0", "1") + face(1, 2, 3, 0) +
      face(1, -3, 4, 0) + face(1, 2, 9, 0) + "0\nSEQEND\n8\nMesh\n";
  const auto r = read(dxfText(mesh));
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_EQ(r.drawing.entities.size(), 1u);
  const auto& e = r.drawing.entities[0];
  EXPECT_EQ(e.kind, EntityKind::Polyface);
  EXPECT_EQ(e.points.size(), 4u);
  ASSERT_EQ(e.faces.size(), 2u);
  // The reader's indices count from 0 and mark a missing corner with -1, so 1, 2, 3, 0 becomes 0,
  // 1, 2, -1.
  EXPECT_EQ(e.faces[0], (std::array<int, 4>{0, 1, 2, -1}));
  // The minus sign of a corner is dropped before the conversion: 1, -3, 4, 0 becomes 0, 2, 3, -1.
  EXPECT_EQ(e.faces[1], (std::array<int, 4>{0, 2, 3, -1}));
  // One bad face costs a warning and itself; the rest of the mesh is kept.
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_NE(r.warnings[0].find("outside its vertices"), std::string::npos);
}

// A drawing written by another library: blocks defined after the blocks that insert them,
// a polyface, layers on and off with line types, texts.
TEST(DxfReader, ReadsADrawingWrittenByEzdxf) {
  if (dxftest::ezdxfPython().empty())
    GTEST_SKIP() << "python3-ezdxf under /usr/bin/python3 is absent (tools/setup installs it)";
  // The process id keeps runs side by side from writing to the same file.
  const auto path = (std::filesystem::temp_directory_path() /
                     ("zolmo-dxf-" + std::to_string(::getpid()) + ".dxf"))
                        .string();
  ASSERT_TRUE(dxftest::writeWithEzdxf(R"(
doc = ezdxf.new('R2000')
doc.layers.add('Walls', color=1, linetype='DASHED')
doc.layers.add('Hidden', color=2).off()
inner = doc.blocks.new('Inner')
outer = doc.blocks.new('Outer')
outer.add_blockref('Inner', (1, 0))
outer.add_line((0, 0), (1, 1))
inner.add_circle((0, 0), 1, dxfattribs={'layer': 'Walls'})
msp = doc.modelspace()
msp.add_blockref('Outer', (0, 0))
msp.add_text('Door', dxfattribs={'layer': 'Hidden', 'height': 0.5})
mesh = msp.add_polyface()
mesh.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 0)])
mesh.append_face([(0, 0, 0), (1, 1, 0), (0, 1, 0)])
doc.saveas(path)
)",
                                      path));
  // Lets ezdxf check its own drawing first, so that a failure further down points at the reader
  // and not at the file.
  EXPECT_EQ(dxftest::checkWithEzdxf(path), "");
  const auto r = readDxfFile(path);
  // The file goes before the first assertion on the result, so a failed read leaves nothing behind
  // in the temporary directory.
  std::filesystem::remove(path);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.drawing.version, "AC1015");
  auto names = blockNames(r.drawing);
  // The position of a name in the list, or the number of names when it is missing.
  auto at = [&](const std::string& n) {
    return std::find(names.begin(), names.end(), n) - names.begin();
  };
  // Shows that "Inner" was found at all, which has to hold before its position means anything.
  ASSERT_LT(at("Inner"), static_cast<long>(names.size()));
  EXPECT_LT(at("Inner"), at("Outer"));
  bool hiddenOff = false, walls = false;
  for (const auto& l : r.drawing.layers) {
    if (l.name == "Hidden") hiddenOff = l.off;
    if (l.name == "Walls") walls = l.lineType == "DASHED";
  }
  EXPECT_TRUE(hiddenOff);
  EXPECT_TRUE(walls);
  // Totals are counted over all entities, so the test does not depend on the order in which they
  // come. The two faces are the two triangles added to the mesh.
  int texts = 0, faces = 0;
  for (const auto& e : r.drawing.entities) {
    if (e.kind == EntityKind::Text && e.text == "Door") ++texts;
    if (e.kind == EntityKind::Polyface) faces += static_cast<int>(e.faces.size());
  }
  EXPECT_EQ(texts, 1);
  EXPECT_EQ(faces, 2);
  EXPECT_TRUE(r.warnings.empty());
}

// Hatch boundaries come from the groups (the library hands polyline boundaries over as
// empty loops): polyline paths with bulges, edge paths with lines, arcs either way round
// and ellipses, the pattern's families and spacing; arcs keep their thickness.
TEST(DxfReader, HatchBoundariesAndThicknessAreRead) {
  if (dxftest::ezdxfPython().empty())
    GTEST_SKIP() << "python3-ezdxf under /usr/bin/python3 is absent (tools/setup installs it)";
  const auto path = (std::filesystem::temp_directory_path() /
                     ("zolmo-hatch-" + std::to_string(::getpid()) + ".dxf"))
                        .string();
  ASSERT_TRUE(dxftest::writeWithEzdxf(R"(
doc = ezdxf.new('R2000')
msp = doc.modelspace()
solid = msp.add_hatch(color=2)
solid.paths.add_polyline_path([(0, 0, 0), (10, 0, 1), (10, 10, 0), (0, 10, 0)], is_closed=True)
pattern = msp.add_hatch(color=3)
pattern.set_pattern_fill('ANSI31', scale=2, angle=0)
edges = pattern.paths.add_edge_path()
edges.add_line((0, 0), (10, 0))
edges.add_arc((10, 5), 5, -90, 90, ccw=True)
edges.add_line((10, 10), (0, 10))
edges.add_arc((0, 5), 5, 10, 80, ccw=False)
edges.add_ellipse((5, 5), (2, 0), 0.5, 0, 180)
msp.add_arc((0, 0), 1, 0, 90, dxfattribs={'thickness': 3})
msp.add_circle((0, 0), 1)
doc.saveas(path)
)",
                                      path));
  const auto r = readDxfFile(path);
  std::filesystem::remove(path);
  ASSERT_TRUE(r.ok) << r.message;
  // The entities keep the order in which the script adds them: solid hatch, pattern hatch, arc,
  // circle. The indices below rely on that.
  ASSERT_EQ(r.drawing.entities.size(), 4u);
  const HatchInfo& solid = r.drawing.entities[0].hatch;
  ASSERT_EQ(r.drawing.entities[0].kind, EntityKind::Hatch);
  EXPECT_TRUE(solid.solidFill);
  EXPECT_EQ(solid.families, 0);
  ASSERT_EQ(solid.loops.size(), 1u);
  // Four vertices give four edges, because the closing edge from (0,10) back to (0,0) counts as
  // well.
  ASSERT_EQ(solid.loops[0].size(), 4u) << "a closed polyline path of four vertices";
  EXPECT_EQ(solid.loops[0][0].type, HatchEdge::Line);
  // Bulge 1 from (10, 0) to (10, 10): a half circle of radius 5 about (10, 5).
  const HatchEdge& bulged = solid.loops[0][1];
  // The bulge is stored with the vertex where its segment begins, so the second vertex makes edge
  // 1 the arc.
  ASSERT_EQ(bulged.type, HatchEdge::Arc);
  EXPECT_NEAR(bulged.radius, 5, 1e-9);
  EXPECT_NEAR(bulged.centre.x, 10, 1e-9);
  EXPECT_NEAR(bulged.centre.y, 5, 1e-9);
  // Seen from (10,5), the start (10,0) lies at 270 degrees and the end (10,10) at 90. The end is
  // the smaller number because the arc runs counter-clockwise through 0.
  EXPECT_NEAR(bulged.startAngle, 1.5 * M_PI, 1e-9);
  EXPECT_NEAR(bulged.endAngle, 0.5 * M_PI, 1e-9);

  const HatchInfo& pattern = r.drawing.entities[1].hatch;
  EXPECT_FALSE(pattern.solidFill);
  EXPECT_EQ(pattern.pattern, "ANSI31");
  EXPECT_EQ(pattern.families, 1);
  // ANSI31 is a single family of lines at 45 degrees, and the script turns it by 0, so pi/4
  // remains.
  EXPECT_NEAR(pattern.angle, M_PI / 4, 1e-9);
  // The exact distance is left open; it only has to be a usable, positive one.
  EXPECT_GT(pattern.spacing, 0);
  ASSERT_EQ(pattern.loops.size(), 1u);
  // The edges follow the script: line, arc, line, clockwise arc, ellipse.
  ASSERT_EQ(pattern.loops[0].size(), 5u);
  // The script's start of -90 degrees is brought within one turn as 270.
  EXPECT_NEAR(pattern.loops[0][1].startAngle, 1.5 * M_PI, 1e-9);
  EXPECT_NEAR(pattern.loops[0][1].endAngle, 0.5 * M_PI, 1e-9);
  // The clockwise arc from 10 to 80 degrees covers 10 to 80 counter-clockwise.
  EXPECT_NEAR(pattern.loops[0][3].startAngle, 10 * M_PI / 180, 1e-9);
  EXPECT_NEAR(pattern.loops[0][3].endAngle, 80 * M_PI / 180, 1e-9);
  EXPECT_EQ(pattern.loops[0][4].type, HatchEdge::Ellipse);
  EXPECT_NEAR(pattern.loops[0][4].ratio, 0.5, 1e-9);

  // The arc is given a thickness of 3; the circle after it gives none and must read 0, not the
  // value of the entity before it.
  EXPECT_EQ(r.drawing.entities[2].thickness, 3);
  EXPECT_EQ(r.drawing.entities[3].thickness, 0);
}

// A hatch in a drawing of the oldest form, whose polyline path leaves its last vertex to
// close it.
TEST(DxfReader, AHandWrittenHatchKeepsItsPolylinePath) {
  // One boundary path, announced as a closed polyline without bulges and with four vertices.
  std::string body = "0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n2\n72"
                     "\n0\n73\n1\n93\n4\n";
  // Gives the vertices (0,0), (1,0), (0,1) and (1,1). The path crosses itself, which does not
  // matter here because only its edges are counted.
  for (int i = 0; i < 4; ++i)
    body += "10\n" + std::to_string(i % 2) + "\n20\n" + std::to_string(i / 2) + "\n";
  body += "97\n0\n75\n0\n76\n1\n98\n0\n";
  const auto r = read(dxfText(body));
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_EQ(r.drawing.entities.size(), 1u);
  // Three edges join the four vertices and the fourth closes the path. Using at makes a missing
  // loop fail the test with an exception.
  EXPECT_EQ(r.drawing.entities[0].hatch.loops.at(0).size(), 4u);
}

// What the library would misread, or loop or crash on, is refused before it reads the
// file, naming the line.
TEST(DxfReader, ValuesTheLibraryWouldMisreadAreRefusedWithTheirLine) {
  // The start of a light polyline, four lines long, to which the cases add their counts and
  // vertices.
  const std::string lw = "0\nLWPOLYLINE\n8\n0\n";
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"a word for a coordinate",
       dxfText("0\nLINE\n8\n0\n10\nnot-a-number\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n"),
       "not a number at line 20"},
      {"a number with text after it", dxfText(arc("90deg", "180")), "not a number at line 28"},
      {"an empty radius", dxfText("0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n0\n40\n\n"),
       "not a number at line 26"},
      {"a word for a colour", dxfText("0\nPOINT\n8\n0\n62\nred\n10\n0\n20\n0\n30\n0\n"),
       "not a whole number at line 20"},
      {"a vertex count the file cannot hold", dxfText(lw + "90\n500000000\n70\n0\n10\n0\n20\n0\n"),
       "cannot hold at line 20"},
      {"a negative vertex count", dxfText(lw + "90\n-3\n10\n0\n20\n0\n"), "cannot hold at line 20"},
      {"a knot count the file cannot hold", dxfText("0\nSPLINE\n8\n0\n72\n2000000000\n"),
       "cannot hold at line 20"},
      {"a bulge before the first vertex",
       dxfText(lw + "90\n2\n42\n0.5\n10\n0\n20\n0\n10\n1\n20\n0\n"),
       "bulge before the first vertex at line 21"},
      {"vertices before their count", dxfText(lw + "10\n0\n20\n0\n90\n1\n"),
       "before its vertex count at line 19"},
      {"a word for a note's height",
       dxfText("0\nMTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\nlarge\n1\nNote\n"),
       "not a number at line 26"},
      {"a word for a note's direction",
       dxfText("0\nMTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n11\nup\n1\nNote\n"),
       "not a number at line 26"},
  };
  for (const auto& c : cases) {
    const auto r = read(c.text);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_NE(r.message.find(c.message), std::string::npos) << c.what << ": " << r.message;
    // The message must also call the file malformed, in addition to naming the fault and its line.
    EXPECT_NE(r.message.find("malformed"), std::string::npos) << c.what << ": " << r.message;
  }
}

// A file with a line the library cannot hold (one long line above all, a file without line
// ends) is not taken for a drawing; the read returns.
TEST(DxfReader, ALineTooLongForTheLibraryIsNotADrawing) {
  std::string oneLine = dxfText(line());
  // With its line ends replaced by spaces the drawing is a single line, which is then padded to at
  // least 2000 characters, well past the limit of 1023.
  std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
  while (oneLine.size() < 2000) oneLine += "0 LINE 8 0 10 0 20 0 30 0 11 1 21 1 31 0 ";
  std::string longText =
      dxfText("0\nTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n1\n" + std::string(1100, 'x') + "\n");
  std::string crOnly =
      dxfText(line() + line() + line() + line() + line() + line() + line() + line() + line());
  while (crOnly.size() < 1100) crOnly = dxfText(line()) + crOnly;
  // With carriage returns alone the reader sees one line. Whole drawings were put in front until
  // that line had at least 1100 characters, since a shorter one would not pass the limit.
  std::replace(crOnly.begin(), crOnly.end(), '\n', '\r');
  struct Case {
    const char* what;
    std::string text;
    const char* line;
  } cases[] = {{"one long line", oneLine, "line 1 "},
               {"a text value too long", longText, "line 28 "},
               {"old line ends only", crOnly, "line 1 "}};
  for (const auto& c : cases) {
    const auto r = read(c.text);
    EXPECT_FALSE(r.ok) << c.what;
    // Finding the text at position 0 means that the message begins with it.
    EXPECT_EQ(r.message.rfind("The file is not a drawing exchange file: ", 0), 0u)
        << c.what << ": " << r.message;
    EXPECT_NE(r.message.find(c.line), std::string::npos) << c.what << ": " << r.message;
  }
  // The longest line the library holds is read.
  const auto r = read(
      dxfText("0\nTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n1\n" + std::string(1023, 'x') + "\n"));
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.drawing.entities.at(0).text.size(), 1023u);
}

// Numbers read the same whatever the process's locale, and in the forms other writers use.
TEST(DxfReader, NumbersReadWholeInEveryForm) {
  // One line entity carries all the forms: a plus sign, spaces around the number, an exponent, a
  // decimal comma, no digit before the point, none after it, and a padded whole number.
  const std::string text = dxfText(
      "0\nLINE\n8\n0\n10\n+1.5\n20\n  -2.25  \n30\n1e2\n11\n0,5\n21\n.5\n31\n7.\n62\n   3\n");
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // The name is copied because a later setlocale call may overwrite the string the pointer leads
  // to.
  const std::string saved = previous ? previous : "C";
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    // German writes a decimal comma, so number reading that follows the locale would stop at the
    // point in 1.5. A locale that is not installed is passed over.
    if (!std::setlocale(LC_NUMERIC, locale)) continue;
    const auto r = read(text);
    ASSERT_TRUE(r.ok) << locale << ": " << r.message;
    const auto& e = r.drawing.entities.at(0);
    EXPECT_EQ(e.points[0].x, 1.5) << locale;
    EXPECT_EQ(e.points[0].y, -2.25) << locale;
    EXPECT_EQ(e.points[0].z, 100) << locale;
    EXPECT_EQ(e.points[1].x, 0.5) << locale;
    EXPECT_EQ(e.points[1].y, 0.5) << locale;
    EXPECT_EQ(e.points[1].z, 7) << locale;
    EXPECT_EQ(e.color, 3) << locale;
  }
  // The locale belongs to the whole process, so the earlier one is put back once both have been
  // tried.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

// A drawing of the 2000 format in Windows-1252: layer, block and text names outside ASCII
// are found under the same names; a note is read as a text of its plain content; the kinds
// that are not read are counted.
TEST(DxfReader, NamesAndTextsAreReadInTheCodePageAndNotesAsTexts) {
  // The header names the code page, and the layer table holds the same bytes that the entities
  // use, so both must be decoded alike for the names to match.
  const std::string header =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_1252\n0\nENDSEC\n"
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\nW\xe4nde\n70\n0\n62\n1\n6\n"
      "CONTINUOUS\n0\nENDTAB\n0\nENDSEC\n";
  // Both blocks hold a spline, a kind the reader does not import; the count at the end shows which
  // of the two is taken into account.
  const std::string blocks = "0\nSECTION\n2\nBLOCKS\n" +
                             block("St\xfchle", line("W\xe4nde") + "0\nSPLINE\n8\n0\n") +
                             block("*Paper_Space", "0\nSPLINE\n8\n0\n") + "0\nENDSEC\n";
  // The first note is split over two groups, code 3 and then code 1, which have to be joined in
  // that order. It gives its rotation as a direction, (0,1), and the second note as 90 degrees.
  const std::string entities =
      "0\nSECTION\n2\nENTITIES\n" + insert("St\xfchle") +
      "0\nTEXT\n8\nW\xe4nde\n10\n0\n20\n0\n30\n0\n40\n1\n1\nK\xfc"
      "che \\U+03A9\n" +
      "0\nMTEXT\n8\nW\xe4nde\n10\n5\n20\n6\n30\n0\n40\n2.5\n11\n0\n21\n1\n31\n0\n3\n{\\fArial;"
      "Erste} Zeile\\P\n1\n"
      "zweite \\U+03A9\n" +
      "0\nMTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n50\n90\n1\nrotated\n" +
      "0\nDIMENSION\n8\n0\n0\nSPLINE\n8\n0\n0\nDIMENSION\n8\n0\n0\nENDSEC\n0\nEOF\n";
  const auto r = read(header + blocks + entities);
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_EQ(r.drawing.layers.size(), 1u);
  EXPECT_EQ(r.drawing.layers[0].name, "Wände");
  // The layout's block is still listed, although its spline is not counted.
  ASSERT_EQ(blockNames(r.drawing), (std::vector<std::string>{"Stühle", "*Paper_Space"}));
  EXPECT_EQ(r.drawing.blocks[0].entities.at(0).layer, "Wände");
  ASSERT_EQ(r.drawing.entities.size(), 4u);
  EXPECT_EQ(r.drawing.entities[0].blockName, "Stühle");
  EXPECT_EQ(r.drawing.entities[1].text, "Küche Ω");
  EXPECT_EQ(r.drawing.entities[1].layer, "Wände");
  const EntityInfo& note = r.drawing.entities[2];
  EXPECT_EQ(note.kind, EntityKind::MText);
  // The font code and its braces are gone, the paragraph code has become a line break, and the two
  // pieces form one text.
  EXPECT_EQ(note.text, "Erste Zeile\nzweite Ω");
  EXPECT_EQ(note.layer, "Wände");
  EXPECT_EQ(note.points.at(0).x, 5);
  EXPECT_EQ(note.points.at(0).y, 6);
  EXPECT_EQ(note.height, 2.5);
  EXPECT_NEAR(note.rotation, M_PI / 2, 1e-12) << "by its direction";
  EXPECT_NEAR(r.drawing.entities[3].rotation, M_PI / 2, 1e-12) << "by its angle in degrees";
  // The layout's own block is not imported, so what it holds is not counted.
  EXPECT_EQ(r.notImported,
            (std::vector<std::pair<std::string, int>>{{"SPLINE", 2}, {"DIMENSION", 2}}));
}

// Drawings written by another library in three versions, with names and texts in Latin-1,
// Greek and Chinese (in the older versions as the file's code page and escapes, in the
// newest as UTF-8), an escape written out, and a formatted note: each reads to the same
// strings.
TEST(DxfReader, DrawingsOfEveryVersionReadToTheSameStrings) {
  if (dxftest::ezdxfPython().empty())
    GTEST_SKIP() << "python3-ezdxf under /usr/bin/python3 is absent (tools/setup installs it)";
  // These names and texts are written out again in the script below, and the two must stay the
  // same.
  const std::vector<std::string> layers = {"Wände Küche", "Ωμέγα", "中文图层"};
  const std::vector<std::string> texts = {"Küche Straße", "Ωμέγα αβγ", "中文 日本語"};
  const std::string blockName = "Stühle Ω 椅子";
  for (const char* version : {"R12", "R2000", "R2010"}) {
    const bool notes = std::string(version) != "R12"; // the oldest version has no notes
    const auto path = (std::filesystem::temp_directory_path() /
                       ("zolmo-strings-" + std::to_string(::getpid()) + "-" + version + ".dxf"))
                          .string();
    // The raw string passes the backslashes on to Python untouched. Python turns its doubled ones
    // into single ones, so the file gets the escape as plain characters, and it is the reader that
    // must make a letter of it.
    ASSERT_TRUE(dxftest::writeWithEzdxf(std::string("version = '") + version + "'\n" + R"(
layers = ['Wände Küche', 'Ωμέγα', '中文图层']
texts = ['Küche Straße', 'Ωμέγα αβγ', '中文 日本語']
doc = ezdxf.new(version)
for name in layers:
    doc.layers.add(name)
block = doc.blocks.new('Stühle Ω 椅子')
block.add_line((0, 0), (1, 0), dxfattribs={'layer': layers[1]})
msp = doc.modelspace()
msp.add_blockref('Stühle Ω 椅子', (0, 0), dxfattribs={'layer': layers[2]})
for name, text in zip(layers, texts):
    msp.add_text(text, dxfattribs={'layer': name})
msp.add_text('\\U+00C4rger')
if version != 'R12':
    msp.add_mtext('{\\fArial|b1;Küche}\\P\\S1^2; Ω {\\H2x;中文}', dxfattribs={'layer': layers[0]})
doc.saveas(path)
)",
                                        path))
        << version;
    const auto r = readDxfFile(path);
    std::filesystem::remove(path);
    ASSERT_TRUE(r.ok) << version << ": " << r.message;
    std::vector<std::string> layerNames;
    // The library may add layers of its own, so each expected name is looked up and the lists are
    // not compared whole.
    for (const auto& l : r.drawing.layers) layerNames.push_back(l.name);
    for (const auto& name : layers)
      EXPECT_NE(std::find(layerNames.begin(), layerNames.end(), name), layerNames.end())
          << version << " " << name;
    const auto names = blockNames(r.drawing);
    ASSERT_NE(std::find(names.begin(), names.end(), blockName), names.end()) << version;
    // From here to the end of the loop body, read is this list and hides the helper function of
    // that name.
    std::vector<std::string> read, readLayers;
    std::string insertOf, noteLayer;
    for (const auto& e : r.drawing.entities) {
      if (e.kind == EntityKind::Text || e.kind == EntityKind::MText) {
        read.push_back(e.text);
        readLayers.push_back(e.layer);
      }
      if (e.kind == EntityKind::Insert) insertOf = e.blockName + " on " + e.layer;
    }
    // The texts come in the order the script adds them, then the written-out escape, then the note
    // where the version has one.
    std::vector<std::string> expected = texts;
    expected.push_back("Ärger");
    // The stacked 1^2 reads as 1/2, and the font and height codes vanish with their braces.
    if (notes) expected.push_back("Küche\n1/2 Ω 中文");
    EXPECT_EQ(read, expected) << version;
    ASSERT_GE(readLayers.size(), 3u);
    // Only the first three texts were put on the named layers one by one, so the comparison stops
    // there; the size check above keeps the range valid.
    EXPECT_EQ(std::vector<std::string>(readLayers.begin(), readLayers.begin() + 3), layers)
        << version;
    // The insert was placed on the third layer, while the line inside the block is on the second,
    // so a mix-up of the two would show.
    EXPECT_EQ(insertOf, blockName + " on " + layers[2]) << version;
    for (const auto& b : r.drawing.blocks) {
      // The block was found above, so this check runs at least once.
      if (b.name == blockName) {
        EXPECT_EQ(b.entities.at(0).layer, layers[1]) << version;
      }
    }
  }
}
