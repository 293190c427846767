#include "tarnel/FlatPointerMap.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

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
