#include "tarnel/FlatPointerMap.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

// Random inserts and erases against the standard map: backward-shift deletion must keep
// every remaining key reachable, through growth and wrap-around of the probe chains.
TEST(FlatPointerMap, AgreesWithAStandardMapUnderRandomInsertsAndErases) {
  FlatPointerMap<int> flat;
  std::unordered_map<const void*, int> ref;
  std::mt19937 rng(7);
  static char arena[4096];
  for (int step = 0; step < 200000; ++step) {
    const void* key = arena + rng() % sizeof arena;
    if (rng() % 3 == 0) {
      EXPECT_EQ(flat.erase(key), ref.erase(key) == 1);
    } else {
      bool added;
      int& v = flat.findOrInsert(key, step, added);
      auto [it, refAdded] = ref.emplace(key, step);
      ASSERT_EQ(added, refAdded);
      ASSERT_EQ(v, it->second);
    }
    ASSERT_EQ(flat.size(), ref.size());
  }
  for (size_t i = 0; i < sizeof arena; ++i) {
    auto it = ref.find(arena + i);
    const int* v = flat.find(arena + i);
    ASSERT_EQ(v != nullptr, it != ref.end()) << i;
    if (v) {
      EXPECT_EQ(*v, it->second);
    }
  }
}

// Emptied, a map of few or of many entries finds none of them and fills again as new.
TEST(FlatPointerMap, AClearedMapIsEmptyAndFillsAgain) {
  std::vector<int> objects(10000);
  for (size_t count : {size_t(20), objects.size()}) {
    SCOPED_TRACE(count);
    FlatPointerMap<int> map;
    bool added = false;
    for (size_t i = 0; i < count; ++i) map.findOrInsert(&objects[i], int(i), added);
    map.clear();
    EXPECT_EQ(map.size(), 0u);
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(map.find(&objects[i]), nullptr);
    EXPECT_FALSE(map.erase(&objects[0]));
    for (size_t i = 0; i < count; i += 2) {
      EXPECT_EQ(map.findOrInsert(&objects[i], -int(i), added), -int(i));
      EXPECT_TRUE(added);
    }
    EXPECT_EQ(map.size(), (count + 1) / 2);
    EXPECT_EQ(map.find(&objects[1]), nullptr);
    ASSERT_NE(map.find(&objects[2]), nullptr);
    EXPECT_EQ(*map.find(&objects[2]), -2);
  }
}
