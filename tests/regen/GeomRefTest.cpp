/*
 * Exercises the references that name a piece of an element's geometry, and the dimension, offset
 * and plane objects built on them. Most references come from the local ref helper, and results are
 * compared through equality calls or plain getters. Stored forms are checked by writing to a byte
 * string and loading it again; an older layout is imitated by storing a local class and renaming
 * it in the bytes. Ownership is checked with a counted segment reference or by comparing pointers
 * before and after a hand-over. Case tables carry a text or name that is printed when a row fails.
 */
#include "regen/GeomRef.h"
#include "model/ControlledDocAccess.h"
#include "support/ArchiveStreams.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "vospin/Pick.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Takes the tag apart from the path for readable cases: ref(7, 4, EndPoint, {2, 3}) passes the
// tags {2, 3, 4} to the constructor, which uses the last as the geometry tag. The list is taken by
// value, so appending to it leaves the caller's list alone.
GeomRef ref(int element, int tag, GeomRef::Point point, Arr<int> intermediates = {},
            bool inSymbol = false) {
  intermediates.append(tag);
  return GeomRef(ElementId(element), intermediates, inSymbol, point);
}

/// Counts the segment references alive, to see who deletes them.
class CountedSegRef : public GeomSegInPlaneRef {
public:
  // An implicit copy would not pass through here, yet its destructor would still lower the count,
  // so tests should make these objects with new and not copy them.
  CountedSegRef() { ++s_alive; }
  ~CountedSegRef() override { --s_alive; }
  static int s_alive;
};
int CountedSegRef::s_alive = 0;

} // namespace

TEST(GeomRef, DefaultIsTheEmptyWholeElementReference) {
  GeomRef r;
  EXPECT_FALSE(r.getElementId().isValid());
  // A tag of -1 means the whole element, as the tag path test below also relies on.
  EXPECT_EQ(r.getGeomTag(), -1);
  EXPECT_FALSE(r.getInSymbol());
  EXPECT_EQ(r.getPoint(), GeomRef::NoPoint);
  EXPECT_TRUE(r.getIntermediateTags().isEmpty());
  EXPECT_TRUE(r.equalTo(GeomRef()));
}

TEST(GeomRef, OrdersByElementTagPointSymbolAndIntermediateTags) {
  using P = GeomRef;
  struct Case {
    const char* what;
    GeomRef smaller, larger;
  };
  // Several rows let a lower-ranking part point the other way, so that a wrong order of comparison
  // fails. In the second row 2 before 3 decides although tag 9 is above tag 0; in the row on the
  // number of tags, one tag {9} comes before two tags {1, 1}. The last row has -4 before 0, which
  // an unsigned comparison would turn round.
  const Case cases[] = {
      {"the empty reference before a positive element", GeomRef(), ref(1, -1, P::NoPoint)},
      {"element first", ref(2, 9, P::EndPoint, {9}), ref(3, 0, P::StartPoint)},
      {"then tag", ref(3, 1, P::NoPoint), ref(3, 2, P::StartPoint)},
      {"then point", ref(3, 2, P::StartPoint, {7}), ref(3, 2, P::EndPoint)},
      {"then the symbol flag, false first", ref(3, 2, P::NoPoint, {5}),
       ref(3, 2, P::NoPoint, {}, true)},
      {"then the number of intermediate tags", ref(3, 2, P::NoPoint, {9}),
       ref(3, 2, P::NoPoint, {1, 1})},
      {"then the tags, signed", ref(3, 2, P::NoPoint, {1, -4}), ref(3, 2, P::NoPoint, {1, 0})},
  };
  // Both directions are asked, and the less-than operator and equalTo must agree with compare;
  // otherwise sorted containers keyed by references would misbehave.
  for (const Case& c : cases) {
    EXPECT_LT(c.smaller.compare(c.larger), 0) << c.what;
    EXPECT_GT(c.larger.compare(c.smaller), 0) << c.what;
    EXPECT_FALSE(c.smaller.equalTo(c.larger)) << c.what;
    EXPECT_TRUE(c.smaller < c.larger) << c.what;
    EXPECT_TRUE(c.larger.equalTo(c.larger)) << c.what;
  }
}

TEST(GeomRef, PathConstructorTakesTheTagFromTheEnd) {
  // This constructor has no tag argument: {2, 3, 4} is split into the intermediate tags {2, 3} and
  // the tag 4, and the symbol flag stays false.
  GeomRef r(ElementId(7), Arr<int>{2, 3, 4}, GeomRef::EndPoint);
  EXPECT_EQ(r.getGeomTag(), 4);
  EXPECT_EQ(r.getIntermediateTags(), (Arr<int>{2, 3}));
  EXPECT_FALSE(r.getInSymbol());
  // From here to the end of the scope a broken invariant throws instead of ending the process. An
  // empty path has no last tag to take, so it counts as one.
  ScopedThrowingCrashHandler crashes;
  EXPECT_THROW(GeomRef(ElementId(7), Arr<int>{}, GeomRef::NoPoint), DbgCrashException);
}

TEST(GeomRef, TagPathWritesTheTagsAndTheEndPoint) {
  using P = GeomRef;
  struct Case {
    const char* what;
    GeomRef ref;
    Arr<int> path;
  };
  // A path is the element id, the intermediate tags, the tag, and then 0 or 1 for a start or end
  // point. In the first row 7 is the element, 2 and 3 are the groups, 4 is the tag and the closing
  // 1 is the end point. Without a point nothing follows the tag.
  const Case cases[] = {
      {"end point under nested groups", ref(7, 4, P::EndPoint, {2, 3}), {7, 2, 3, 4, 1}},
      {"start point", ref(7, 4, P::StartPoint), {7, 4, 0}},
      {"a whole curve or face", ref(7, 5, P::NoPoint, {1}), {7, 1, 5}},
      {"the whole element drops everything else", ref(7, -1, P::StartPoint, {2}), {7}},
      {"the symbol flag is not written", ref(7, 5, P::NoPoint, {}, true), {7, 5}},
  };
  for (const Case& c : cases) {
    // The entry -99 is there before the call and must still stand first afterwards, which shows
    // that the function appends and does not clear its output.
    Arr<int> path{-99};
    tagPathFromGeomRef(c.ref, &path);
    Arr<int> expected{-99};
    for (int t : c.path) expected.append(t);
    EXPECT_EQ(path, expected) << c.what << ": appended behind what the path held";
  }
}

TEST(GeomRef, StoredFormRoundTripsAllFiveParts) {
  // The tag, point, flag and intermediate tags all differ from those of a default reference, so a
  // part lost in storing cannot pass unnoticed. The negative id and the -7 check that signs
  // survive.
  GeomRef r = ref(-1000004, 12, GeomRef::StartPoint, {3, -7}, true);
  std::string bytes = AArchive::storeValue(&r, GeomRef::classInfo());
  GeomRef back;
  AArchive::loadValue(bytes, &back, GeomRef::classInfo());
  EXPECT_TRUE(back.equalTo(r));
  const ADDTable* table = GeomRef::classInfo().table();
  ASSERT_EQ(table->entries().size(), 5u);
  // The entry is looked up by position and checked by name, so reordering the stored fields fails
  // here too.
  EXPECT_STREQ(table->entries()[3].name(), "m_pt");
  EXPECT_EQ(table->entries()[3].type().kind(), FieldKind::Int32)
      << "the point is written as 4 bytes";
  // With three bytes missing the record is incomplete, and loading must throw. Nothing is claimed
  // about what back holds after that.
  EXPECT_THROW(AArchive::loadValue(bytes.substr(0, bytes.size() - 3), &back, GeomRef::classInfo()),
               Archive::Exception);
}

TEST(Ref, ReferenceObjectsRoundTripWithTheirClass) {
  GeomSegInPlaneRef seg(ref(7, 4, GeomRef::EndPoint, {2}), true);
  Owner<GeomSegInPlaneRef> segBack = AArchive::loadAs<GeomSegInPlaneRef>(AArchive::store(seg));
  ASSERT_TRUE(segBack);
  EXPECT_TRUE(segBack->isEqual(seg));
  EXPECT_TRUE(segBack->getArcSideFlip());

  ArcRef arc(ref(8, 1, GeomRef::NoPoint));
  // The expected class given here is the base, so only the class recorded in the bytes can make
  // the loader build an ArcRef; the cast below proves that it did.
  Owner<AObject> arcBack = AArchive::load(AArchive::store(arc), &Ref::classInfo());
  auto* asArc = dynamic_cast<ArcRef*>(arcBack.get());
  ASSERT_NE(asArc, nullptr);
  EXPECT_TRUE(asArc->isEqual(arc));

  EXPECT_FALSE(Ref::classInfo().isCreatable()) << "the abstract bases are never read as such";
  EXPECT_FALSE(SegInPlaneRef::classInfo().isCreatable());
  EXPECT_FALSE(CurveSegInPlaneRef::classInfo().isCreatable());
}

TEST(Ref, EqualityAndDeletionParentsByKind) {
  GeomRef g = ref(7, 4, GeomRef::NoPoint);
  // The three segment references share one geometry reference, so only the side flag can tell them
  // apart; the arc on the same geometry differs from them in kind alone.
  GeomSegInPlaneRef seg(g, false), segFlipped(g, true), segSame(g, false);
  ArcRef arc(g), arcSame(g), arcOther(ref(7, 5, GeomRef::NoPoint));
  EXPECT_TRUE(seg.isEqual(segSame));
  EXPECT_FALSE(seg.isEqual(segFlipped)) << "the side of the arc counts";
  // Asked from both sides, because the virtual call goes by the object on the left and each
  // direction could fail on its own.
  EXPECT_FALSE(seg.isEqual(arc)) << "an arc reference never equals a segment reference";
  EXPECT_FALSE(arc.isEqual(seg));
  EXPECT_TRUE(arc.isEqual(arcSame));
  EXPECT_FALSE(arc.isEqual(arcOther));
  EXPECT_TRUE(seg.refersToElement(ElementId(7)));
  EXPECT_FALSE(arc.refersToElement(ElementId(8)));

  // The copy belongs to the caller and is deleted through the base class. Copying the flipped
  // reference shows that the side flag is copied along.
  std::unique_ptr<SegInPlaneRef> copy(segFlipped.copy());
  EXPECT_TRUE(copy->isEqual(segFlipped));

  // The set gathers parents over all the calls below, so the empty references must come first:
  // after element 9 is added, an emptiness check would say nothing about them.
  qel::Set<ElementId> parents;
  GeomSegInPlaneRef().addDeletionParents(&parents);
  EXPECT_TRUE(parents.isEmpty()) << "an empty reference has no parent";
  ArcRef().addDeletionParents(&parents);
  EXPECT_TRUE(parents.isEmpty()) << "nor has an empty arc reference: the invalid id is no parent";
  ArcRef(ref(9, 2, GeomRef::NoPoint)).addDeletionParents(&parents);
  EXPECT_TRUE(parents.contains(ElementId(9)));
  seg.addDeletionParents(&parents);
  EXPECT_TRUE(parents.contains(ElementId(7)));
}

TEST(TempDimData, MovingHandsTheReferenceOverSoItIsDeletedOnce) {
  const double dir[3] = {0, 1, 0};
  {
    // TempDimData takes the reference over; the raw pointer is kept only to compare identities and
    // must not be deleted here.
    auto* seg = new CountedSegRef;
    Arr<TempDimData> dims;
    TempDimData data(seg, dir, true, 2.5, DimensionType{});
    dims.append(std::move(data));
    // Reading the moved-from object is intended: its reference must be null, or its destructor
    // would delete the segment a second time.
    EXPECT_EQ(data.getRef(), nullptr) << "the source is left without its reference";
    // A second move, this time out of the array, leaves an element in dims whose reference is
    // null.
    TempDimData moved(std::move(dims[0]));
    EXPECT_EQ(moved.getRef(), seg);
    EXPECT_EQ(dims[0].getRef(), nullptr);
    EXPECT_EQ(moved.getDirection()[1], 1.0);
    EXPECT_TRUE(moved.getFlag());
    EXPECT_EQ(moved.getValue(), 2.5);
    EXPECT_FALSE(moved.getSecondFlag());
    // Three holders, data, dims[0] and moved, are alive here but only one segment is. After the
    // block the count must be exactly 0: 1 would be a leak, -1 a double deletion.
    EXPECT_EQ(CountedSegRef::s_alive, 1);
  }
  EXPECT_EQ(CountedSegRef::s_alive, 0);
  TempDimData empty;
  EXPECT_EQ(empty.getRef(), nullptr);
  EXPECT_EQ(empty.getValue(), 0.0);
}

namespace {

/// The layout of older offset records: the offset as one vector.
class TestOldOffsetPosInfo : public AObject {
  DECLARE_SERIAL(TestOldOffsetPosInfo)
public:
  // The vector holds direction and distance in one; the case table below shows how it is split on
  // loading.
  Arr<double> m_offset;
};
IMPLEMENT_SERIAL(TestOldOffsetPosInfo, AObject)
ADDTable TestOldOffsetPosInfo::describe() {
  return ADDTable(1).field<&TestOldOffsetPosInfo::m_offset>("m_offset");
}

} // namespace

TEST(OffsetPosInfo, OwnsBothReferencesAndStoresThemWithTheOffset) {
  const double dir[3] = {0.0, 1.0, 0.0};
  // The child reference comes first and the parent second, and both pass into the ownership of the
  // record. Only the parent's element 4 is reported as a deletion parent, not the child's element
  // 3.
  OffsetPosInfo info(new GeomSegInPlaneRef(ref(3, 1, GeomRef::NoPoint), false),
                     new GeomSegInPlaneRef(ref(4, 2, GeomRef::EndPoint), true), dir, 2.5);
  qel::Set<ElementId> parents;
  info.addDeletionParents(&parents);
  EXPECT_EQ(parents, (qel::Set<ElementId>{ElementId(4)})) << "the parent reference's element only";

  Owner<OffsetPosInfo> back = AArchive::loadAs<OffsetPosInfo>(AArchive::store(info));
  ASSERT_TRUE(back);
  ASSERT_TRUE(back->getChildRef() && back->getParentRef());
  EXPECT_TRUE(back->getParentRef()->isEqual(*info.getParentRef()));
  EXPECT_TRUE(back->getChildRef()->isEqual(*info.getChildRef()));
  EXPECT_EQ(back->getOffsetDir()[1], 1.0);
  EXPECT_EQ(back->getOffsetDist(), 2.5);

  SegInPlaneRef* same = back->getParentRef();
  back->setParentRef(same); // the same reference is kept, not deleted
  EXPECT_EQ(back->getParentRef(), same);
  // The child reference is still set after this, so the empty set below shows again that it adds
  // no deletion parent.
  back->setParentRef(nullptr);
  // The set still holds element 4 from the first call, and the call below only adds to it.
  parents.clear();
  back->addDeletionParents(&parents);
  EXPECT_TRUE(parents.isEmpty());

  OffsetPosInfo empty;
  EXPECT_EQ(empty.getChildRef(), nullptr);
  EXPECT_EQ(empty.getOffsetDist(), 0.0);
}

TEST(OffsetPosInfo, AnOlderRecordsVectorBecomesDirectionAndDistance) {
  struct Case {
    Arr<double> offset;
    double dir[3];
    double dist;
  };
  // The length becomes the distance and the vector divided by it the direction: {3, 4, 0} has
  // length 5 and gives {0.6, 0.8, 0}. The zero vector must give a zero direction and not a
  // division by zero. For {0, 0, -2} the distance is the positive 2 and the sign goes into the
  // direction.
  const Case cases[] = {
      {{3, 4, 0}, {0.6, 0.8, 0}, 5}, {{0, 0, 0}, {0, 0, 0}, 0}, {{0, 0, -2}, {0, 0, -1}, 2}};
  for (const Case& c : cases) {
    TestOldOffsetPosInfo old;
    old.m_offset = c.offset;
    // Renaming the class in the bytes makes the loader take the record for an OffsetPosInfo that
    // has only the old field, which sends it through the conversion.
    std::string bytes =
        renameInStream(AArchive::store(old), "TestOldOffsetPosInfo", "OffsetPosInfo");
    Owner<OffsetPosInfo> info = AArchive::loadAs<OffsetPosInfo>(bytes);
    ASSERT_TRUE(info);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(info->getOffsetDir()[i], c.dir[i], 1e-12) << i;
    EXPECT_NEAR(info->getOffsetDist(), c.dist, 1e-12);
  }
}

namespace {
/// A plane reference of the kind the building modules make: only the pure operations.
class TestPlaneRef : public PlaneRef {
public:
  explicit TestPlaneRef(const GeomRef& ref) : PlaneRef(ref) {}
  // The cast gives null for another kind of reference, and the check before the comparison then
  // answers false.
  bool isEqual(const Ref& other) const override {
    auto* plane = dynamic_cast<const TestPlaneRef*>(&other);
    return plane && plane->getGeomRef().equalTo(getGeomRef());
  }
  Err getPlane(const ControlledConstDocAccess&, Plane*) const override { return ErrNotSupported; }
  MovesWithType movesWithElmts(const ControlledConstDocAccess&, const Arr<Pick*>&,
                               const double*) const override {
    return MovesWithNot;
  }
  // Builds a new object from the geometry reference, which is all the state there is; the caller
  // owns it.
  PlaneRef* copy() const override { return new TestPlaneRef(getGeomRef()); }
  Err moveAlongNorm(const ControlledDocAccess&, double, Arr<Atom>*) override {
    return ErrNotSupported;
  }
};
} // namespace

TEST(PlaneRef, SuppressesAMoveOnlyWithAWholePickOfItsElement) {
  TestPlaneRef plane(ref(7, 3, GeomRef::NoPoint));
  // part7 names the very geometry the plane refers to, element 7 and tag 3, and still must not
  // suppress the move. The default pick carries the invalid id. In the case with two picks the
  // match stands second, so looking at the first alone would fail.
  Pick whole7(ElementId(7)), part7(Arr<int>{7, 3}), whole8(ElementId(8)), invalid;
  struct Case {
    const char* name;
    Arr<Pick*> picks;
    bool suppressed;
  } cases[] = {
      {"no picks", {}, false},
      {"the whole element", {&whole8, &whole7}, true},
      {"a part of the element", {&part7}, false},
      {"another element", {&whole8}, false},
      {"the invalid id", {&invalid}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plane.shouldSuppressMove(ControlledConstDocAccess(), c.picks), c.suppressed)
        << c.name;
  EXPECT_TRUE(plane.canMoveAlongNorm());
  EXPECT_FALSE(PlaneRef::classInfo().isCreatable()) << "an abstract base, never read as such";

  // A plane reference with no element refers to nothing, even a pick of the invalid id.
  TestPlaneRef empty{GeomRef()};
  EXPECT_FALSE(empty.shouldSuppressMove(ControlledConstDocAccess(), Arr<Pick*>{&invalid}));
}

TEST(Ref, TheReferencedElementMustBeVisibleForTheReferenceToBe) {
  // Element 3 is put in beforehand to show that entries already present are kept.
  Arr<ElementId> ids{ElementId(3)};
  GeomSegInPlaneRef(ref(7, 4, GeomRef::NoPoint), false)
      .getElementsAllOfWhichMustBeVisibleForThisRefToBeVisible(&ids);
  ArcRef(ref(9, 1, GeomRef::NoPoint)).getElementsAllOfWhichMustBeVisibleForThisRefToBeVisible(&ids);
  EXPECT_EQ(ids, (Arr<ElementId>{ElementId(3), ElementId(7), ElementId(9)})) << "appended, in turn";
}
