// Document exchange's services to the document: the upgrade step of documents read from a
// file, the linked-file record and the clipboard.

#include "exchange/DocumentUpgrade.h"
#include "exchange/LinkedFileInfo.h"
#include "model/ADocument.h"
#include "shell/document/CArchive.h"
#include "shell/document/MFCDoc.h"
#include "support/DocumentFiles.h"
#include "tarnel/AArchive.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgr.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace {

// The upgrade tests hand version numbers straight to upgradeDocument, then send a whole stored
// document through the reader with its version byte patched. The linked-file tests work at two
// levels. The fixture edits the record that belongs to a document, inside undo transactions, so
// that what gets recorded and undone can be checked. The merge tests use free-standing records
// with no document and look only at which links arrive and which ids they carry.
constexpr int kName = 33041;

TEST(DocumentUpgrade, NewerVersionsAndVersionsBelowOneAreRefused) {
  // The current version is upgraded too (some rows run on every read): it needs a document.
  MFCDoc shell;
  shell.OnNewDocument(UT_Metric);
  EXPECT_NO_THROW(upgradeDocument(shell.getADocument(), 123));
  struct Case {
    int32_t version;
    const char* says;
  } cases[] = {{0, "data version 0"},
               {-1, "data version -1"},
               {124, "newer"},
               {100000, "data version 100000"},
               {INT32_MIN, "damaged"}};
  for (const Case& c : cases) {
    try {
      // The null document is enough here, since a refused version has to throw before the document
      // is touched.
      upgradeDocument(nullptr, c.version);
      ADD_FAILURE() << c.version << " was accepted";
    } catch (const Archive::Exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

// The document's own level of the stream records its data version after its class name.
std::string withDocumentVersion(const std::string& stored, uint8_t version) {
  std::string bytes = asUnpackedDocument(stored);
  // The pattern is the nine letters of the class name followed by 123 as four bytes, lowest first.
  // It matches only while documents are stored at version 123, so it has to change when that
  // number does; otherwise the search fails and callers get an empty string.
  const std::string level = std::string("ADocument") + char(123) + std::string(3, '\0');
  size_t at = bytes.find(level);
  if (at == std::string::npos) return std::string();
  // Offset 9 is the lowest version byte, just past the name. The three bytes after it stay zero,
  // so writing 124 makes the whole number 124.
  bytes[at + 9] = static_cast<char>(version);
  resealDocument(bytes);
  return bytes;
}

TEST(DocumentUpgrade, AFileOfAnotherDataVersionIsRefusedWhenRead) {
  ScopedWarnCapture warnings;
  MFCDoc shell;
  shell.OnNewDocument(UT_Metric);
  CArchive stored(CArchive::store);
  shell.Serialize(stored);
  // 0 and 124 lie just outside the accepted range of 1 to 123.
  for (uint8_t version : {uint8_t(0), uint8_t(124)}) {
    std::string bytes = withDocumentVersion(stored.getBuffer(), version);
    ASSERT_FALSE(bytes.empty()) << "the document's level was not found in the stream";
    CArchive ar(CArchive::load, bytes);
    MFCDoc reader;
    try {
      reader.Serialize(ar);
      ADD_FAILURE() << "version " << int(version) << " was read";
    } catch (const Archive::Exception& e) {
      EXPECT_NE(std::string(e.what()).find("data version " + std::to_string(version)),
                std::string::npos)
          << e.what();
    }
    EXPECT_EQ(reader.getADocument(), nullptr);
  }
  // The unchanged stream reads, and so does an older one, which is upgraded.
  for (const std::string& bytes :
       {stored.getBuffer(), withDocumentVersion(stored.getBuffer(), 122)}) {
    CArchive ar(CArchive::load, bytes);
    MFCDoc reader;
    EXPECT_NO_THROW(reader.Serialize(ar));
    EXPECT_NE(reader.getADocument(), nullptr);
  }
}

class LinkedFilesTest : public ::testing::Test {
protected:
  LinkedFilesTest() {
    m_shell.OnNewDocument(UT_Metric);
    m_doc = m_shell.getADocument();
    m_links = getAppInfoAs<LinkedFileInfo>(m_doc, AIT_LinkedFileInfo);
    m_undo = dynamic_cast<UndoMgr*>(m_doc->getUndoMgrForWrite());
  }
  void begin() { m_doc->beginUndoTransaction(kName, ElementId(), false); }
  void end() { m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kName); }

  // Declared first, so it is built before the shell and destroyed after it, and covers warnings
  // from both.
  ScopedWarnCapture m_warnings;
  MFCDoc m_shell;
  ADocument* m_doc = nullptr;
  LinkedFileInfo* m_links = nullptr;
  UndoMgr* m_undo = nullptr;
};

TEST_F(LinkedFilesTest, ANewRecordIsEmptyAndChangesAreRecordedOnlyWhenSomethingChanges) {
  ASSERT_NE(m_links, nullptr);
  EXPECT_EQ(m_links->getNumLinks(), 0);
  // The string starts out filled so that the check below can tell a cleared path from an untouched
  // one.
  AString dir("x");
  EXPECT_FALSE(m_links->usePathName(&dir));
  EXPECT_TRUE(dir.isEmpty());

  begin();
  m_links->addLinkData(ElementId(5), AString("a.dxf"), LFS_Loaded, 10, AString("/d/a.dxf"));
  m_links->addLinkData(ElementId(6), AString("b.dxf"), LFS_Loaded, 20, AString("/d/b.dxf"));
  m_links->addLinkData(ElementId(7), AString("c.dxf"), LFS_Unloaded, 30, AString("/d/c.dxf"));
  end();
  EXPECT_TRUE(m_links->isLoaded(ElementId(5)));
  EXPECT_FALSE(m_links->isLoaded(ElementId(7)));
  EXPECT_FALSE(m_links->isLoaded(ElementId(99)));

  begin();
  // Each of these four calls repeats a value already held: index 0 is id 5, loaded above; id 7 was
  // added unloaded; index 1 already names id 6; and a new record uses no path name.
  m_links->setStatus(0, LFS_Loaded);
  m_links->setStatus(ElementId(7), LFS_Unloaded);
  m_links->setSymbolId(1, ElementId(6));
  m_links->setUsePathName(false, AString());
  EXPECT_TRUE(m_undo->isTransactionClean()) << "setting the current values records nothing";
  // Only b.dxf at index 1 goes, so id 7 moves from index 2 to index 1.
  m_links->removeLinkData(1, 1);
  EXPECT_EQ(m_undo->getOpenRecords().size(), 1);
  end();
  ASSERT_EQ(m_links->getNumLinks(), 2);
  EXPECT_EQ(m_links->getSymbolId(1), ElementId(7));

  m_undo->undoTransactions(1);
  // The record is fetched again, so the check does not depend on m_links still pointing at the
  // document's record after the undo.
  auto* restored = getAppInfoAs<LinkedFileInfo>(m_doc, AIT_LinkedFileInfo);
  EXPECT_EQ(restored->getNumLinks(), 3);
}

TEST(LinkedFiles, MergingAppendsOnlyLinksOfFilesNotLinkedYet) {
  LinkedFileInfo mine;
  mine.addLinkData(ElementId(1), AString("a.dxf"), LFS_Loaded, 1, AString("/a.dxf"));
  LinkedFileInfo theirs;
  theirs.addLinkData(ElementId(2), AString("a.dxf"), LFS_Loaded, 1, AString("/a.dxf"));
  theirs.addLinkData(ElementId(3), AString("b.dxf"), LFS_Unloaded, 2, AString("/b.dxf"));
  theirs.addLinkData(ElementId(4), AString("b.dxf"), LFS_Unloaded, 2, AString("/b.dxf"));
  qel::Map<Identifier, Identifier> copies;
  for (int id : {2, 3, 4}) copies.insert(ElementId(id), ElementId(id + 100));
  // a.dxf is already linked and is skipped. Both b.dxf links are appended, because a file counts
  // as linked only if it was there before the merge: 1 + 2 = 3.
  mine.mergeIntoSelf({}, &theirs, {}, copies);
  ASSERT_EQ(mine.getNumLinks(), 3);
  EXPECT_EQ(mine.getSymbolId(1), ElementId(103));
  EXPECT_EQ(mine.getSymbolId(2), ElementId(104));
  mine.mergeIntoSelf({}, nullptr, {}, copies);
  EXPECT_EQ(mine.getNumLinks(), 3);
}

// A merged link names the copy of its symbol; one whose symbol did not come over is left out,
// so that no link names another element of this document, or none.
TEST(LinkedFiles, MergedLinksNameTheCopiesOfTheirSymbols) {
  LinkedFileInfo theirs;
  theirs.addLinkData(ElementId(10), AString("a.dxf"), LFS_Loaded, 1, AString("/a.dxf"));
  theirs.addLinkData(ElementId(11), AString("b.dxf"), LFS_Loaded, 2, AString("/b.dxf"));
  theirs.addLinkData(ElementId(12), AString("c.dxf"), LFS_Unloaded, 3, AString("/c.dxf"));
  qel::Map<Identifier, Identifier> copies;
  // Id 11 gets no copy, so b.dxf is missing from the expected links of both cases.
  copies.insert(ElementId(10), ElementId(50));
  copies.insert(ElementId(12), ElementId(52));
  struct Case {
    const char* what;
    qel::Set<ElementId> notTaken;
    std::vector<std::pair<int, const char*>> expected;
  } cases[] = {
      {"every mapped symbol", {}, {{50, "/a.dxf"}, {52, "/c.dxf"}}},
      {"one not taken", {ElementId(12)}, {{50, "/a.dxf"}}},
  };
  for (const Case& c : cases) {
    // A fresh record for each case keeps the files merged by one from counting as already linked
    // in the next.
    LinkedFileInfo mine;
    // The set of ids not taken outranks the map: in the second case 12 still maps to 52, yet its
    // link is left out.
    mine.mergeIntoSelf({}, &theirs, c.notTaken, copies);
    // This has to stop the test on a mismatch, because the loop below indexes the expected links
    // by the actual count.
    ASSERT_EQ(mine.getNumLinks(), int(c.expected.size())) << c.what;
    for (int i = 0; i < mine.getNumLinks(); ++i) {
      EXPECT_EQ(mine.getSymbolId(i), ElementId(c.expected[i].first)) << c.what;
      EXPECT_EQ(mine.getFullName(i), AString(c.expected[i].second)) << c.what;
    }
  }
}

} // namespace
