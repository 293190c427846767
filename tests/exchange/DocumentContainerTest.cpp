// Documents in their container file: a saved project is a compound file holding the
// document stream as "Contents"; flat files of the earlier form still open; opening never
// writes and keeps no handle; a failed save leaves the old file, the path and the modified
// flag as they were.
#include "shell/document/CArchive.h"
#include "shell/document/MFCDoc.h"
#include "storage/CompoundFile.h"
#include "storage/MemoryStorage.h"
#include "support/CommandOutput.h"
#include "support/SampleDocuments.h"
#include "tarnel/Debug.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A path that cannot be opened yields an empty string, so a missing file and an empty one look the
// same here.
std::string readBytes(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream truncates what was there. It is a temporary, so the bytes are flushed and the file
// closed before the function returns.
void writeBytes(const std::string& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Serializes into memory, without a container around the bytes. The tests use the result both as a
// flat file and as the value "Contents" must equal.
std::string storedBytes(MFCDoc& shell) {
  CArchive ar(CArchive::store);
  shell.Serialize(ar);
  return ar.getBuffer();
}

// The time is compared to the nanosecond as well as the bytes, so that a rewrite with identical
// bytes still counts as a change.
struct FileState {
  std::string bytes;
  timespec mtime{};
  bool operator==(const FileState& o) const {
    return bytes == o.bytes && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

// The structure is zeroed first, so a file that does not exist gives empty bytes and a zero time,
// which differs from the state of a saved document.
FileState stateOf(const std::string& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return {readBytes(p), st.st_mtim};
}

// Each test works in a folder of its own, named after the process id and the test, so test
// processes running side by side do not meet.
class DocumentContainerTest : public ::testing::Test {
protected:
  DocumentContainerTest() {
    m_dir = fs::temp_directory_path() /
            ("zolmo_container_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left; a folder that is not
    // there is no error.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  ~DocumentContainerTest() override {
    // A test may take write permission from the folder. Without it the entries inside could not be
    // deleted, so it is given back first.
    fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(m_dir);
  }
  std::string path(const char* name) const { return (m_dir / name).string(); }

  ScopedWarnCapture m_warnings;
  fs::path m_dir;
};

TEST_F(DocumentContainerTest, ASavedProjectIsACompoundFileOfOneStreamThatReopensEqual) {
  MFCDoc shell;
  fillSampleDocument(shell, UT_Imperial);
  ASSERT_TRUE(shell.OnSaveDocument(AString(path("p.zmo")))) << shell.getLastError();
  const std::string file = path("p.zmo");
  EXPECT_TRUE(isCompoundFile(file));

  MFCDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(AString(file))) << reopened.getLastError();
  const std::string contents = MFCDoc::readDocumentContents(file).getBuffer();
  EXPECT_EQ(storedBytes(reopened), contents) << "the stored form reads back equal";

  // The skip ends the test here, after the checks that need no outside tool have run. What follows
  // reads the container with a separate program.
  if (commandOutput("command -v gsf").empty()) GTEST_SKIP() << "gsf (libgsf-bin) is not installed";
  EXPECT_EQ(commandOutput("gsf list " + file).find("Contents") != std::string::npos, true);
  std::string listing = commandOutput("gsf list " + file);
  // Equal first and last positions mean a single occurrence. Both would also be equal if the name
  // were absent, which the check above rules out.
  EXPECT_EQ(listing.find("Contents"), listing.rfind("Contents")) << listing;
  EXPECT_EQ(commandOutput("gsf cat " + file + " Contents"), contents);
}

TEST_F(DocumentContainerTest, AFlatFileOpensAndIsSavedAsACompoundFile) {
  MFCDoc shell;
  fillSampleDocument(shell, UT_Metric);
  const std::string flat = storedBytes(shell);
  writeBytes(path("flat.zmo"), flat);
  MFCDoc opened;
  ASSERT_TRUE(opened.OnOpenDocument(AString(path("flat.zmo")))) << opened.getLastError();
  EXPECT_EQ(readBytes(path("flat.zmo")), flat) << "opening never converts the file";
  // Saving over the flat document replaces it with its container.
  ASSERT_TRUE(opened.OnSaveDocument(AString(path("flat.zmo")))) << opened.getLastError();
  EXPECT_TRUE(isCompoundFile(path("flat.zmo")));
  // The stream is compared with what the opened document stores now, through the same Serialize
  // call that made the flat bytes.
  EXPECT_EQ(MFCDoc::readDocumentContents(path("flat.zmo")).getBuffer(), storedBytes(opened));
}

TEST_F(DocumentContainerTest, BrokenContainersAreRefusedUnderTheShortName) {
  MFCDoc shell;
  fillSampleDocument(shell, UT_Metric);
  ASSERT_TRUE(shell.OnSaveDocument(AString(path("good.zmo"))));
  const std::string good = readBytes(path("good.zmo"));
  // A compound file without "Contents".
  {
    // This container is well formed and committed, and only the stream name differs, so the
    // refusal has to come from the absent "Contents".
    auto root = createCompoundFile(path("other.zmo"), {});
    root->createStream("Other")->write("ZOLMODOC");
    root->commit();
  }
  std::string damaged = good;
  // A byte inside the document stream: the stream's sectors follow the 512-byte header.
  const std::string contents = MFCDoc::readDocumentContents(path("good.zmo")).getBuffer();
  // Finds 64 bytes from the middle of the stream in the raw file, so the flipped bit falls in
  // document data and not in the container's own tables.
  const size_t at = good.find(contents.substr(contents.size() / 2, 64));
  ASSERT_NE(at, std::string::npos);
  damaged[at] = static_cast<char>(damaged[at] ^ 0x20);
  writeBytes(path("damaged.zmo"), damaged);
  writeBytes(path("cut.zmo"), good.substr(0, good.size() / 2));
  writeBytes(path("header.zmo"), good.substr(0, 512));

  for (const char* name : {"other.zmo", "damaged.zmo", "cut.zmo", "header.zmo"}) {
    SCOPED_TRACE(name);
    const FileState before = stateOf(path(name));
    MFCDoc reader;
    EXPECT_FALSE(reader.OnOpenDocument(AString(path(name))));
    EXPECT_EQ(reader.getADocument(), nullptr);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test:
    // for cut.zmo the message must begin "Failed to open cut.zmo: ", without the folder.
    EXPECT_EQ(reader.getLastError().rfind(std::string("Failed to open ") + name + ": ", 0), 0u)
        << reader.getLastError();
    EXPECT_TRUE(stateOf(path(name)) == before) << "a failed open never writes";
  }
}

TEST_F(DocumentContainerTest, OpeningNeverChangesTheFileAndKeepsNoHandle) {
  {
    MFCDoc shell;
    fillSampleDocument(shell, UT_Metric);
    ASSERT_TRUE(shell.OnSaveDocument(AString(path("p.zmo"))));
  }
  const FileState before = stateOf(path("p.zmo"));
  {
    MFCDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(AString(path("p.zmo"))));
    EXPECT_TRUE(stateOf(path("p.zmo")) == before);
    // No handle is held: the file can be renamed away while the document is open, and the
    // document saves again under its path.
    fs::rename(path("p.zmo"), path("moved.zmo"));
    // Linux lists each open descriptor here as a link that follows renames. A handle kept on p.zmo
    // would therefore show up as moved.zmo, which is why the rename comes first.
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
      // An entry that cannot be read as a link sets the error code and gives an empty path, which
      // never equals the file looked for.
      std::error_code ec;
      const fs::path target = fs::read_symlink(fd.path(), ec);
      EXPECT_NE(target, fs::path(path("moved.zmo"))) << "a handle on the file is kept";
    }
    ASSERT_TRUE(opened.OnSaveDocument(AString(path("p.zmo")))) << opened.getLastError();
    // A rename changes neither bytes nor modification time, so the state taken under the old name
    // still applies.
    EXPECT_TRUE(stateOf(path("moved.zmo")) == before) << "the renamed file is left alone";
    opened.DeleteContents();
  }
  EXPECT_TRUE(stateOf(path("moved.zmo")) == before) << "closing never writes";
}

// Each way a save can fail leaves the old file whole, no temporary file, and the document
// under its old path and modified.
TEST_F(DocumentContainerTest, AFailedSaveLeavesTheFileThePathAndTheModifiedFlag) {
  MFCDoc shell;
  fillSampleDocument(shell, UT_Metric);
  ASSERT_TRUE(shell.OnSaveDocument(AString(path("p.zmo"))));
  const FileState before = stateOf(path("p.zmo"));
  // Expects p.zmo to be the sole entry of the folder, so it can be called only until the "small"
  // folder is created further down.
  auto expectUnchanged = [&](const char* what) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(stateOf(path("p.zmo")) == before);
    EXPECT_TRUE(shell.IsModified());
    EXPECT_EQ(shell.GetPathName(), AString(path("p.zmo")));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1)
        << "no temporary file is left";
    EXPECT_TRUE(shell.getADocument()->getUndoMgr()->isUndoEnabled());
  };

  // Injected at stream creation, write and commit.
  MemoryStorageMedium medium;
  // Round 0 fails at stream creation, round 1 at the write and round 2 at the commit, all on the
  // same medium.
  for (int where = 0; where < 3; ++where) {
    auto& failure = where == 0   ? medium.failCreateStream
                    : where == 1 ? medium.failWrite
                                 : medium.failCommit;
    failure = StorageError::mediumFull;
    // Set before each attempt, so that a flag still set afterwards shows the failed save did not
    // clear it.
    shell.SetModifiedFlag(true);
    auto root = openMemoryStorage(medium, true);
    // The target differs from the document's own path, so a failed save that adopted it would show
    // in the path check.
    EXPECT_FALSE(shell.saveDocumentTo(*root, AString(path("elsewhere.zmo"))));
    EXPECT_NE(shell.getLastError().find("not enough room"), std::string::npos)
        << shell.getLastError();
    // The count runs over all rounds, so the round whose commit fails must not be counted either.
    EXPECT_EQ(medium.commits, 0);
    expectUnchanged(where == 0 ? "stream creation" : where == 1 ? "write" : "commit");
  }
  // The memory back end takes what a save writes, and it reads back.
  auto root = openMemoryStorage(medium, true);
  ASSERT_TRUE(shell.saveDocumentTo(*root, AString(path("p.zmo"))));
  auto back = openMemoryStorage(medium, false);
  MFCDoc fromMemory;
  ASSERT_TRUE(fromMemory.openDocumentFrom(*back, AString(path("p.zmo"))))
      << fromMemory.getLastError();
  EXPECT_EQ(storedBytes(fromMemory), *medium.findStream("Contents"));

  // A read-only folder (for root, which writes anywhere, a read-only mount where one can
  // be made).
  shell.SetModifiedFlag(true);
  // Permission bits do not stop root, so that case needs a mount instead.
  if (::geteuid() != 0) {
    // Only the folder loses write permission while p.zmo keeps its own, and the save must still be
    // refused.
    fs::permissions(m_dir, fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_FALSE(shell.OnSaveDocument(AString(path("p.zmo"))));
    EXPECT_NE(shell.getLastError().find("access is denied"), std::string::npos)
        << shell.getLastError();
    fs::permissions(m_dir, fs::perms::owner_write, fs::perm_options::add);
    expectUnchanged("read-only folder");
  } else if (::mount(m_dir.c_str(), m_dir.c_str(), nullptr, MS_BIND, nullptr) == 0) {
    // Linux ignores the read-only flag when a bind mount is first made, so it takes a second call
    // that remounts it.
    const bool readOnly =
        ::mount(nullptr, m_dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    if (readOnly) {
      EXPECT_FALSE(shell.OnSaveDocument(AString(path("p.zmo"))));
      EXPECT_NE(shell.getLastError().find("access is denied"), std::string::npos)
          << shell.getLastError();
    }
    ::umount(m_dir.c_str());
    // Checked after unmounting; the bind mount showed this same folder, so the files are the ones
    // compared before.
    if (readOnly) expectUnchanged("read-only mount");
  } else {
    // Prints instead of skipping the test, because the full disk part below should still run.
    std::printf("skipped the read-only folder: no read-only mount can be made here\n");
  }

  // A full disk: a small file system of its own, where one can be mounted.
  const fs::path small = m_dir / "small";
  fs::create_directories(small);
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
    std::printf("skipped the full disk: no small file system can be mounted here\n");
    fs::remove(small);
    return;
  }
  const std::string onSmall = (small / "p.zmo").string();
  // A document without the sample's content is saved first, so that the failing save has an old
  // file to preserve.
  MFCDoc tiny;
  tiny.OnNewDocument(UT_Metric);
  ASSERT_TRUE(tiny.OnSaveDocument(AString(onSmall))) << tiny.getLastError();
  const FileState smallBefore = stateOf(onSmall);
  // The filler is 65536 bytes, as large as the whole file system that already holds p.zmo. It
  // cannot fit, and the write simply stops once the space is used up.
  writeBytes((small / "filler").string(), std::string(64 * 1024, 'f'));
  shell.SetModifiedFlag(true);
  EXPECT_FALSE(shell.OnSaveDocument(AString(onSmall)));
  EXPECT_NE(shell.getLastError().find("not enough room"), std::string::npos)
      << shell.getLastError();
  EXPECT_TRUE(stateOf(onSmall) == smallBefore);
  EXPECT_TRUE(shell.IsModified());
  // The path is still the one in the test folder, not the one on the small file system.
  EXPECT_EQ(shell.GetPathName(), AString(path("p.zmo")));
  ::umount(small.c_str());
}

} // namespace
