// Document files as a user and an attacker meet them: any damaged byte is refused before
// the model is read, the header and its lengths are checked before the file is read, and a
// save replaces only a document.
#include "shell/document/CArchive.h"
#include "shell/document/MFCDoc.h"
#include "support/DocumentFiles.h"
#include "support/SampleDocuments.h"
#include "tarnel/AArchive.h"
#include "tarnel/Debug.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Only Archive::Exception counts as a refusal; another exception escapes and fails the test. The
// text in why is written on refusal alone, so after a successful read it keeps its earlier value.
bool reads(const std::string& bytes, std::string* why = nullptr) {
  CArchive ar(CArchive::load, bytes);
  MFCDoc reader;
  try {
    reader.Serialize(ar);
    return true;
  } catch (const Archive::Exception& e) {
    if (why) *why = e.what();
    return false;
  }
}

// The folder name joins the process id and the test name, so tests in parallel processes keep
// apart, and it is emptied before use and removed afterwards.
class DocumentFileTest : public ::testing::Test {
protected:
  DocumentFileTest() {
    m_dir = fs::temp_directory_path() /
            ("zolmo_docfile_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  ~DocumentFileTest() override { fs::remove_all(m_dir); }
  std::string path(const char* name) const { return (m_dir / name).string(); }

  ScopedWarnCapture m_warnings;
  fs::path m_dir;
};

} // namespace

TEST_F(DocumentFileTest, EveryChangedByteIsRefused) {
  for (UnitsType units : {UT_Metric, UT_Imperial}) {
    const std::string good = sampleDocumentBytes(units);
    // The untouched bytes must read first, or the refusals below would prove nothing about the
    // changes.
    ASSERT_TRUE(reads(good));
    int accepted = 0;
    // Each byte is tried with its lowest and its highest bit flipped, so a document of 1000 bytes
    // is read 2000 times. A failure is recorded without stopping, so every accepted position is
    // reported.
    for (size_t i = 0; i < good.size(); ++i)
      for (unsigned char flip : {0x01, 0x80}) {
        std::string bad = good;
        bad[i] = static_cast<char>(bad[i] ^ flip);
        if (reads(bad)) {
          ++accepted;
          ADD_FAILURE() << "byte " << i << " ^ " << int(flip) << " was read";
        }
      }
    EXPECT_EQ(accepted, 0) << "of " << good.size() * 2;
    // A change inside the model is named as damage.
    std::string bad = good;
    // The model stands at the end of the document, so the third byte from the end belongs to it.
    bad[bad.size() - 3] ^= 0x10;
    std::string why;
    EXPECT_FALSE(reads(bad, &why));
    EXPECT_NE(why.find("the document is damaged"), std::string::npos) << why;
  }
}

TEST_F(DocumentFileTest, ADamagedButResealedModelIsStillCheckedValueByValue) {
  // The checksum is one guard; a document stored with a bad value (as a faulty program
  // could) meets the reader's own checks.
  const std::string good = sampleDocumentBytes(UT_Metric);
  // The six values of the sample's units: metric, millimetres to 3 places, decimal degrees
  // to 3 places, slopes as angles.
  std::string bytes = asUnpackedDocument(good);
  const char stored[] = {0, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0};
  // The length is passed because the bytes contain zeros, and a plain C string would end at the
  // first one.
  size_t at = bytes.find(std::string(stored, sizeof stored));
  ASSERT_NE(at, std::string::npos);
  // The values are four bytes each with the low byte first, so offset 4 is the low byte of the
  // second value, turning 2 into 7.
  bytes[at + 4] = 7; // display units 7
  // Without this the checksum would refuse the document first and the check of the value would not
  // be reached.
  resealDocument(bytes);
  std::string why;
  EXPECT_FALSE(reads(bytes, &why));
  EXPECT_NE(why.find("not one of the values"), std::string::npos) << why;
}

TEST_F(DocumentFileTest, TheHeaderAndItsLengthsAreCheckedBeforeTheFileIsRead) {
  const std::string good = sampleDocumentBytes(UT_Metric);
  // A huge sparse file: a document's header, and then far more than the header states.
  {
    // The inner scope closes the stream, so the header is on disk before truncate extends the file
    // with zeros to 1 GiB.
    std::ofstream out(path("huge.zmo"), std::ios::binary);
    out.write(good.data(), static_cast<std::streamsize>(good.size()));
  }
  ASSERT_EQ(::truncate(path("huge.zmo").c_str(), off_t(1) << 30), 0);
  // And a file that is all zeros.
  { std::ofstream(path("zeros.zmo")); }
  ASSERT_EQ(::truncate(path("zeros.zmo").c_str(), off_t(1) << 30), 0);

  for (const char* name : {"huge.zmo", "zeros.zmo"}) {
    // On Linux ru_maxrss is the peak memory of the process in kilobytes, so the difference is how
    // far the peak rose during the open.
    struct rusage before {
    }, after{};
    ::getrusage(RUSAGE_SELF, &before);
    auto start = std::chrono::steady_clock::now();
    MFCDoc shell;
    EXPECT_FALSE(shell.OnOpenDocument(AString(path(name))));
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(seconds, 0.5) << name;
    // The limit is 100 MiB against a file of 1 GiB, so holding the whole file in memory would
    // fail.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 100 * 1024) << name << ": kilobytes more";
    EXPECT_FALSE(shell.getLastError().empty());
  }
  // The loop asks only for some message; here the huge file is opened again to check which one it
  // gives.
  MFCDoc shell;
  EXPECT_FALSE(shell.OnOpenDocument(AString(path("huge.zmo"))));
  EXPECT_NE(shell.getLastError().find("data after the model"), std::string::npos)
      << shell.getLastError();
}

TEST_F(DocumentFileTest, ALargeFileWhoseHeaderStatesItsSizeIsCheckedInLittleMemory) {
  // A document's header that states the whole of a large file as its model: the checksum
  // refuses it, taken before any of the model is kept.
  const std::string good = sampleDocumentBytes(UT_Metric);
  const off_t size = off_t(96) << 20;
  // The header starts with 12 bytes and two texts, each a four-byte length and its characters.
  // With texts of 5 and 7 bytes the size field is at 12 + 9 + 11 = 32.
  size_t sizeAt = 12;
  for (int text = 0; text < 2; ++text) {
    uint32_t n = 0;
    std::memcpy(&n, &good[sizeAt], 4);
    sizeAt += 4 + n;
  }
  std::string head = good;
  // Subtracts everything before the model: the size field sits at sizeAt and the model begins 12
  // bytes later. With sizeAt at 32 this is 100663296 - 44 = 100663252. The header then agrees with
  // the file length, so the refusal must come from the checksum.
  const uint64_t stated = static_cast<uint64_t>(size) - (sizeAt + 12);
  std::memcpy(&head[sizeAt], &stated, 8);
  {
    std::ofstream out(path("large.zmo"), std::ios::binary);
    out.write(head.data(), static_cast<std::streamsize>(head.size()));
  }
  ASSERT_EQ(::truncate(path("large.zmo").c_str(), size), 0);
  struct rusage before {
  }, after{};
  ::getrusage(RUSAGE_SELF, &before);
  MFCDoc shell;
  EXPECT_FALSE(shell.OnOpenDocument(AString(path("large.zmo"))));
  ::getrusage(RUSAGE_SELF, &after);
  EXPECT_NE(shell.getLastError().find("the document is damaged"), std::string::npos)
      << shell.getLastError();
  // The peak may rise by 16 MiB, a sixth of the file's 96 MiB, so the model cannot have been held
  // whole.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 16 * 1024) << "kilobytes more";
}

TEST_F(DocumentFileTest, DocumentsOfTheUnpackedFormatReadAndStoreAsThePackedOne) {
  for (UnitsType units : {UT_Metric, UT_Imperial}) {
    const std::string packed = sampleDocumentBytes(units);
    const std::string unpacked = asUnpackedDocument(packed);
    // Bytes 8 to 11 hold the format number, 2 for unpacked and 3 for packed. The explicit length
    // keeps the zero bytes in the expected string.
    ASSERT_EQ(unpacked.substr(8, 4), std::string("\x02\0\0\0", 4));
    ASSERT_EQ(packed.substr(8, 4), std::string("\x03\0\0\0", 4));
    EXPECT_LT(packed.size() * 4, unpacked.size()) << "packing takes most of the bytes out";
    for (const std::string* bytes : {&packed, &unpacked}) {
      CArchive ar(CArchive::load, *bytes);
      MFCDoc shell;
      ASSERT_NO_THROW(shell.Serialize(ar));
      CArchive again(CArchive::store);
      shell.Serialize(again);
      // Both forms must store to the same packed bytes, so reading the older form loses nothing
      // that the packed one keeps.
      EXPECT_EQ(again.getBuffer(), packed) << "stored again byte for byte, packed";
    }
  }
}

TEST_F(DocumentFileTest, APackedModelIsUnpackedNoFurtherThanItsStatedSize) {
  const std::string good = sampleDocumentBytes(UT_Metric);
  // Steps over the 12 leading bytes and the two length-prefixed texts to the size field, then 12
  // bytes more to the model.
  size_t modelAt = 12;
  for (int text = 0; text < 2; ++text) {
    uint32_t n = 0;
    std::memcpy(&n, &good[modelAt], 4);
    modelAt += 4 + n;
  }
  const size_t sizeAt = modelAt;
  modelAt += 12;
  uint64_t unpacked = 0;
  // The model itself begins with eight bytes that state its unpacked size, ahead of the packed
  // frame.
  std::memcpy(&unpacked, &good[modelAt], 8);
  // The model as stored changed, its length in the header and its checksum made to match.
  auto withModel = [&](std::string model) {
    std::string bytes = good.substr(0, modelAt) + model;
    const uint64_t size = model.size();
    std::memcpy(&bytes[sizeAt], &size, 8);
    // Resealing comes last, once the model and its stated length are final, so that the reader
    // gets past the checksum to the unpacking.
    resealDocument(bytes);
    return bytes;
  };
  // Changes only the unpacked size stated inside the model; the stored length stays as it was.
  auto statingSize = [&](uint64_t size) {
    std::string model = good.substr(modelAt);
    std::memcpy(&model[0], &size, 8);
    return withModel(model);
  };
  std::string flipped = good.substr(modelAt);
  flipped[flipped.size() / 2] ^= 0x5A;
  // An empty message marks the case that must read. Of the cut models, five bytes are too few for
  // the eight-byte size, while eight hold the size and no frame at all.
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"as stored", good, ""},
      {"a damaged byte, resealed", withModel(flipped), "its model cannot be unpacked"},
      {"a stated size one short", statingSize(unpacked - 1), "does not match the stated one"},
      {"a stated size one more", statingSize(unpacked + 1), "does not match the stated one"},
      {"a stated size past any document", statingSize(uint64_t(1) << 40), "too large"},
      {"no stated size", withModel(good.substr(modelAt, 5)), "ends inside"},
      {"the frame cut", withModel(good.substr(modelAt, good.size() - modelAt - 3)),
       "cannot be unpacked"},
      {"bytes after the frame", withModel(good.substr(modelAt) + "x"), "cannot be unpacked"},
      {"no frame", withModel(good.substr(modelAt, 8)), "cannot be unpacked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_EQ(reads(c.bytes, &why), *c.message == '\0') << why;
    // An empty text is found at position 0 of any string, so this also holds for the case that
    // reads.
    EXPECT_NE(why.find(c.message), std::string::npos) << why;
  }
}

TEST_F(DocumentFileTest, ASaveReplacesOnlyADocument) {
  MFCDoc shell;
  fillSampleDocument(shell, UT_Imperial);
  { std::ofstream(path("notes.txt")) << "my notes"; }
  EXPECT_FALSE(shell.OnSaveDocument(AString(path("notes.txt"))));
  EXPECT_NE(shell.getLastError().find("not replaced"), std::string::npos) << shell.getLastError();
  std::ifstream in(path("notes.txt"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "my notes");
  // Either a modified flag still set or a path still empty shows that the refused save was not
  // taken as done.
  EXPECT_TRUE(shell.IsModified() || shell.GetPathName().isEmpty()) << "nothing was saved";

  ASSERT_TRUE(shell.OnSaveDocument(AString(path("project.zmo")))) << shell.getLastError();
  ::chmod(path("project.zmo").c_str(), 0600);
  // The second save goes over the existing project, whose mode was narrowed to 0600 just before.
  ASSERT_TRUE(shell.OnSaveDocument(AString(path("project.zmo")))) << shell.getLastError();
  struct stat st {};
  ::stat(path("project.zmo").c_str(), &st);
  // The mask keeps the permission bits alone, since st_mode also carries the file type.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "a document saved over keeps its permissions";
  MFCDoc reopened;
  EXPECT_TRUE(reopened.OnOpenDocument(AString(path("project.zmo")))) << reopened.getLastError();
}
