/*
 * Checks the GUID texts, file numbering and path functions of AutoName, using real files where
 * existence matters. The folder tests share a fixture that makes a new directory under /tmp for
 * each test and remembers AutoName's start and current folders. Both are put back before the
 * directory is deleted, so no test sees the folders another one set.
 */
#include "tarnel/AutoName.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

namespace {

TEST(AutoName, GuidsAreVersionFourTextsInBracesAndDoNotRepeat) {
  // The third group must begin with 4, the version digit, and the fourth with 8, 9, A or B, the
  // variant. Lower-case hex digits fail the match.
  const std::regex form(
      "\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    std::string guid = AutoName::genGuidString().astr();
    ASSERT_TRUE(std::regex_match(guid, form)) << guid;
    seen.insert(guid);
  }
  // A set drops duplicates, so a single repeat would leave 999.
  EXPECT_EQ(seen.size(), 1000u);
}

} // namespace

namespace {

namespace fs = std::filesystem;

// A fresh folder, and the program's folders put back afterwards.
class AutoNameFolders : public testing::Test {
protected:
  void SetUp() override {
    m_start = AutoName::startDirectory();
    m_current = AutoName::currentDirectory();
    // mkdtemp overwrites the six X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/zolmo-autoname-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_dir = pattern;
  }
  void TearDown() override {
    AutoName::setStartDirectory(m_start);
    AutoName::setCurrentDirectory(m_current);
    fs::remove_all(m_dir);
  }
  AString dir() const { return AString(m_dir); }

  AString m_start, m_current;
  std::string m_dir;
};

TEST_F(AutoNameFolders, NewFilesAreNumberedPastTheHighestAndNeverReplaceOne) {
  AString first = AutoName::newFile(dir(), L"journal", L"txt");
  EXPECT_EQ(first, AString(m_dir + "/journal0001.txt"));
  EXPECT_TRUE(fs::exists(m_dir + "/journal0001.txt"));
  // A name of another form and a higher number written in capitals.
  std::ofstream(m_dir + "/journalX.txt") << "x";
  std::ofstream(m_dir + "/JOURNAL0041.TXT") << "'";
  // The highest number in use is 41, found despite the capitals, so numbering goes on at 42 and
  // does not fill the gap after 0001.
  EXPECT_EQ(AutoName::newFile(dir(), L"journal", L"txt"), AString(m_dir + "/journal0042.txt"));
  EXPECT_EQ(AutoName::newFile(dir(), L"journal", L"txt"), AString(m_dir + "/journal0043.txt"));
  // An existing file is never emptied: what it holds is still there.
  std::ifstream in(m_dir + "/JOURNAL0041.TXT");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "'");
}

TEST_F(AutoNameFolders, ANewFileInAFolderThatDoesNotTakeItThrows) {
  EXPECT_THROW(AutoName::newFile(AString(m_dir + "/missing"), L"journal", L"txt"), AutoNameError);
}

TEST_F(AutoNameFolders, TheCurrentFolderIsTheProgramsOwn) {
  const std::string before = fs::current_path().string();
  AutoName::setStartDirectory(dir());
  AutoName::setCurrentDirectory(dir());
  // A relative folder is joined to the one set before it, not to the working directory of the
  // process.
  AutoName::setCurrentDirectory(AString("sub"));
  EXPECT_EQ(AutoName::currentDirectory(), AString(m_dir + "/sub"));
  EXPECT_EQ(fs::current_path().string(), before);
  // Backslashes separate folders here too: from sub, ".." leads back to m_dir, "other" is added
  // and the file name is dropped.
  AutoName::currentDirectoryFromFile(AString("..\\other\\a.zmo"));
  EXPECT_EQ(AutoName::currentDirectory(), AString(m_dir + "/other"));
  EXPECT_EQ(AutoName::absolutePath(AString("b.txt")), AString(m_dir + "/other/b.txt"));
  EXPECT_EQ(AutoName::startDirectory(), AString(m_dir));
}

TEST_F(AutoNameFolders, PathsInJournalsAreRelativeToAFolder) {
  struct Case {
    const char* path;
    const char* relative;
  };
  const std::string d = m_dir;
  const std::string inside = d + "/models/a.zmo";
  const Case cases[] = {
      {inside.c_str(), "models/a.zmo"},
      {"/elsewhere/b.zmo", "/elsewhere/b.zmo"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AutoName::relativizePath(AString(c.path), dir()), AString(c.relative));
  // This folder's name merely begins with the same text as dir(). A plain prefix comparison would
  // take the file for one inside it.
  EXPECT_EQ(AutoName::relativizePath(AString(d + "x/a.zmo"), dir()), AString(d + "x/a.zmo"));
  EXPECT_EQ(AutoName::unrelativizePath(AString("models\\a.zmo"), dir()), AString(inside));
  EXPECT_EQ(AutoName::unrelativizePath(AString("./models/../models/a.zmo"), dir()),
            AString(inside));
  EXPECT_EQ(AutoName::unrelativizePath(AString("/abs/x.zmo"), dir()), AString("/abs/x.zmo"));

  fs::create_directories(d + "/models");
  std::ofstream(inside) << "x";
  AutoName::setCurrentDirectory(dir());
  EXPECT_TRUE(AutoName::fileExists(AString("models/a.zmo")));
  // The folder exists, but only a file counts.
  EXPECT_FALSE(AutoName::fileExists(AString("models")));
  EXPECT_FALSE(AutoName::fileExists(AString("models/none.zmo")));
  EXPECT_FALSE(AutoName::fileExists(AString()));
}

} // namespace
