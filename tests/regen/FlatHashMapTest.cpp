#include "regen/FlatHashMap.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

/// Sends every key to one of a few home slots, so that probe runs are long and erasing
/// must close gaps in the middle of them.
struct CrowdingHash {
  size_t operator()(ElementId id) const noexcept { return static_cast<size_t>(id.asInt() % 3); }
};

template <class Hash> void checkAgainstOrderedMap(unsigned seed, int keyRange) {
  FlatHashMap<ElementId, int, Hash> flat;
  std::map<int, int> expected;
  std::mt19937 random(seed);
  for (int round = 0; round < 20000; ++round) {
    const int key = static_cast<int>(random() % static_cast<unsigned>(keyRange));
    if (random() % 3 == 0) {
      flat.erase(ElementId(key));
      expected.erase(key);
    } else {
      flat[ElementId(key)] = round;
      expected[key] = round;
    }
    ASSERT_EQ(flat.size(), expected.size()) << "round " << round;
  }
  for (int key = 0; key < keyRange; ++key) {
    const int* found = flat.find(ElementId(key));
    auto it = expected.find(key);
    if (it == expected.end())
      EXPECT_EQ(found, nullptr) << "key " << key;
    else
      EXPECT_TRUE(found && *found == it->second) << "key " << key;
  }
}

} // namespace

TEST(FlatHashMap, InsertsFindsAndErasesAsAnOrderedMapDoes) {
  checkAgainstOrderedMap<ElementIdHash>(1, 700);
  checkAgainstOrderedMap<ElementIdHash>(2, 50000);
  checkAgainstOrderedMap<CrowdingHash>(3, 300);
}

TEST(FlatHashMap, ValuesStayPutWhileOtherKeysComeAndGo) {
  FlatHashMap<ElementId, std::vector<int>, ElementIdHash> map;
  std::vector<int>& kept = map[ElementId(7)];
  kept.push_back(42);
  for (int i = 0; i < 10000; ++i) map[ElementId(100 + i)].push_back(i);
  for (int i = 0; i < 10000; i += 2) map.erase(ElementId(100 + i));
  EXPECT_EQ(map.find(ElementId(7)), &kept);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0], 42);
  // An erased key comes back with a fresh value.
  map.erase(ElementId(7));
  EXPECT_EQ(map.find(ElementId(7)), nullptr);
  EXPECT_TRUE(map[ElementId(7)].empty());
  EXPECT_EQ(map.size(), 5001u);
}

TEST(FlatHashMap, ConsecutiveIdsNeverShareAHomeSlot) {
  // The probe table takes the hash's low bits: a run of ids as long as the table lands on
  // as many distinct slots.
  for (size_t bits : {6u, 12u, 18u}) {
    const size_t mask = (size_t(1) << bits) - 1;
    std::vector<bool> taken(mask + 1);
    for (int id = 5000; id < 5000 + static_cast<int>(mask + 1); ++id) {
      size_t slot = ElementIdHash()(ElementId(id)) & mask;
      ASSERT_FALSE(taken[slot]) << "id " << id << " at " << bits << " bits";
      taken[slot] = true;
    }
  }
}
