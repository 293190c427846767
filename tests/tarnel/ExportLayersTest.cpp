/*
 * Checks how a map from category and subcategory to layer name is filled, given default names,
 * written to a tab-separated Windows-1252 text file and read back. The map tests compare whole
 * contents through entriesOf, which flattens a map into a vector in iteration order. Tests that
 * touch the disk use a fixture with its own temporary folder, so they can count files and compare
 * raw bytes. Damaged input and a refused write are covered as well as the round trip.
 */
#include "tarnel/ExportLayers.h"
#include "tarnel/NarrowString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

class ExportLayerFiles : public testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/zolmo-layers-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_dir = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // A folder without owner write permission would keep its entries, so the bits are added before
    // the removal. Both calls report through ec, so a failure here doesn't throw.
    fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_dir, ec);
  }
  std::string path(const char* name) const { return m_dir + "/" + name; }
  static void put(const std::string& file, const std::string& bytes) {
    // The stream is a temporary: it is closed at the end of this statement, so the bytes are on
    // file when put returns. Binary mode keeps CR and LF as given.
    std::ofstream(file, std::ios::binary) << bytes;
  }
  static std::string bytesOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that can't be opened gives an empty string, not an error.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string m_dir;
};

struct Entry {
  std::wstring category, subcategory, layer;
  // Memberwise equality lets EXPECT_EQ compare whole vectors, order included.
  friend bool operator==(const Entry&, const Entry&) = default;
};

std::vector<Entry> entriesOf(const String3Map& map) {
  std::vector<Entry> out;
  AString c, s, l;
  // The map carries its own iteration position, even when const, so it has to be rewound before
  // the first getNext.
  map.initNext();
  while (map.getNext(&c, &s, &l)) out.push_back({c.wstr(), s.wstr(), l.wstr()});
  return out;
}

TEST(String3Map, IteratesByCategoryWithItsOwnEntryFirst) {
  String3Map map;
  EXPECT_TRUE(map.insert(L"Walls", L"Hidden", L"W-H"));
  EXPECT_TRUE(map.insert(L"doors", L"", L"D"));
  EXPECT_TRUE(map.insert(L"Walls", L"", L"W"));
  EXPECT_TRUE(map.insert(L"Walls", L"Cut", L"W-C"));
  // insert returns true for a new key and false when it overwrites. Five inserts therefore leave
  // four entries, with D2 in place of D.
  EXPECT_FALSE(map.insert(L"doors", L"", L"D2")) << "a second insert replaces";
  EXPECT_EQ(map.size(), 4);
  // By character code W (0x57) would come before d (0x64), so this order is not a plain code
  // comparison, although lookup below does tell Walls from walls.
  std::vector<Entry> expected = {{L"doors", L"", L"D2"},
                                 {L"Walls", L"", L"W"},
                                 {L"Walls", L"Cut", L"W-C"},
                                 {L"Walls", L"Hidden", L"W-H"}};
  EXPECT_EQ(entriesOf(map), expected);
  AString layer;
  EXPECT_TRUE(map.lookup(L"Walls", L"Cut", &layer));
  EXPECT_EQ(layer, AString(L"W-C"));
  EXPECT_FALSE(map.lookup(L"walls", L"Cut", &layer)) << "names are exact";
}

TEST(ExportLayerNames, InheritMarkersAndDefaults) {
  EXPECT_EQ(layerInheritedFromCat(L"A-WALL"), AString(L"  { A-WALL }"));
  EXPECT_TRUE(isInheritLayerFromCategory(L"  { A-WALL }"));
  // The opening part takes four characters and the closing part two. These six characters just fit
  // both around an empty name, without overlap.
  EXPECT_TRUE(isInheritLayerFromCategory(L"  {  }"));
  for (const wchar_t* text : {L"", L"A-WALL", L" { A }", L"  { A", L"{ A }"})
    EXPECT_FALSE(isInheritLayerFromCategory(text)) << AString(text).astr();
  EXPECT_EQ(extractLayerInheritedFromCat(L"  { A-WALL }"), AString(L"A-WALL"));
  // Text without the marker comes back unchanged, so a caller need not test for it first.
  EXPECT_EQ(extractLayerInheritedFromCat(L"plain"), AString(L"plain"));

  String3Map map;
  // Walls is the one mapped category: Walls/Cut inherits A-WALL from it, while Doors/Swing has
  // nothing to inherit and falls back to its category's name.
  map.insert(L"Walls", L"", L"A-WALL");
  // The style decides the form of an inherited name: bare for export, wrapped in the marker for
  // the dialog and for a new category. A default made from a category name is trimmed and cleaned:
  // " Gen: <Model> " loses its outer spaces, then the colon and both angle brackets become
  // underscores. A name of nothing but spaces becomes 0.
  struct Case {
    const wchar_t* category;
    const wchar_t* subcategory;
    ExportLayerNameStyle style;
    const wchar_t* layer;
  } cases[] = {
      {L"Walls", L"", ExportLayerCategory, L"Walls"},
      {L"Walls", L"", ExportLayerForDialog, L"Walls"},
      {L"Walls", L"Cut", ExportLayerForExport, L"A-WALL"},
      {L"Walls", L"Cut", ExportLayerForDialog, L"  { A-WALL }"},
      {L"Walls", L"Cut", ExportLayerNewCategory, L"  { A-WALL }"},
      {L"Doors", L"Swing", ExportLayerForDialog, L"  { Doors }"},
      {L"Doors", L"Swing", ExportLayerCategory, L"Doors"},
      {L" Gen: <Model> ", L"", ExportLayerCategory, L"Gen_ _Model_"},
      {L"?", L"", ExportLayerCategory, L"_"},
      {L"  ", L"", ExportLayerCategory, L"0"},
  };
  for (const Case& c : cases) {
    AString layer;
    defaultLayerName(c.category, c.subcategory, c.style, &map, &layer);
    EXPECT_EQ(layer, AString(c.layer))
        << AString(c.category).astr() << "/" << AString(c.subcategory).astr();
  }
}

TEST(NarrowText, Windows1252BothWays) {
  const AString text(L"Caf\u00e9 \u20ac5 \u0416");
  const std::string bytes = NarrowString(text, 0);
  // The euro sign becomes 0x80 and the Cyrillic letter, which the code page lacks, a question
  // mark. The literal is split because the hex escape would otherwise take the 5 as another digit.
  EXPECT_EQ(bytes, std::string("Caf\xe9 \x80"
                               "5 ?"));
  // Windows-1252 assigns no character to 0x81; it is read as U+0081, so the byte isn't lost.
  EXPECT_EQ(WideFromNarrow("Caf\xe9 \x80\x81"), AString(L"Caf\u00e9 \u20ac\u0081"));
}

TEST_F(ExportLayerFiles, WrittenFileHasTheHeaderByteForByteAndReadsBack) {
  String3Map map;
  map.insert(L"Walls", L"", L"A-WALL");
  map.insert(L"Walls", L"Cut", L"A-WALL-CUT");
  // An entry that merely inherits is left out of the file: four entries go in, three lines come
  // out, and three are read back.
  map.insert(L"Walls", L"Hidden", layerInheritedFromCat(L"A-WALL"));
  map.insert(L"Caf\u00e9", L"", L"Caf\u00e9 layer");
  const std::string file = path("ExportLayers.txt");
  std::string error;
  ASSERT_TRUE(writeExportLayerFile(AString(file), formatExportLayerFile(map), &error)) << error;
  EXPECT_EQ(bytesOf(file),
            std::string("Zolmo Export Layers\r\n"
                        "# Maps Categories and Subcategories to .dwg Export Layers\r\n"
                        "#\r\n"
                        "# Category <tab>  \tSubcategory  <tab> \t\tLayer for .dwg\r\n"
                        "# -----------------------------------------------------\r\n"
                        "Caf\xe9\t\tCaf\xe9 layer\r\n"
                        "Walls\t\tA-WALL\r\n"
                        "Walls\tCut\tA-WALL-CUT\r\n"));
  String3Map back;
  EXPECT_EQ(loadExportLayerFile(AString(file), &back), 3);
  std::vector<Entry> expected = {{L"Caf\u00e9", L"", L"Caf\u00e9 layer"},
                                 {L"Walls", L"", L"A-WALL"},
                                 {L"Walls", L"Cut", L"A-WALL-CUT"}};
  EXPECT_EQ(entriesOf(back), expected);
}

TEST_F(ExportLayerFiles, BadFilesReadWhatTheyCan) {
  const std::string file = path("bad.txt");
  std::string bytes = "Walls\t\tnot the title\n"; // the title is never an entry
  bytes += "# comment\tx\ty\n";
  bytes += "no tabs at all\n";
  bytes += "one\ttab\n";
  bytes += "four\tfields\tare\ttoo many\n";
  bytes += "\tno category\tL\n";
  bytes += std::string("bin\0ary\t\tL\n", 12);
  bytes += "long\t\t" + std::string(10000, 'x') + "\n";
  bytes += "Doors\t\tA-DOOR\r\n";
  bytes += "Doors\tSwing\tA-DOOR-SWING"; // no line end at the end
  bytes += "\n\xff\xfe\t\t\x80\n";       // every byte is a character
  put(file, bytes);
  String3Map map;
  // Of the lines that survive, one ends in CRLF and two in a bare LF; the CR must not end up in
  // the layer name. The bytes 0xFF, 0xFE and 0x80 decode to U+00FF, U+00FE and the euro sign.
  EXPECT_EQ(loadExportLayerFile(AString(file), &map), 3);
  std::vector<Entry> expected = {{L"Doors", L"", L"A-DOOR"},
                                 {L"Doors", L"Swing", L"A-DOOR-SWING"},
                                 {L"\u00ff\u00fe", L"", L"\u20ac"}};
  EXPECT_EQ(entriesOf(map), expected);

  put(file, std::string(1 << 20, '\t')); // a megabyte without a line break
  String3Map empty;
  EXPECT_EQ(loadExportLayerFile(AString(file), &empty), 0);
  // A missing file and a folder both count as zero entries, so the result alone doesn't tell them
  // from a file without entries.
  EXPECT_EQ(loadExportLayerFile(AString(path("missing.txt")), &empty), 0);
  EXPECT_EQ(loadExportLayerFile(AString(m_dir), &empty), 0) << "a folder";
}

TEST_F(ExportLayerFiles, AFailedWriteLeavesTheOldFileWhole) {
  const std::string file = path("ExportLayers.txt");
  const std::string old = exportLayerFileHeader() + "Walls\t\tOLD\r\n";
  put(file, old);
  ::chmod(file.c_str(), 0444);
  std::string error;
  // Renaming over a file needs write permission on the folder, not on the file, so mode 0444 alone
  // would not stop a replacement made that way. The refusal must also leave a reason in error.
  EXPECT_FALSE(writeExportLayerFile(AString(file), exportLayerFileHeader(), &error));
  EXPECT_NE(error.find("read-only"), std::string::npos) << error;
  EXPECT_EQ(bytesOf(file), old);
  // The one entry left is the old file itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1)
      << "no temporary left";
}

TEST(ExportLayerNames, FileNameIsUnderTheSetFolder) {
  // The folder is kept between calls, so it must be set before the file name is asked for.
  setExportLayerFolder("/tmp/zolmo-settings");
  EXPECT_EQ(getExportLayerFileName(), AString(L"/tmp/zolmo-settings/ExportLayers.txt"));
  setExportLayerFolder("");
  EXPECT_EQ(getExportLayerFileName(), AString(L"ExportLayers.txt"));
}

TEST(ExportLayerNames, WritableLayers) {
  EXPECT_TRUE(isWritableLayerName(L"A-WALL  { x }"));
  // A tab separates fields and CR or LF ends a line, so a name holding one would be read back as
  // something else. Braces and inner spaces are allowed.
  for (const wchar_t* bad : {L"A\tB", L"A\nB", L"A\rB", L"\x01"})
    EXPECT_FALSE(isWritableLayerName(bad));
}

} // namespace
