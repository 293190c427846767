// What the document reader takes must store into a file that it takes again, into the same
// bytes at every store: the bounds of the header (episode GUIDs) hold for the model too,
// histories without a usable episode store stably, and element tables hold only valid ids
// in order, each under its element's own id.

#include "model/ADocument.h"
#include "model/DocumentHistory.h"
#include "shell/document/CArchive.h"
#include "shell/document/MFCDoc.h"
#include "support/DocumentFiles.h"
#include "support/SampleDocuments.h"
#include "tarnel/AArchive.h"
#include "tarnel/Debug.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

void putU32(std::string& bytes, uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); }

std::string lengthPrefixed(const std::string& text) {
  std::string bytes;
  putU32(bytes, static_cast<uint32_t>(text.size()));
  return bytes + text;
}

// Where the model starts in a document stream, and where its stated size is.
struct Layout {
  size_t sizeAt = 0;
  size_t modelAt = 0;
};

Layout layoutOf(const std::string& doc) {
  size_t at = 12;
  for (int text = 0; text < 2; ++text) {
    uint32_t n = 0;
    std::memcpy(&n, &doc[at], 4);
    at += 4 + n;
  }
  return {at, at + 12};
}

// The document with `from` replaced by `to` once in its model, its size and checksum made
// to match again, as if the program had stored it so: in the format that holds the model's
// archive stream as it is.
std::string replacedInModel(const std::string& doc, const std::string& from, const std::string& to,
                            size_t occurrence = 0) {
  const std::string unpacked = asUnpackedDocument(doc);
  const Layout l = layoutOf(unpacked);
  std::string model = unpacked.substr(l.modelAt);
  size_t at = model.find(from);
  for (size_t i = 0; i < occurrence && at != std::string::npos; ++i) at = model.find(from, at + 1);
  EXPECT_NE(at, std::string::npos) << "the model does not hold what is to be replaced";
  if (at == std::string::npos) return unpacked;
  model.replace(at, from.size(), to);
  std::string bytes = unpacked.substr(0, l.sizeAt);
  const uint64_t size = model.size();
  bytes.append(reinterpret_cast<const char*>(&size), 8);
  bytes.append(4, '\0');
  bytes += model;
  resealDocument(bytes);
  return bytes;
}

std::string storedBytes(MFCDoc& shell) {
  CArchive ar(CArchive::store);
  shell.Serialize(ar);
  return ar.getBuffer();
}

// Reads `bytes`; on success the document is stored twice and read back, and every store
// must give the same bytes. The refusal's message otherwise.
std::string readStoreRead(const std::string& bytes) {
  CArchive ar(CArchive::load, bytes);
  MFCDoc shell;
  try {
    shell.Serialize(ar);
  } catch (const Archive::Exception& e) {
    return e.what();
  }
  const std::string first = storedBytes(shell);
  EXPECT_EQ(storedBytes(shell), first) << "a second store gives other bytes";
  CArchive back(CArchive::load, first);
  MFCDoc second;
  try {
    second.Serialize(back);
  } catch (const Archive::Exception& e) {
    ADD_FAILURE() << "what was read stores into a file that does not read: " << e.what();
    return e.what();
  }
  EXPECT_EQ(storedBytes(second), first) << "read back, the document stores other bytes";
  return "";
}

class DocumentLimitsTest : public ::testing::Test {
protected:
  DocumentLimitsTest() {
    fillSampleDocument(m_shell, UT_Metric);
    m_stored = storedBytes(m_shell);
    CArchive ar(CArchive::load, m_stored);
    m_guid = DocumentFileHeader::load(ar).currentEpisodeGuid.astr();
  }

  // Developer warnings ("Why no episode?") are expected of some histories here.
  ScopedWarnCapture m_warnings;
  MFCDoc m_shell;
  std::string m_stored;
  std::string m_guid;
};

} // namespace

TEST_F(DocumentLimitsTest, AnEpisodeGuidAtTheHeadersBoundRoundTripsAndOnePastItIsRefused) {
  ASSERT_EQ(m_guid.size(), 38u);
  ASSERT_EQ(m_shell.getADocument()->getHistory().getEpisodeCount(), 1);
  const std::string guid = lengthPrefixed(m_guid);
  struct Case {
    size_t length;
    const char* refusal; // empty: read, stored and read back byte for byte
  } cases[] = {
      {38, ""},
      {256, ""},
      {257, "an episode GUID of the document's history is longer than 256 bytes"},
      {4000, "an episode GUID of the document's history is longer than 256 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string doc =
        replacedInModel(m_stored, guid, lengthPrefixed(std::string(c.length, 'g')));
    EXPECT_EQ(readStoreRead(doc), c.refusal);
  }
  // Multi-byte characters count by their bytes, as the header counts them.
  const std::string wide = "\xC3\xA9";
  std::string at, past;
  for (int i = 0; i < 128; ++i) at += wide;
  past = at + "g";
  EXPECT_EQ(readStoreRead(replacedInModel(m_stored, guid, lengthPrefixed(at))), "");
  EXPECT_NE(readStoreRead(replacedInModel(m_stored, guid, lengthPrefixed(past))), "");
}

TEST_F(DocumentLimitsTest, HistoriesWithoutAUsableEpisodeStoreTheSameBytesAtEveryStore) {
  // A second episode: the document changed after it was stored once.
  ADocument* doc = m_shell.getADocument();
  const std::string firstStore = storedBytes(m_shell);
  doc->beginUndoTransaction(33041, ElementId(), false);
  doc->setDisplayAccuracy(5);
  doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  doc->getHistoryForWrite().markCurrentEpisodeUsed();
  const std::string two = storedBytes(m_shell);
  ASSERT_EQ(doc->getHistory().getEpisodeCount(), 2);
  const std::string g0 = lengthPrefixed(doc->getHistory().getEpisode(0).getGuid().astr());
  const std::string g1 = lengthPrefixed(doc->getHistory().getEpisode(1).getGuid().astr());
  std::string one, none, twoEpisodes, oneEpisode;
  putU32(one, 1);
  putU32(none, 0);
  putU32(twoEpisodes, 2);
  putU32(oneEpisode, 1);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"as stored", two},
      {"episodes cleared", replacedInModel(firstStore, one + lengthPrefixed(m_guid), none)},
      {"the only GUID empty", replacedInModel(firstStore, lengthPrefixed(m_guid), none)},
      {"the first GUID empty", replacedInModel(two, g0, none)},
      {"the last GUID empty", replacedInModel(two, g1, none)},
      {"both GUIDs empty", replacedInModel(replacedInModel(two, g0, none), g1, none)},
      {"shortened", replacedInModel(two, twoEpisodes + g0 + g1, oneEpisode + g0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readStoreRead(c.bytes), "");
  }
}

TEST_F(DocumentLimitsTest, ElementIdsThatAreInvalidOutOfOrderOrNotTheElementsOwnAreRefused) {
  // An element under an id that occurs nowhere else in the stream, after all the others.
  ADocument* doc = m_shell.getADocument();
  const int32_t id = 0x05A5A5A5;
  doc->beginUndoTransaction(33041, ElementId(), false);
  doc->addElement(
      new ParamElemCategory(ControlledDocAccess(doc), ElementId(-2000011), EOS_Elem, ParamTypeText),
      ElementId(id));
  doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  const std::string stored = storedBytes(m_shell);
  auto u32 = [](int32_t v) {
    std::string b;
    putU32(b, static_cast<uint32_t>(v));
    return b;
  };
  // The record's id comes first, the element's own id later in the element.
  struct Case {
    const char* name;
    std::string bytes;
    const char* refusal;
  } cases[] = {
      {"as stored", stored, ""},
      {"record id -1", replacedInModel(stored, u32(id), u32(-1)),
       "the element table holds an invalid id"},
      {"both ids -1", replacedInModel(replacedInModel(stored, u32(id), u32(-1)), u32(id), u32(-1)),
       "the element table holds an invalid id"},
      {"record id out of order", replacedInModel(stored, u32(id), u32(2)),
       "the element table holds id 2 after id "},
      {"record id not the element's", replacedInModel(stored, u32(id), u32(id + 1)),
       "the element table holds the element of id 94741925 under id 94741926"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string why = readStoreRead(c.bytes);
    if (*c.refusal == '\0')
      EXPECT_EQ(why, "");
    else
      EXPECT_EQ(why.rfind(c.refusal, 0), 0u) << why;
  }
}
