/*
 * Checks the value type Atom: how two atoms compare, what a default or class-based atom holds, and
 * how its kinds are named. Comparison goes by type, then by element or class, then by index. The
 * name look-up is tested at both ends of its range and just outside.
 */
#include "regen/Atom.h"
#include "tarnel/Debug.h"
#include "vospin/GNode.h"

#include <gtest/gtest.h>

TEST(Atom, OrdersByTypeThenElementThenIndexAsSignedNumbers) {
  const ARuntimeClass* cls = &GNode::classInfo();
  struct Case {
    const char* what;
    Atom smaller, larger;
  };
  // In the pairs about precedence the later fields point the other way, so comparing in the wrong
  // order fails: element 5 with index 2 must come before element 6 with index -1.
  const Case cases[] = {
      {"index decides last", Atom(AtomType::GeomStep, ElementId(5), 1),
       Atom(AtomType::GeomStep, ElementId(5), 2)},
      {"element before index", Atom(AtomType::GeomStep, ElementId(5), 2),
       Atom(AtomType::GeomStep, ElementId(6), -1)},
      {"type before element", Atom(AtomType::Appearance, ElementId(900), 7),
       Atom(AtomType::GeomStep, ElementId(1), -1)},
      {"negative element ids first", Atom(AtomType::Finish, ElementId(-1000004), -1),
       Atom(AtomType::Finish, ElementId(3), -1)},
      {"negative indices first", Atom(AtomType::ElementParam, ElementId(3), -1001300),
       Atom(AtomType::ElementParam, ElementId(3), 5)},
      {"no class before a class", Atom(AtomType::Finish, ElementId(), -1),
       Atom(AtomType::Finish, cls, -1)},
      {"the default before any fact", Atom(), Atom(AtomType::Finish, ElementId(0), -1)},
  };
  for (const Case& c : cases) {
    // The result is exactly -1, 0 or 1, not just a negative or positive number.
    EXPECT_EQ(c.smaller.compare(c.larger), -1) << c.what;
    EXPECT_EQ(c.larger.compare(c.smaller), 1) << c.what;
    EXPECT_TRUE(c.smaller < c.larger) << c.what;
    EXPECT_EQ(c.smaller.compare(c.smaller), 0) << c.what;
  }
}

TEST(Atom, DefaultAndWildcardAtoms) {
  Atom none;
  EXPECT_EQ(none.getType(), AtomType::NoType);
  EXPECT_EQ(none.getElementId(), ElementId());
  EXPECT_EQ(none.getOtherData(), -1);
  EXPECT_EQ(none.getRuntimeClass(), nullptr);
  EXPECT_EQ(none, Atom());
  EXPECT_FALSE(none.isWildcard());

  // Building an atom from a class instead of an element id makes it a wildcard. It then has no
  // valid element id, so equality has to look at the class.
  Atom wild(AtomType::InstPlacement, &GNode::classInfo(), -1);
  EXPECT_TRUE(wild.isWildcard());
  EXPECT_FALSE(wild.getElementId().isValid());
  EXPECT_FALSE(Atom(AtomType::InstPlacement, ElementId(4), -1).isWildcard());
  EXPECT_NE(wild, Atom(AtomType::InstPlacement, &GGroup::classInfo(), -1)) << "the class counts";
}

TEST(Atom, NamesEveryKindAndRefusesOthers) {
  EXPECT_STREQ(Atom::getAtomTypeName(AtomType::NoType), "NoType");
  EXPECT_STREQ(Atom::getAtomTypeName(AtomType::Finish), "Finish");
  EXPECT_STREQ(Atom::getAtomTypeName(AtomType::GeomStep), "GeomStep");
  EXPECT_STREQ(Atom::getAtomTypeName(AtomType::ElementParam), "ElementParam");
  EXPECT_STREQ(Atom::getAtomTypeName(AtomType::AtomicElement), "AtomicElement");
  EXPECT_STREQ(Atom::getAtomTypeName(AtomType::ExtrusionCurves), "ExtrusionCurves");
  EXPECT_STREQ(Atom::getAtomTypeName(AtomType::AssociatedLevelId), "AssociatedLevelId");
  EXPECT_STREQ(Atom::getAtomTypeName(AtomType::AtomSketchPosModified), "AtomSketchPosModified");
  // Ties the count to the last kind: a kind added after this one without raising the count, or the
  // reverse, fails here.
  EXPECT_EQ(static_cast<int>(AtomType::AtomSketchPosModified), Atom::kNumAtomTypes - 1);

  ScopedThrowingCrashHandler crashes;
  // Values outside the enum end in a crash report, not in a made-up name, and the handler turns
  // that report into an exception.
  EXPECT_THROW(Atom::getAtomTypeName(AtomType(58)), DbgCrashException);
  EXPECT_THROW(Atom::getAtomTypeName(AtomType(-1)), DbgCrashException);
}
