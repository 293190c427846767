/*
 * Exercises the owning pointer and array, the qel set, map, pool and closure, and the plain array.
 * The ownership tests watch two things: a static count of live Tracked objects, which the fixture
 * compares before and after each test, and the owner mark, which is set while an owner holds an
 * object and cleared on release. The pool tests measure against a starting count, because the pool
 * is shared by the process. The last two tests repeat the ownership rules for classes that carry
 * the mark inside the object.
 */
#include "tarnel/AObject.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Owner.h"
#include "tarnel/OwnerArr.h"
#include "tarnel/QelClosure.h"
#include "tarnel/QelMap.h"
#include "tarnel/QelPool.h"
#include "tarnel/QelSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts the live objects, so that every test can see what was deleted and when.
struct Tracked {
  static inline int s_live = 0;
  explicit Tracked(int v = 0) : value(v) { ++s_live; }
  // Must be virtual, because a DerivedTracked is deleted through an Owner<Tracked>.
  virtual ~Tracked() { --s_live; }
  int value;
};
struct DerivedTracked : Tracked {
  using Tracked::Tracked;
};

class OwnerTest : public ::testing::Test {
protected:
  void SetUp() override { m_liveBefore = Tracked::s_live; }
  // Runs after the owners local to the test body are destroyed, so a higher count means a leak and
  // a lower one a second delete.
  void TearDown() override { EXPECT_EQ(Tracked::s_live, m_liveBefore) << "leaked or freed twice"; }
  int m_liveBefore = 0;
};

TEST_F(OwnerTest, DestroyingAnOwnerDeletesItsObject) {
  {
    Owner<Tracked> o(new Tracked(1));
    EXPECT_EQ(Tracked::s_live, m_liveBefore + 1);
    EXPECT_TRUE(ownership::isOwned(o.get()));
  }
  EXPECT_EQ(Tracked::s_live, m_liveBefore);
}

TEST_F(OwnerTest, MovingAndTakingHandTheObjectOver) {
  Owner<Tracked> a = makeOwner<Tracked>(1);
  Tracked* p = a.get();
  Owner<Tracked> b(std::move(a));
  EXPECT_FALSE(a);
  EXPECT_EQ(b.get(), p);

  Owner<Tracked> c(new Tracked(2));
  c.take(b); // deletes c's own object, takes p
  EXPECT_EQ(c.get(), p);
  EXPECT_FALSE(b);
  // Two objects were created and Tracked(2) was deleted by take, which leaves one.
  EXPECT_EQ(Tracked::s_live, m_liveBefore + 1);

  Owner<Tracked> base(makeOwner<DerivedTracked>(3)); // to a base-class owner, still claimed
  EXPECT_TRUE(ownership::isOwned(base.get()));

  // release() clears the mark without deleting, so the object has no one to free it until the next
  // owner claims it.
  Tracked* released = c.release();
  EXPECT_FALSE(ownership::isOwned(released));
  Owner<Tracked> again(released); // once released, the object may be owned anew
  EXPECT_EQ(again.get(), released);
}

TEST_F(OwnerTest, OwningOneObjectTwiceThrowsDualOwnership) {
  Owner<Tracked> first(new Tracked(1));
  Tracked* p = first.get();

  EXPECT_THROW(Owner<Tracked> second(p), DualOwnership);
  // Even the present owner refuses its own pointer: the call throws and the object stays alive.
  EXPECT_THROW(first.reset(p), DualOwnership);

  Owner<Tracked> other(new Tracked(2));
  EXPECT_THROW(other.reset(p), DualOwnership);
  // A refused hand-over leaves both owners as they were: nothing freed, nothing lost.
  EXPECT_EQ(first.get(), p);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->value, 2);
  EXPECT_TRUE(ownership::isOwned(other.get()));

  OwnerArr<Tracked> arr;
  // A refused entry must not stay in the array, or both arr and first would delete p.
  EXPECT_THROW(arr.append(p), DualOwnership);
  EXPECT_THROW(arr.insertAt(0, p), DualOwnership);
  EXPECT_TRUE(arr.isEmpty());
  EXPECT_EQ(first.get(), p);
}

TEST_F(OwnerTest, TheSameObjectSeenThroughABaseClassIsStillOneObject) {
  struct Other {
    virtual ~Other() = default;
    int x = 0;
  };
  // Other comes first and has a virtual function and data, so the Tracked part lies at an offset
  // inside Both. Refusing the second owner therefore depends on recognising the complete object,
  // not on comparing the two pointer values.
  struct Both : Other, Tracked {};
  Owner<Both> whole(new Both);
  Tracked* asTracked = whole.get(); // another address than the complete object
  EXPECT_THROW(Owner<Tracked> second(asTracked), DualOwnership);
}

TEST_F(OwnerTest, OwnerArrOwnsItsEntries) {
  OwnerArr<Tracked> arr;
  arr.append(new Tracked(1));
  arr.append(makeOwner<Tracked>(2));
  // Inserting at 0 shifts the others up, so the values read 0, 1, 2.
  arr.insertAt(0, new Tracked(0));
  ASSERT_EQ(arr.size(), 3);
  EXPECT_EQ(arr[0]->value, 0);
  EXPECT_EQ(arr.last()->value, 2);
  EXPECT_EQ(Tracked::s_live, m_liveBefore + 3);

  arr.setAt(1, new Tracked(10)); // deletes the old entry 1
  EXPECT_EQ(arr[1]->value, 10);
  EXPECT_EQ(Tracked::s_live, m_liveBefore + 3);

  // releaseAt hands over a bare pointer without an owner, which the test has to delete itself.
  // takeAt below returns an Owner that does this on its own.
  Tracked* p = arr.releaseAt(0);
  EXPECT_EQ(arr.size(), 2);
  EXPECT_FALSE(ownership::isOwned(p));
  delete p;

  // The array now holds 10 and 2, so entry 0 is the one put in by setAt.
  Owner<Tracked> taken = arr.takeAt(0);
  EXPECT_EQ(taken->value, 10);
  EXPECT_EQ(arr.find(taken.get()), -1);
  EXPECT_EQ(arr.find(arr[0]), 0);

  std::vector<int> seen;
  for (Tracked* t : arr) seen.push_back(t->value);
  EXPECT_EQ(seen, std::vector<int>{2});

  arr.removeAt(0);
  EXPECT_TRUE(arr.isEmpty());
}

TEST_F(OwnerTest, MovingAnOwnerArrMovesTheEntries) {
  OwnerArr<Tracked> a;
  a.append(new Tracked(1));
  Tracked* p = a[0];
  // Only the pointers change hands: the object keeps its address and no second one is created.
  OwnerArr<Tracked> b(std::move(a));
  EXPECT_EQ(b[0], p);
  EXPECT_EQ(Tracked::s_live, m_liveBefore + 1);
}

// Keyed records: the order and the identity of what a container keeps show in the payload.
struct Keyed {
  int key;
  std::string payload;
};
struct ByKey {
  // The payload is ignored, so two records with the same key are the same element to the set,
  // whatever text they hold.
  bool operator()(const Keyed& a, const Keyed& b) const { return a.key < b.key; }
};

TEST(QelSet, KeepsTheFirstInsertionOfAKeyInKeyOrder) {
  qel::Set<Keyed, ByKey> set;
  EXPECT_TRUE(set.insert(Keyed{3, "three"}));
  EXPECT_TRUE(set.insert(Keyed{1, "one"}));
  EXPECT_FALSE(set.insert(Keyed{3, "THREE"}));
  EXPECT_TRUE(set.insert(Keyed{2, "two"}));

  std::vector<std::string> order;
  for (const Keyed& k : set) order.push_back(k.payload);
  EXPECT_EQ(order, (std::vector<std::string>{"one", "two", "three"}));
  // Any payload will do for a search, since ByKey looks at the key alone.
  ASSERT_NE(set.find(Keyed{3, ""}), nullptr);
  EXPECT_EQ(set.find(Keyed{3, ""})->payload, "three");
  EXPECT_TRUE(set.erase(Keyed{1, ""}));
  EXPECT_FALSE(set.erase(Keyed{1, ""}));
  EXPECT_EQ(set.size(), 2);
}

TEST(QelSet, ElementIdsOrderSigned) {
  // Compared as unsigned numbers, the negative ids would come after 5.
  qel::Set<ElementId> ids{ElementId(5), ElementId(-1), ElementId(-1000003), ElementId(0)};
  std::vector<int> order;
  for (ElementId id : ids) order.push_back(id.asInt());
  EXPECT_EQ(order, (std::vector<int>{-1000003, -1, 0, 5}));
}

TEST(QelMap, KeepsTheFirstValueOnInsertAndReplacesOnSet) {
  qel::Map<int, std::string> map;
  EXPECT_TRUE(map.insert(2, "b"));
  EXPECT_TRUE(map.insert(1, "a"));
  EXPECT_FALSE(map.insert(2, "B"));
  EXPECT_EQ(map.lookup(2, "?"), "b");
  map.set(2, "B");
  EXPECT_EQ(map.lookup(2, "?"), "B");
  // For an absent key, lookup returns the fallback passed to it, while find returns null.
  EXPECT_EQ(map.lookup(9, "?"), "?");
  EXPECT_EQ(map.find(9), nullptr);

  std::vector<int> keys;
  for (const auto& [k, v] : map) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<int>{1, 2}));
}

TEST(QelPool, CountsTheNodesOfEveryContainer) {
  const size_t before = qel::Pool::shared().liveNodes();
  {
    qel::Set<int> set{1, 2, 3};
    qel::Map<int, int> map;
    map.insert(1, 10);
    map.insert(1, 11); // refused: no node stays
    // Three set nodes and one map node make 4. The copy gets three nodes of its own, which makes
    // 7, and the erase brings it to 6.
    EXPECT_EQ(qel::Pool::shared().liveNodes(), before + 4);
    qel::Set<int> copy = set;
    EXPECT_EQ(qel::Pool::shared().liveNodes(), before + 7);
    set.erase(2);
    EXPECT_EQ(qel::Pool::shared().liveNodes(), before + 6);
  }
  EXPECT_EQ(qel::Pool::shared().liveNodes(), before);
}

// Inside a recycling scope a node given back serves the next node of its size, counted
// as before; a node of another size is never handed out for it; values stay intact.
TEST(QelPool, ARecyclingScopeHandsBackNodesOfTheirSize) {
  const size_t before = qel::Pool::shared().liveNodes();
  {
    // Declared before the containers so that it is destroyed after them: the nodes they give back
    // at the end of the block still fall inside the scope.
    qel::Pool::Recycling outer;
    qel::Set<int> small{1};
    qel::Map<int, std::string> large;
    large.set(7, "seven");
    // Kept as a bare address for comparison only, since clear() gives the node back before the
    // address is used again.
    const void* smallNode = &*small.begin();
    {
      qel::Pool::Recycling inner; // nested: the outer one still keeps what is given back
    }
    small.clear();
    large.set(8, "eight");
    EXPECT_NE(static_cast<const void*>(&*large.begin()), smallNode) << "another size";
    // A node kept for reuse does not count as live: small holds none and large holds two.
    EXPECT_EQ(qel::Pool::shared().liveNodes(), before + 2);
    small.insert(5);
    EXPECT_EQ(static_cast<const void*>(&*small.begin()), smallNode) << "kept and used again";
    EXPECT_EQ(*small.begin(), 5);
    EXPECT_EQ(large.lookup(7, "?"), "seven");
    EXPECT_EQ(qel::Pool::shared().liveNodes(), before + 3);
  }
  EXPECT_EQ(qel::Pool::shared().liveNodes(), before);
}

TEST(QelClosure, AnEmptyClosureAnswersFalse) {
  // Calling it without a target is allowed here, unlike an empty std::function, which throws.
  qel::Closure1<ElementId, bool> none;
  EXPECT_FALSE(none(ElementId(3)));
  qel::Closure1<ElementId, bool> isDeleted([](ElementId id) { return id.asInt() > 10; });
  EXPECT_TRUE(isDeleted(ElementId(11)));
  EXPECT_FALSE(isDeleted(ElementId(10)));
}

TEST(Arr, FindsInsertsAndRemovesByIndex) {
  Arr<int> a{3, 1, 4};
  a.insertAt(1, 9);
  EXPECT_EQ(a, (Arr<int>{3, 9, 1, 4}));
  // The value 1 moved from index 1 to index 2 when 9 was inserted before it.
  EXPECT_EQ(a.find(1), 2);
  EXPECT_EQ(a.find(7), -1);
  a.removeAt(0);
  EXPECT_EQ(a, (Arr<int>{9, 1, 4}));
}

} // namespace

// Stored objects carry their owner mark themselves: the same rules hold, and a copy of an
// owned object is a new object without an owner.
TEST(OwnerOfStoredObjects, OwningOneTwiceThrowsAndACopyStartsFree) {
  struct Stored : AObject {
    int value = 7;
  };
  Owner<AObject> first(new Stored);
  EXPECT_TRUE(ownership::isOwned(first.get()));
  EXPECT_THROW(Owner<AObject> second(first.get()), DualOwnership);
  EXPECT_THROW(first.reset(first.get()), DualOwnership);
  // Copying takes the value but must leave the mark behind. Otherwise this local object would
  // count as owned although no Owner holds it.
  Stored copy(*static_cast<Stored*>(first.get()));
  EXPECT_FALSE(ownership::isOwned(&copy));
  EXPECT_EQ(copy.value, 7);
  AObject* released = first.release();
  EXPECT_FALSE(ownership::isOwned(released));
  Owner<AObject> again(released);
  EXPECT_TRUE(ownership::isOwned(again.get()));
}

// Objects of a class that carries its own mark follow the same rules, through owners of
// the marked base too.
TEST(OwnerOfMarkedObjects, OwningOneTwiceThrowsAndACopyStartsFree) {
  struct Step : ownership::Marked {
    // Needed because first deletes a Derived through a Step pointer.
    virtual ~Step() = default;
    int value = 7;
  };
  struct Derived : Step {};
  Owner<Step> first(new Derived);
  EXPECT_TRUE(ownership::isOwned(first.get()));
  EXPECT_THROW(Owner<Step> second(first.get()), DualOwnership);
  // The mark sits in the base part that both pointer types share, so a claim made through
  // Owner<Step> also stops an Owner<Derived>.
  EXPECT_THROW(Owner<Derived> second(static_cast<Derived*>(first.get())), DualOwnership);
  EXPECT_THROW(first.reset(first.get()), DualOwnership);
  Derived copy(*static_cast<Derived*>(first.get()));
  EXPECT_FALSE(ownership::isOwned(&copy));
  EXPECT_EQ(copy.value, 7);
  Step* released = first.release();
  EXPECT_FALSE(ownership::isOwned(released));
  Owner<Step> again(released);
  EXPECT_TRUE(ownership::isOwned(again.get()));
  // isOwned is true for this object while the address lookup is false, which shows that the claim
  // is recorded in the object alone.
  EXPECT_FALSE(ownership::isOwnedAddress(again.get())) << "the process-wide table is not used";
}
