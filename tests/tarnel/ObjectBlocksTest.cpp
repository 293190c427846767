#include "tarnel/ObjectBlocks.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/OwnerArr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_liveParts{0};

class BlockPart : public AObject {
  DECLARE_SERIAL(BlockPart)
public:
  BlockPart() { ++g_liveParts; }
  BlockPart(const BlockPart& other) : AObject(other), m_n(other.m_n), m_name(other.m_name) {
    ++g_liveParts;
  }
  ~BlockPart() override { --g_liveParts; }
  int32_t m_n = 0;
  AString m_name;
  Owner<BlockPart> m_inner;
};
IMPLEMENT_SERIAL(BlockPart, AObject)
ADDTable BlockPart::describe() {
  return ADDTable(1)
      .field<&BlockPart::m_n>("m_n")
      .field<&BlockPart::m_name>("m_name")
      .field<&BlockPart::m_inner>("m_inner");
}

// A class that allocates its objects itself: reading must leave that to it.
std::atomic<int> g_ownAllocations{0};
class SelfAllocated : public AObject {
  DECLARE_SERIAL(SelfAllocated)
public:
  static void* operator new(std::size_t size) {
    ++g_ownAllocations;
    return ::operator new(size);
  }
  static void operator delete(void* p, std::size_t size) noexcept {
    --g_ownAllocations;
    ::operator delete(p, size);
  }
  int32_t m_n = 0;
};
IMPLEMENT_SERIAL(SelfAllocated, AObject)
ADDTable SelfAllocated::describe() { return ADDTable(1).field<&SelfAllocated::m_n>("m_n"); }

class BlockModel : public AObject {
  DECLARE_SERIAL(BlockModel)
public:
  OwnerArr<BlockPart> m_parts;
  OwnerArr<SelfAllocated> m_own;
};
IMPLEMENT_SERIAL(BlockModel, AObject)
ADDTable BlockModel::describe() {
  return ADDTable(1).field<&BlockModel::m_parts>("m_parts").field<&BlockModel::m_own>("m_own");
}

/// A stream large enough that reading it places its objects in blocks: `n` parts, every
/// third owning an inner part.
std::string largeStream(int n) {
  Owner<BlockModel> m(new BlockModel);
  for (int i = 0; i < n; ++i) {
    auto* p = new BlockPart;
    p->m_n = i;
    p->m_name = AString(L"part " + std::to_wstring(i));
    if (i % 3 == 0) {
      p->m_inner.reset(new BlockPart);
      p->m_inner->m_n = -i;
    }
    m->m_parts.append(p);
  }
  for (int i = 0; i < 100; ++i) {
    auto* s = new SelfAllocated;
    s->m_n = i;
    m->m_own.append(s);
  }
  std::string bytes = AArchive::store(*m);
  EXPECT_GT(bytes.size(), size_t(64 * 1024));
  return bytes;
}

} // namespace

TEST(ObjectBlocks, OnlyClassesThatLeaveAllocationToAObjectArePlaced) {
  EXPECT_TRUE(BlockPart::classInfo().isPlaceable());
  EXPECT_FALSE(SelfAllocated::classInfo().isPlaceable());
  EXPECT_FALSE(AObject::classInfo().isPlaceable());
}

// Objects of a read are deleted one by one, in any order and from other threads, while
// the rest stay intact; a class with its own allocation still allocates and frees its own.
TEST(ObjectBlocks, ObjectsOfAReadAreFreedInAnyOrderAndThread) {
  const int n = 6000;
  std::string bytes = largeStream(n);
  const int before = g_liveParts;
  const int ownBefore = g_ownAllocations;
  Owner<BlockModel> back = AArchive::loadAs<BlockModel>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(g_liveParts - before, n + (n + 2) / 3);
  EXPECT_EQ(g_ownAllocations - ownBefore, 100);

  // Take every part out of the model, keep one in ten, and delete the others shuffled
  // across four threads.
  std::vector<BlockPart*> parts;
  while (back->m_parts.size() > 0)
    parts.push_back(back->m_parts.releaseAt(back->m_parts.size() - 1));
  std::shuffle(parts.begin(), parts.end(), std::mt19937(7));
  std::vector<BlockPart*> kept;
  std::vector<std::vector<BlockPart*>> doomed(4);
  for (size_t i = 0; i < parts.size(); ++i)
    (i % 10 == 0 ? kept : doomed[i % 4]).push_back(parts[i]);
  std::vector<std::thread> threads;
  for (auto& list : doomed)
    threads.emplace_back([&list] {
      for (BlockPart* p : list) delete p;
    });
  for (auto& t : threads) t.join();

  for (BlockPart* p : kept) {
    EXPECT_EQ(p->m_name, AString(L"part " + std::to_wstring(p->m_n)));
    if (p->m_n % 3 == 0) {
      ASSERT_TRUE(p->m_inner);
      EXPECT_EQ(p->m_inner->m_n, -p->m_n);
    }
    // A copy of a placed object is an ordinary one.
    Owner<BlockPart> copy(new BlockPart(*p));
    EXPECT_EQ(copy->m_n, p->m_n);
  }
  // The survivors outlive the model they were read with.
  back.reset();
  EXPECT_EQ(g_ownAllocations, ownBefore);
  std::thread([&kept] {
    for (BlockPart* p : kept) delete p;
  }).join();
  EXPECT_EQ(g_liveParts, before);
}

TEST(ObjectBlocks, PlacerHandsOutObjectsThatOutliveIt) {
  std::vector<AObject*> objects;
  {
    tarnel_detail::ObjectBlocks blocks;
    for (int i = 0; i < 2000; ++i) {
      AObject* o = blocks.create(BlockPart::classInfo());
      ASSERT_NE(o, nullptr);
      static_cast<BlockPart*>(o)->m_n = i;
      objects.push_back(o);
    }
    EXPECT_EQ(blocks.create(SelfAllocated::classInfo()), nullptr);
  }
  for (size_t i = 0; i < objects.size(); ++i)
    EXPECT_EQ(static_cast<BlockPart*>(objects[i])->m_n, static_cast<int>(i));
  // Delete from both ends towards the middle.
  for (size_t i = 0, j = objects.size() - 1; i < j; ++i, --j) {
    delete objects[i];
    delete objects[j];
  }
}

#if defined(__SANITIZE_ADDRESS__)
#define ZOLMO_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZOLMO_TEST_ASAN 1
#endif
#endif
#if defined(ZOLMO_TEST_ASAN)
// The sanitizer still sees a use of a deleted object that lay in a block.
TEST(ObjectBlocksDeathTest, UseAfterDeleteIsReported) {
  std::string bytes = largeStream(3000);
  EXPECT_DEATH(
      {
        Owner<BlockModel> back = AArchive::loadAs<BlockModel>(bytes);
        BlockPart* p = back->m_parts[10];
        back->m_parts.removeAt(10);
        volatile int32_t n = p->m_n;
        (void)n;
      },
      "use-after-poison");
}
#endif
