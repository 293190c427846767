// Writing files safely: only over nothing or a file of the kind written, through links to
// their target, keeping a replaced file's permissions, never through a planted name, and
// leaving nothing behind when it fails.
#include "os/SafeFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string kKind = "KINDFILE";

class SafeFileTest : public ::testing::Test {
protected:
  // Each test gets a folder of its own: the process id separates test runs going on at once, the
  // test name separates tests within one run. The folder is emptied first, because a process id
  // can come round again with old files still there.
  SafeFileTest() {
    m_dir = fs::temp_directory_path() /
            ("zolmo_safefile_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    // The whole head is compared with kKind, so headBytes has to be exactly its length, 8; a
    // longer head would not compare equal even for a file of the right kind.
    m_rules.headBytes = kKind.size();
    m_rules.mayReplace = [](std::string_view head) { return head == kKind; };
  }
  // The error_code overloads keep the clean-up from throwing out of a destructor. Owner
  // permissions come back first, because a test that takes write permission from the folder and
  // stops early would leave entries that remove_all cannot delete.
  ~SafeFileTest() override {
    std::error_code ec;
    fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_dir, ec);
  }
  std::string path(const std::string& name) const { return (m_dir / name).string(); }
  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void put(const std::string& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
  }
  /// The names in the folder besides `keep`: a failed or finished write leaves none.
  int strayFiles(std::initializer_list<std::string> keep) const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(m_dir)) {
      bool kept = false;
      for (const std::string& k : keep) kept = kept || e.path().filename() == k;
      n += kept ? 0 : 1;
    }
    return n;
  }
  // Turns the outcome into text so that one comparison covers both cases: "" is success, anything
  // else is the message of the FileWriteError. Another exception type is not caught and fails the
  // test.
  std::string write(const std::string& p, const std::string& bytes) {
    try {
      writeFileSafely(p, bytes, m_rules);
      return "";
    } catch (const FileWriteError& e) {
      return e.what();
    }
  }

  fs::path m_dir;
  SafeWriteRules m_rules;
};

// Uses lstat so that a symbolic link reports its own type instead of its target's; the S_ISLNK
// checks depend on that.
mode_t modeOf(const std::string& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return st.st_mode;
}

} // namespace

TEST_F(SafeFileTest, WritesOverNothingOrAFileOfItsKindKeepingItsPermissions) {
  const std::string fresh = path("fresh.doc");
  EXPECT_EQ(write(fresh, kKind + "one"), "");
  EXPECT_EQ(read(fresh), kKind + "one");
  // The umask can be read only by setting it, so it is set to 0 and put back at once. With a mask
  // of 022 the new file is expected to have 0666 & ~022 = 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(modeOf(fresh) & 0777, 0666 & ~mask) << "a new file gets the usual permissions";

  ::chmod(fresh.c_str(), 0600);
  EXPECT_EQ(write(fresh, kKind + "two"), "");
  EXPECT_EQ(read(fresh), kKind + "two");
  // The mask 07777 also covers the set-id and sticky bits. Trying 0600 and then 0640 shows that
  // the mode is carried over from the old file and is not a fixed one.
  EXPECT_EQ(modeOf(fresh) & 07777, 0600u) << "a replaced file keeps its permissions";
  ::chmod(fresh.c_str(), 0640);
  EXPECT_EQ(write(fresh, kKind + "three"), "");
  EXPECT_EQ(modeOf(fresh) & 07777, 0640u);
  EXPECT_EQ(strayFiles({"fresh.doc"}), 0);
}

TEST_F(SafeFileTest, RefusesWhatIsNotAWritableFileOfItsKind) {
  put(path("letter.txt"), "Dear reader");
  // The refusal is expected for root as well, whom the mode bits alone would not keep from
  // writing.
  put(path("readonly.doc"), kKind + "keep");
  ::chmod(path("readonly.doc").c_str(), 0444);
  fs::create_directory(path("folder.doc"));
  // Opening a FIFO for reading normally blocks until a writer appears, so a check that read the
  // head before looking at the file type would hang here.
  ASSERT_EQ(::mkfifo(path("pipe.doc").c_str(), 0644), 0);
  fs::create_symlink(path("letter.txt"), path("to-letter.doc"));
  fs::create_symlink(path("nowhere.doc"), path("dangling.doc"));

  // The message has to contain the path as the caller gave it: for to-letter.doc that is the
  // link's own name, although the reason comes from letter.txt behind it.
  struct Case {
    std::string target;
    const char* reason;
  } cases[] = {
      {path("letter.txt"), "another kind"},       {path("readonly.doc"), "read-only"},
      {path("folder.doc"), "not a regular file"}, {path("pipe.doc"), "not a regular file"},
      {"/dev/null", "not a regular file"},        {path("to-letter.doc"), "another kind"},
      {path("dangling.doc"), "symbolic link"},    {path("missing-folder/a.doc"), "No such file"},
  };
  for (const Case& c : cases) {
    std::string why = write(c.target, kKind + "new");
    EXPECT_NE(why.find(c.target), std::string::npos) << "names the path: " << why;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.target << ": " << why;
  }
  // A message alone does not prove a refusal, so each target is looked at again: contents
  // unchanged, and the pipe, the device and the link still what they were, not replaced by a
  // regular file.
  EXPECT_EQ(read(path("letter.txt")), "Dear reader");
  EXPECT_EQ(read(path("readonly.doc")), kKind + "keep");
  EXPECT_TRUE(S_ISFIFO(modeOf(path("pipe.doc"))));
  EXPECT_TRUE(S_ISCHR(modeOf("/dev/null")));
  EXPECT_TRUE(S_ISLNK(modeOf(path("to-letter.doc"))));
  // Writing through the dangling link would have created its target.
  EXPECT_FALSE(fs::exists(path("nowhere.doc")));
  EXPECT_EQ(strayFiles({"letter.txt", "readonly.doc", "folder.doc", "pipe.doc", "to-letter.doc",
                        "dangling.doc"}),
            0);
}

TEST_F(SafeFileTest, ALinkIsWrittenThroughAndAPlantedNameIsNeverFollowed) {
  fs::create_directory(path("real"));
  put(path("real/project.doc"), kKind + "old");
  fs::create_symlink(path("real/project.doc"), path("link.doc"));
  EXPECT_EQ(write(path("link.doc"), kKind + "new"), "");
  // Renaming a finished file onto link.doc would replace the link itself, so the link has to be
  // resolved before the target is replaced.
  EXPECT_TRUE(S_ISLNK(modeOf(path("link.doc")))) << "the link stays a link";
  EXPECT_EQ(read(path("real/project.doc")), kKind + "new");

  // A link planted where an older writer put its temporary file leads nowhere now.
  put(path("victim"), "precious");
  fs::create_symlink(path("victim"), path("planted.doc.saving"));
  EXPECT_EQ(write(path("planted.doc"), kKind + "doc"), "");
  EXPECT_EQ(read(path("victim")), "precious");
  EXPECT_EQ(read(path("planted.doc")), kKind + "doc");
}

TEST_F(SafeFileTest, TheLongestNameFitsAndExclusiveNeverReplaces) {
  // The name is 250 + 4 = 254 bytes, one below the usual limit of 255. A temporary name built like
  // those below around the whole of it would need 1 + 254 + 15 = 270, so the name inside it must
  // be shortened.
  const std::string name = std::string(250, 'n') + ".doc";
  ASSERT_LE(name.size(), 255u);
  EXPECT_EQ(write(path(name), kKind + "long"), "");
  EXPECT_EQ(read(path(name)), kKind + "long");
  EXPECT_EQ(strayFiles({name}), 0);
  // The temporary name always fits, and cuts no character in two.
  const std::string accented = std::string(93, 'x') + "\xC3\xA9\xC3\xA9";
  // The dot, ".0123456789" and ".tmp" take 16 of the 110 bytes and leave 94 for the name. Byte 94
  // is the first half of a two-byte UTF-8 character, so the cut moves back to 93 and the result is
  // 109 bytes long.
  EXPECT_EQ(temporaryNameFor(accented, "0123456789", 110),
            "." + std::string(93, 'x') + ".0123456789.tmp");
  EXPECT_EQ(temporaryNameFor("a.doc", "0123456789", 255), ".a.doc.0123456789.tmp");

  // With exclusive set, even a file of the right kind is refused, while a name not yet taken is
  // written as before.
  m_rules.exclusive = true;
  EXPECT_NE(write(path(name), kKind + "again").find("exists"), std::string::npos);
  EXPECT_EQ(read(path(name)), kKind + "long");
  EXPECT_EQ(write(path("new.doc"), kKind + "x"), "");
  EXPECT_EQ(strayFiles({name, "new.doc"}), 0);
}

TEST_F(SafeFileTest, AFailureNamesItsReasonAndLeavesNothingBehind) {
  put(path("project.doc"), kKind + "old");
  if (::geteuid() == 0) {
    // Root may write anywhere; what it must keep is another user's ownership.
    struct passwd* nobody = ::getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "no user nobody";
    // Replacing a file by a new one would make root its owner, so the owner has to be given back
    // explicitly.
    ASSERT_EQ(::chown(path("project.doc").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    EXPECT_EQ(write(path("project.doc"), kKind + "new"), "");
    struct stat st {};
    ::stat(path("project.doc").c_str(), &st);
    EXPECT_EQ(st.st_uid, nobody->pw_uid) << "the owner is kept";
    EXPECT_EQ(read(path("project.doc")), kKind + "new");
    // A folder nobody may create files in, not even root.
    std::string why = write("/sys/zolmo-safefile-test.doc", kKind + "new");
    EXPECT_NE(why.find("Permission denied"), std::string::npos) << why;
    EXPECT_FALSE(fs::exists("/sys/zolmo-safefile-test.doc"));
    return;
  }
  // Without write permission on the folder no temporary file can be made in it, while project.doc
  // itself can still be read and checked. The failure therefore comes after the kind check has
  // accepted the file.
  fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
  std::string why = write(path("project.doc"), kKind + "new");
  EXPECT_NE(why.find("Permission denied"), std::string::npos) << why;
  fs::permissions(m_dir, fs::perms::owner_all);
  EXPECT_EQ(read(path("project.doc")), kKind + "old");
  EXPECT_EQ(strayFiles({"project.doc"}), 0);
}
