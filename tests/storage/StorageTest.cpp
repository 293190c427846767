/*
 * Tests a storage layer that keeps named streams and a class id in a compound file, in plain bytes
 * or in memory. The file tests share a scratch directory and a helper that creates a storage,
 * writes one stream, closes it and commits; they then reopen the result from disk or from bytes
 * and compare. Other cases damage bytes, refuse replacement or arm a failure, and check both the
 * reported cause and that the old contents survive. Writing takes effect at the commit, so each
 * case turns on what happens before, at or after it.
 */
#include "storage/CompoundFile.h"
#include "storage/MemoryStorage.h"
#include "support/CommandOutput.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const StorageClassId kId = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// A file that can't be opened gives an empty string here, not an error, so a comparison with the
// expected bytes is what catches it.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so it is flushed and closed by the end of the statement and the file
// can be read back at once.
void writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

class CompoundFileTest : public testing::Test {
protected:
  void SetUp() override {
    // The process id and the test's name keep tests running in parallel out of each other's files.
    m_dir =
        fs::temp_directory_path() / ("zolmo-storage-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a directory left by an aborted run is emptied first; the test
    // that counts directory entries depends on it.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override {
    // One test takes the owner's write permission from the directory; without it back, the files
    // inside could not be removed.
    fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(m_dir);
  }
  std::string path(const char* name) const { return (m_dir / name).string(); }

  // A compound file with the class id and the one stream.
  void writeCompound(const std::string& at, const std::string& contents,
                     CompoundFileRules rules = {}) {
    auto root = createCompoundFile(at, std::move(rules));
    root->setClassId(kId);
    auto stream = root->createStream("Contents");
    // Two writes check that a stream appends: 100000 bytes go as 50000 and 50000, while a single
    // "x" goes as an empty write and then one byte.
    stream->write(contents.substr(0, contents.size() / 2));
    stream->write(contents.substr(contents.size() / 2));
    stream->close();
    stream.reset();
    root->commit();
  }
  fs::path m_dir;
};

TEST_F(CompoundFileTest, WrittenFileReadsBackAndIsSeenByTheToolsAsOneStream) {
  std::string contents(100000, '\0');
  // The i / 13 term keeps the pattern from repeating every 256 bytes: moved by one 512-byte
  // sector, every byte differs by 39 or 40, so neighbouring sectors in the wrong order show up.
  for (size_t i = 0; i < contents.size(); ++i) contents[i] = static_cast<char>(i * 7 + i / 13);
  writeCompound(path("a.zmo"), contents);
  EXPECT_TRUE(isCompoundFile(path("a.zmo")));

  auto root = openStorageForReading(path("a.zmo"), "Contents");
  EXPECT_EQ(root->getClassId(), kId);
  EXPECT_EQ(root->getStreamNames(), std::vector<std::string>{"Contents"});
  auto in = root->openStream("Contents");
  ASSERT_TRUE(in);
  EXPECT_EQ(in->readAll(1 << 20), contents);
  char piece[5];
  // 99995 + 5 ends exactly at the 100000th byte. Starting one later would need a byte past the
  // end, and that must throw, not give a short read.
  in->readAt(99995, piece, 5);
  EXPECT_EQ(std::string(piece, 5), contents.substr(99995));
  EXPECT_THROW(in->readAt(99996, piece, 5), StorageError);
  EXPECT_FALSE(root->openStream("Other"));
  root->release();

  // The skip comes after the checks of our own reader, so those still run on a machine without the
  // tool.
  if (commandOutput("command -v gsf").empty()) GTEST_SKIP() << "gsf (libgsf-bin) is not installed";
  EXPECT_EQ(commandOutput("gsf list " + path("a.zmo")).find("Contents") != std::string::npos, true);
  EXPECT_EQ(commandOutput("gsf cat " + path("a.zmo") + " Contents"), contents);
}

TEST_F(CompoundFileTest, NothingChangesOnDiskBeforeTheCommitNorWhenItIsRefused) {
  writeFile(path("old.zmo"), "old bytes");
  {
    auto root = createCompoundFile(path("old.zmo"), {});
    auto stream = root->createStream("Contents");
    stream->write("new");
    stream->close();
    EXPECT_EQ(readFile(path("old.zmo")), "old bytes");
    // Without leave to replace, the commit is refused and the old file stays.
    EXPECT_THROW(root->commit(), StorageError);
  }
  EXPECT_EQ(readFile(path("old.zmo")), "old bytes");
  // Released without commit: nothing is written.
  {
    auto root = createCompoundFile(path("new.zmo"), {});
    root->createStream("Contents")->write("x");
    root->release();
  }
  EXPECT_FALSE(fs::exists(path("new.zmo")));
  // With leave, the file is replaced whole.
  CompoundFileRules rules;
  rules.mayReplace = [](const std::string&) { return true; };
  writeCompound(path("old.zmo"), "new bytes", rules);
  auto root = openStorageForReading(path("old.zmo"), "Contents");
  EXPECT_EQ(root->openStream("Contents")->readAll(100), "new bytes");
  // Only old.zmo may remain: new.zmo was never committed, and any helper file of the three
  // attempts would raise the count.
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1)
      << "no temporary file is left";
}

TEST_F(CompoundFileTest, FailuresMapToTheirCauses) {
  try {
    openStorageForReading(path("missing.zmo"), "Contents");
    // FAIL returns from the test and throws nothing, so the handler below can't mistake it for the
    // expected error.
    FAIL();
  } catch (const StorageError& e) {
    EXPECT_EQ(e.cause(), StorageError::fileNotFound);
  }
  // A truncated compound file and one whose blocks are overwritten are refused as invalid.
  writeCompound(path("a.zmo"), std::string(10000, 'c'));
  const std::string whole = readFile(path("a.zmo"));
  // The cuts fall just after the 8-byte signature, inside the 512-byte header, just past it and
  // halfway through.
  for (size_t cut : {size_t(8), size_t(300), size_t(600), whole.size() / 2}) {
    writeFile(path("cut.zmo"), whole.substr(0, cut));
    bool refused = false;
    try {
      auto root = openStorageForReading(path("cut.zmo"), "Contents");
      auto in = root->openStream("Contents");
      // A missing stream or wrong contents also count as refused here; an error with any other
      // cause doesn't.
      refused = !in || in->readAll(1 << 20) != std::string(10000, 'c');
    } catch (const StorageError& e) {
      refused = e.cause() == StorageError::invalidFile;
    }
    EXPECT_TRUE(refused) << "cut at " << cut;
  }
  auto root = createCompoundFile(path("b.zmo"), {});
  // A compound file's directory entry holds 32 characters with the terminator, so 31 is the
  // longest name.
  EXPECT_THROW(root->createStream(std::string(32, 'n')), StorageError);
  EXPECT_NO_THROW(root->createStream(std::string(31, 'n')));

  // Root passes permission checks whatever the mode bits say, so the refusal can't be provoked
  // there.
  if (::geteuid() != 0) {
    fs::permissions(m_dir, fs::perms::owner_write, fs::perm_options::remove);
    try {
      writeCompound(path("c.zmo"), "x");
      FAIL();
    } catch (const StorageError& e) {
      EXPECT_EQ(e.cause(), StorageError::accessDenied);
    }
  }
}

TEST_F(CompoundFileTest, ACutOrDamagedFileIsRefusedAsSuchBeforeTheLibraryReadsIt) {
  // The header, the allocation table and the directory are checked first: the library
  // never meets the sectors it would complain about, and nothing reaches the terminal.
  writeCompound(path("a.zmo"), std::string(10000, 'c'));
  const std::string whole = readFile(path("a.zmo"));
  std::string noFat = whole;
  // These four header bytes count the allocation table's sectors.
  noFat[0x2C] = noFat[0x2D] = noFat[0x2E] = noFat[0x2F] = '\0'; // no allocation table
  std::string badOrder = whole;
  badOrder[0x1C] = 0;
  std::string badShift = whole;
  // The sector size is stored as a power of two: 7 would mean 128 bytes, while the format uses 9
  // (512) or 12 (4096).
  badShift[0x1E] = 7;
  struct Case {
    std::string name, bytes, says;
  };
  std::vector<Case> cases = {{"no allocation table", noFat, "damaged"},
                             {"byte order", badOrder, "damaged"},
                             {"sector size", badShift, "damaged"}};
  // Starting at 8 keeps the signature whole, so each piece still presents itself as a compound
  // file. The step of 251 gives 8, 259, 510, 761 and so on, at varying places within the sectors.
  for (size_t cut = 8; cut < whole.size(); cut += 251)
    cases.push_back({"cut at " + std::to_string(cut), whole.substr(0, cut), "truncated"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(path("bad.zmo"), c.bytes);
    testing::internal::CaptureStderr();
    for (bool fromFile : {true, false}) {
      try {
        if (fromFile)
          openStorageForReading(path("bad.zmo"), "Contents");
        else
          openStorageFromBytes(c.bytes, "Contents");
        // ADD_FAILURE doesn't leave the test, so the capture begun above is still ended before the
        // next case starts another.
        ADD_FAILURE() << "read from " << (fromFile ? "the file" : "memory");
      } catch (const StorageError& e) {
        EXPECT_EQ(e.cause(), StorageError::invalidFile);
        EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      }
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  // The undamaged bytes must still open, which shows that the refusals come from the damage.
  auto root = openStorageFromBytes(whole, "Contents");
  EXPECT_EQ(root->openStream("Contents")->readAll(20000), std::string(10000, 'c'));
}

TEST_F(CompoundFileTest, AFileThatIsNoCompoundFileReadsAsItsOneStream) {
  writeFile(path("flat.zmo"), "ZOLMODOC flat");
  auto root = openStorageForReading(path("flat.zmo"), "Contents");
  EXPECT_EQ(root->getStreamNames(), std::vector<std::string>{"Contents"});
  EXPECT_EQ(root->openStream("Contents")->readAll(100), "ZOLMODOC flat");
  EXPECT_THROW(root->commit(), StorageError);
  // The same from memory.
  auto bytes = openStorageFromBytes("ZOLMODOC flat", "Contents");
  EXPECT_EQ(bytes->openStream("Contents")->readAll(100), "ZOLMODOC flat");
  writeCompound(path("a.zmo"), "inside");
  auto memory = openStorageFromBytes(readFile(path("a.zmo")), "Contents");
  EXPECT_EQ(memory->openStream("Contents")->readAll(100), "inside");
}

TEST(LibraryMessages, GoToTheSinkAndNeverToTheTerminal) {
  // What libgsf and GLib log (a failed assertion of the block reader, say) goes to the
  // sink, and with none installed nowhere: the user hears the program's refusal alone.
  std::vector<std::string> heard;
  LibraryMessageSink previous =
      setLibraryMessageSink([&](const std::string& m) { heard.push_back(m); });
  testing::internal::CaptureStderr();
  g_log("libgsf:msole", G_LOG_LEVEL_CRITICAL, "ole_seek_block: assertion '%s' failed", "block");
  g_warning("a warning of GLib's own");
  // The sink refers to the local list, so it is removed before the assertion below, which can
  // leave the test early.
  setLibraryMessageSink(nullptr);
  g_log("libgsf:msole", G_LOG_LEVEL_CRITICAL, "heard by nobody");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0], "libgsf:msole-CRITICAL: ole_seek_block: assertion 'block' failed");
  // The prefix of g_warning depends on the log domain the build sets, so only the text is looked
  // for.
  EXPECT_NE(heard[1].find("a warning of GLib's own"), std::string::npos) << heard[1];
  setLibraryMessageSink(std::move(previous));
}

TEST(MemoryStorageTest, CommitsAndInjectedFailuresLeaveTheMediumAsItWas) {
  MemoryStorageMedium medium;
  {
    auto root = openMemoryStorage(medium, true);
    root->setClassId(kId);
    root->createStream("Contents")->write("first");
    root->commit();
  }
  ASSERT_TRUE(medium.findStream("Contents"));
  EXPECT_EQ(*medium.findStream("Contents"), "first");
  EXPECT_EQ(medium.classId, kId);

  for (int where = 0; where < 3; ++where) {
    // A reference to the medium's own field, so the check at the end of the pass sees whether the
    // storage cleared it.
    auto& failure = where == 0   ? medium.failCreateStream
                    : where == 1 ? medium.failWrite
                                 : medium.failCommit;
    failure = StorageError::mediumFull;
    auto root = openMemoryStorage(medium, true);
    try {
      root->createStream("Contents")->write("second");
      root->commit();
      FAIL() << where;
    } catch (const StorageError& e) {
      EXPECT_EQ(e.cause(), StorageError::mediumFull);
    }
    EXPECT_EQ(*medium.findStream("Contents"), "first") << where;
    EXPECT_FALSE(failure) << "an injected failure is taken once";
  }
  auto root = openMemoryStorage(medium, false);
  EXPECT_EQ(root->openStream("Contents")->readAll(100), "first");
  root->release();
  EXPECT_THROW(root->commit(), StorageError);
  // Only the first commit counts: the three injected failures and the commit after release add
  // nothing.
  EXPECT_EQ(medium.commits, 1);
}

} // namespace
