/*
 * Checks the episode value types and the pairing of episodes between two document histories. The
 * tests go from the class registry to in-memory behaviour, then through AArchive to stored bytes
 * and back, and end with the maps and sets of an EpisodeCorrespondence. An episode is recognised
 * by its GUID, while an EpisodeId here is its index in one history, so one index may mean
 * different episodes on the two sides.
 */
#include "model/Episode.h"
#include "model/DocumentHistory.h"
#include "model/ElementHistory.h"
#include "model/EpisodeCorrespondence.h"
#include "model/EpisodeId.h"

#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/AObject.h"
#include "tarnel/QelSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps the table's order, so a comparison with a vector checks the order of the stored fields as
// well as their names.
std::vector<std::string> storedFieldNames(const ARuntimeClass& cls) {
  std::vector<std::string> names;
  for (const ADDEntry& e : cls.table()->entries()) names.emplace_back(e.name());
  return names;
}

} // namespace

TEST(EpisodeClasses, AreRegisteredUnderTheirNamesWithTheirStoredFields) {
  struct Case {
    const char* name;
    ARuntimeClass::Shape shape;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"EpisodeId", ARuntimeClass::Shape::Value, {"m_id"}},
      {"Episode", ARuntimeClass::Shape::Value, {"m_guid"}},
      {"ElementHistory",
       ARuntimeClass::Shape::Value,
       {"m_creationDate", "m_lastModificationDate", "m_originalId"}},
      // The two session flags are not stored.
      {"DocumentHistory", ARuntimeClass::Shape::Object, {"m_episodes", "m_firstEpisodeId"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ARuntimeClass* cls = ARuntimeClass::Find(c.name);
    // An assertion rather than an expectation, because the lines below dereference the pointer; a
    // failure ends the whole test, leaving later cases unchecked.
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->shape(), c.shape);
    EXPECT_EQ(cls->table()->version(), 1u);
    // An episode checks its GUID once read; the others have nothing to do.
    EXPECT_EQ(cls->table()->postReadStep() != nullptr, std::string(c.name) == "Episode");
    EXPECT_TRUE(cls->table()->oldFields().empty());
    EXPECT_EQ(storedFieldNames(*cls), c.fields);
  }
  EXPECT_EQ(DocumentHistory::classInfo().base(), &AObject::classInfo());
  EXPECT_TRUE(DocumentHistory::classInfo().isCreatable());
}

TEST(EpisodeId, DefaultsToInvalidAndOrdersBySignedValue) {
  EXPECT_EQ(EpisodeId().asInteger(), -1);
  EXPECT_EQ(EpisodeId(3), EpisodeId(3));
  EXPECT_NE(EpisodeId(3), EpisodeId(4));
  EXPECT_LT(EpisodeId(-2), EpisodeId(-1));
  // An unsigned comparison would turn -1 into the largest value and sort it after 0.
  EXPECT_LT(EpisodeId(-1), EpisodeId(0));
  EXPECT_FALSE(EpisodeId(5) < EpisodeId(5));

  qel::Set<EpisodeId> set{EpisodeId(4), EpisodeId(-2), EpisodeId(0), EpisodeId(4)};
  std::vector<int> order;
  for (EpisodeId e : set) order.push_back(e.asInteger());
  EXPECT_EQ(order, (std::vector<int>{-2, 0, 4}));
}

TEST(Episode, NewEpisodesGetTheirOwnGuidAndCopiesKeepIt) {
  Episode a, b;
  EXPECT_TRUE(a.isValid());
  EXPECT_EQ(a.getGuid().getLength(), 38); // "{8-4-4-4-12}"
  EXPECT_NE(a.getGuid(), b.getGuid());

  Episode copy = a;
  EXPECT_EQ(copy.getGuid(), a.getGuid());
  copy = b;
  EXPECT_EQ(copy.getGuid(), b.getGuid());

  // Ordered by GUID text, one way or the other but never both.
  EXPECT_NE(a < b, b < a);
  EXPECT_FALSE(a < Episode(a));

  // The copy last took b's GUID, so b staying valid shows that clearing does not reach the episode
  // it was assigned from.
  copy.clear();
  EXPECT_FALSE(copy.isValid());
  EXPECT_TRUE(copy.getGuid().isEmpty());
  EXPECT_TRUE(b.isValid());
}

TEST(EpisodeStoredForms, ValueClassesRoundTripAndTruncationsAreRefused) {
  const EpisodeId upgrade(EpisodeId::kUpgrade);
  EpisodeId readId;
  AArchive::loadValue(AArchive::storeValue(&upgrade, EpisodeId::classInfo()), &readId,
                      EpisodeId::classInfo());
  EXPECT_EQ(readId, upgrade);

  // Each new episode makes its own GUID, so the two can match only if loading replaced the one
  // readEpisode started with.
  const Episode episode;
  Episode readEpisode;
  AArchive::loadValue(AArchive::storeValue(&episode, Episode::classInfo()), &readEpisode,
                      Episode::classInfo());
  EXPECT_EQ(readEpisode.getGuid(), episode.getGuid());

  const ElementHistory history(ElementId(17), EpisodeId(2), EpisodeId(5));
  const std::string bytes = AArchive::storeValue(&history, ElementHistory::classInfo());
  ElementHistory read;
  // All three start at -1, so the values 17, 2 and 5 found later must come from the stored bytes.
  EXPECT_EQ(read.m_originalId, ElementId(-1));
  EXPECT_EQ(read.m_creationDate, EpisodeId(-1));
  EXPECT_EQ(read.m_lastModificationDate, EpisodeId(-1));
  AArchive::loadValue(bytes, &read, ElementHistory::classInfo());
  EXPECT_EQ(read.m_originalId, ElementId(17));
  EXPECT_EQ(read.m_creationDate, EpisodeId(2));
  EXPECT_EQ(read.m_lastModificationDate, EpisodeId(5));

  // Stops one short of the full length, so each proper prefix is tried, including the empty one at
  // n = 0. A fresh target each time keeps one failed load from affecting the next.
  for (size_t n = 0; n < bytes.size(); ++n) {
    ElementHistory partial;
    EXPECT_THROW(AArchive::loadValue(std::string_view(bytes).substr(0, n), &partial,
                                     ElementHistory::classInfo()),
                 Archive::Exception)
        << "prefix of " << n << " bytes";
  }
}

// --- EpisodeCorrespondence ---------------------------------------------------------------

TEST(EpisodeCorrespondence, AlwaysPairsTheUpgradeEpisodeWithItself) {
  EpisodeCorrespondence empty;
  // The second argument is -1, the default id, so getting -2 back shows that the pair is really
  // present.
  EXPECT_EQ(empty.m_activeToOther.lookup(EpisodeId(-2), EpisodeId()), EpisodeId(-2));
  EXPECT_EQ(empty.m_otherToActive.lookup(EpisodeId(-2), EpisodeId()), EpisodeId(-2));
  EXPECT_EQ(empty.m_activeToOther.size(), 1);
  EXPECT_TRUE(empty.m_onlyActive.isEmpty());
  EXPECT_TRUE(empty.m_onlyOther.isEmpty());

  // Two histories without a common GUID: every episode is only on its side.
  DocumentHistory active, other;
  // Each history generates its own GUIDs, so index 0 exists on both sides yet does not pair; the
  // sizes of 1 below are the upgrade pair alone.
  active.setEpisodeCount(2);
  other.setEpisodeCount(3);
  EpisodeCorrespondence corr(active, other);
  EXPECT_EQ(corr.m_activeToOther.size(), 1);
  EXPECT_EQ(corr.m_otherToActive.size(), 1);
  EXPECT_EQ(corr.m_onlyActive, (qel::Set<EpisodeId>{EpisodeId(0), EpisodeId(1)}));
  EXPECT_EQ(corr.m_onlyOther, (qel::Set<EpisodeId>{EpisodeId(0), EpisodeId(1), EpisodeId(2)}));
}

TEST(EpisodeCorrespondence, PairsSharedGuidsByTheirIndexInEachHistory) {
  // Two copies of one project: three shared episodes, then each its own.
  DocumentHistory active;
  // The copy must be taken at a count of 3: episodes 0 to 2 then share GUIDs, while those added
  // afterwards differ even at the same index 3.
  active.setEpisodeCount(3);
  DocumentHistory other(active);
  active.setEpisodeCount(4);
  other.setEpisodeCount(6);
  // A cleared episode (a merge undone) takes part nowhere.
  other.getEpisodeForWrite(4).clear();
  active.getEpisodeForWrite(1).clear();

  // Active now has 0, 2 and its own 3; the other has 0, 1, 2 and its own 3 and 5. Shared GUIDs
  // leave the pairs 0 and 2.
  EpisodeCorrespondence corr(active, other);
  qel::Map<EpisodeId, EpisodeId> expected;
  expected.insert(EpisodeId(-2), EpisodeId(-2));
  expected.insert(EpisodeId(0), EpisodeId(0));
  expected.insert(EpisodeId(2), EpisodeId(2));
  EXPECT_EQ(corr.m_activeToOther, expected);
  EXPECT_EQ(corr.m_otherToActive, expected);
  EXPECT_EQ(corr.m_onlyActive, (qel::Set<EpisodeId>{EpisodeId(3)}));
  // Episode 1 of the other copy lost its partner when the active one's was cleared.
  EXPECT_EQ(corr.m_onlyOther, (qel::Set<EpisodeId>{EpisodeId(1), EpisodeId(3), EpisodeId(5)}));
}

TEST(EpisodeCorrespondence, AddPairRecordsBothDirectionsAndOverwritesTheSameKey) {
  EpisodeCorrespondence corr;
  corr.addPair(EpisodeId(3), EpisodeId(7));
  EXPECT_EQ(corr.m_activeToOther.lookup(EpisodeId(3), EpisodeId()), EpisodeId(7));
  EXPECT_EQ(corr.m_otherToActive.lookup(EpisodeId(7), EpisodeId()), EpisodeId(3));

  // Key 3 moves from 7 to 8, then 7 is given to 4, so the maps end with 3 to 8 and 4 to 7 one way,
  // 8 to 3 and 7 to 4 the other.
  corr.addPair(EpisodeId(3), EpisodeId(8));
  corr.addPair(EpisodeId(4), EpisodeId(7));
  EXPECT_EQ(corr.m_activeToOther.lookup(EpisodeId(3), EpisodeId()), EpisodeId(8));
  EXPECT_EQ(corr.m_activeToOther.lookup(EpisodeId(4), EpisodeId()), EpisodeId(7));
  EXPECT_EQ(corr.m_otherToActive.lookup(EpisodeId(7), EpisodeId()), EpisodeId(4));
  EXPECT_EQ(corr.m_otherToActive.lookup(EpisodeId(8), EpisodeId()), EpisodeId(3));
  // Pairs never touch the two sets.
  EXPECT_TRUE(corr.m_onlyActive.isEmpty());
  EXPECT_TRUE(corr.m_onlyOther.isEmpty());
}
