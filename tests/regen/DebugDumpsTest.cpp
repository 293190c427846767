/*
 * Checks the text that the debug dump functions produce. Container and element dumps go through a
 * print sink, which the tests replace so that the output collects in a string. Object dumps write
 * to a dump context or append to a file, and there the tests look at the header, the level and the
 * nested fields.
 */
#include "RegenTestSupport.h"

#include "kelgar/Face.h"
#include "kelgar/Plane.h"
#include "regen/DebugDumps.h"
#include "tarnel/ADumpContext.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string s_printed;
void capture(const std::string& text) { s_printed += text; }

// Installs the capturing sink and keeps the one it replaces, so the destructor can put it back
// even when an ASSERT leaves the test early. The text collects in a shared string across calls, so
// a test with several dumps clears it in between.
struct CapturedPrint {
  CapturedPrint() : previous(setDebugPrintSink(capture)) { s_printed.clear(); }
  ~CapturedPrint() { setDebugPrintSink(previous); }
  DebugPrintSink previous;
};

} // namespace

TEST(DebugDumps, ContainersPrintTheirSizeAndEntries) {
  CapturedPrint print;
  struct Case {
    void (*dump)();
    const char* expected;
  };
  // Sets print in id order, not in the order given: 7 and 3 come out as 3 and 7. Maps have a
  // layout of their own, with spaces around the equals sign and line breaks.
  const Case cases[] = {
      {[] { dumpIntArr(Arr<int>{}); }, "Size=0\n"},
      {[] {
         dumpIntArr(Arr<int>{4, -2});
       },
       "Size=2 [0]4 [1]-2\n"},
      {[] { dumpIntArr(Arr<ElementId>{ElementId(9)}); }, "Size=1 [0]9\n"},
      {[] {
         dumpDoubleArr(Arr<double>{0.5, 2});
       },
       "Size=2 [0]0.5 [1]2\n"},
      {[] { dumpFloatArr(Arr<float>{0.25f}); }, "Size=1 [0]0.25\n"},
      {[] {
         dumpIdSet(qel::Set<ElementId>{ElementId(7), ElementId(3)});
       },
       "Size=2 [0]3 [1]7\n"},
      {[] {
         qel::Map<ElementId, ElementId> map;
         map.set(ElementId(5), ElementId(6));
         dumpIdMap(map);
       },
       "Size = 1\n [0] 5 <-> 6\n"},
  };
  for (const Case& c : cases) {
    s_printed.clear();
    c.dump();
    EXPECT_EQ(s_printed, c.expected);
  }
}

class DebugDumpsDoc : public RegenDocTest {};

TEST_F(DebugDumpsDoc, ElementsPrintTheirClassOrNull) {
  RegenElem* a = add();
  CapturedPrint print;
  dumpElementById(m_doc, ElementId(987654), false);
  EXPECT_EQ(s_printed, "Element not found!\n");
  s_printed.clear();
  qel::Map<ElementId, ElementId> map;
  // The class in the output is that of the key's element, so the key has to be a real element of
  // the document.
  map.set(a->id(), ElementId(1));
  dumpIdMapWithClasses(m_doc, map);
  EXPECT_NE(s_printed.find(" (RegenElem) [0] " + std::to_string(a->id().asInt()) + " <-> 1\n"),
            std::string::npos)
      << s_printed;
}

namespace {

/// A face on a plane: a stored object that owns another.
Owner<Face> faceOnPlane() {
  // The origin at z = 2 gives the dump a recognisable value to search for. The face takes over the
  // plane, so one owner frees both.
  Owner<Plane> plane(new Plane);
  plane->setFrame({0, 0, 2}, {1, 0, 0}, {0, 1, 0});
  return Owner<Face>(new Face(Owner<Surface>(std::move(plane))));
}

size_t countOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Cuts each wide character down to a char, which is good enough for the ASCII text searched for
// here.
std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

} // namespace

TEST(DebugDumps, AnObjectDumpsItsStoredFieldsAsDeepAsTheLevelSays) {
  Owner<Face> face = faceOnPlane();
  struct Case {
    int level;
    bool surfaceFields;
    const char* levelText;
  };
  // Negative levels count as 0. At levels 0 and 1 the surface appears by its class name alone; at
  // level 3 its own fields are written too.
  for (const Case& c :
       {Case{-4, false, ", verbosity level: 0 \n"}, Case{1, false, ", verbosity level: 1 \n"},
        Case{3, true, ", verbosity level: 3 \n"}}) {
    ADumpContext ctx;
    dumpObject(ctx, *face, c.level);
    const std::string text = narrow(ctx.text());
    EXPECT_EQ(text.rfind("\n####### dump started at ", 0), 0u) << text;
    EXPECT_NE(text.find(c.levelText), std::string::npos) << text;
    EXPECT_EQ(ctx.getDepth(), std::max(c.level, 0));
    EXPECT_NE(text.find("Face\n"), std::string::npos) << text;
    EXPECT_NE(text.find("m_pSurface = Plane\n"), std::string::npos) << text;
    EXPECT_NE(text.find("m_generatorId = -1\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("m_normal = GPoint") != std::string::npos, c.surfaceFields) << text;
    if (c.surfaceFields) {
      EXPECT_NE(text.find("m_z = 2\n"), std::string::npos) << "the plane's origin, " << text;
    }
  }
}

TEST(DebugDumps, DumpsToAFileAreAppended) {
  // The process id in the name keeps test runs that happen at the same time out of each other's
  // file.
  const std::string file = (std::filesystem::temp_directory_path() /
                            ("zolmo-dump-" + std::to_string(::getpid()) + ".txt"))
                               .string();
  // Dumps are appended, so a file left by an earlier run would spoil the counts.
  std::filesystem::remove(file);
  Owner<Face> face = faceOnPlane();
  ASSERT_TRUE(dumpObjectToFile(*face, file.c_str()));
  ASSERT_TRUE(dumpObjectToFile(*face, file.c_str()));
  std::ifstream in(file);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  EXPECT_EQ(countOf(text, "\n####### dump started at "), 2u) << text;
  EXPECT_EQ(countOf(text, "Face\n"), 2u) << text;
  // Each stamp ends in its own newline, as ctime's text does, and the dump follows it.
  size_t second = text.find("\n####### dump started at ", 1);
  ASSERT_NE(second, std::string::npos);
  // The header text starts with a newline, so the search for the end of the stamp line begins one
  // character after it.
  EXPECT_EQ(text.substr(text.find('\n', second + 1) + 1, 5), "Face\n");
  std::filesystem::remove(file);
  // A file that cannot be opened is reported by the return value.
  EXPECT_FALSE(dumpObjectToFile(*face, "/nonexistent-dir/dump.txt"));
}
