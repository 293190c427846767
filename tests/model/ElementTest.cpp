// The element base: a new element's state, the setters with their undo records and atoms,
// visibility, geometry look-ups, memberships, parameter values, regeneration steps and
// atoms, broken invariants, and the stored form with its older fields.

#include "model/Element.h"

#include "kelgar/GeomTable.h"
#include "model/ElemTable.h"
#include "model/ParamElems.h"
#include "model/TestElements.h"
#include "params/ParamStorage.h"
#include "regen/GeomRef.h"
#include "regen/RegenStep.h"
#include "regen/RegenStepRepository.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/ADumpContext.h"
#include "tarnel/Persistence.h"
#include "vospin/GRep.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using ElementTest = DocumentTest;

// The element lives on the stack and is not added to the document, so its id, level and view all
// stay the default invalid ElementId. It still has a document token, and its geometry steps
// already point back to it, as step code asks the list for its element.
TEST_F(ElementTest, ANewElementIsEmptyAndOwnsItsSteps) {
  TestElem elem{ControlledDocAccess(m_doc)};
  EXPECT_EQ(elem.id(), ElementId());
  EXPECT_FALSE(elem.isTransient() || elem.isMoribund() || elem.isDummy() || elem.isLocked());
  Arr<ElementId> params;
  EXPECT_EQ(elem.listParams(&params), ErrSuccess);
  EXPECT_TRUE(params.isEmpty());
  EXPECT_EQ(elem.getGeomSteps().getElemPtr(), &elem);
  EXPECT_EQ(elem.getGeomTable().getSize(), 0);
  EXPECT_EQ(elem.getAssocLevelId(), ElementId());
  EXPECT_EQ(elem.getSpecificDBViewId(), ElementId());
  EXPECT_TRUE(elem.getControlledDocAccess().compare(m_doc));
}

// Both setters used here touch the element even when the value is unchanged, so the empty list
// comes from the missing id and not from a comparison that found nothing to do.
TEST_F(ElementTest, AnElementOutsideTheDocumentRecordsNothingForUndo) {
  beginTransaction();
  // The element is made and destroyed inside the recorded call, so its construction and
  // destruction are covered along with the two setters.
  Arr<ElementId> ids = recorded([&] {
    TestElem elem{ControlledDocAccess(m_doc)};
    elem.setSpecificDBViewId(ElementId(5));
    elem.setFamilyId(ElementId(6));
  });
  EXPECT_TRUE(ids.isEmpty());
  // No record was made for the invalid id either.
  EXPECT_EQ(m_doc->getElemRec(ElementId()), nullptr);
  endTransaction();
}

// The handler turns a broken invariant into a DbgCrashException while it is in scope, which lets
// the test go on after the failed construction. A default-made token names no document.
TEST_F(ElementTest, ConstructingFromAnUnboundTokenIsABrokenInvariant) {
  ScopedThrowingCrashHandler crashes;
  EXPECT_THROW(TestElem elem{ControlledDocAccess()}, DbgCrashException);
}

// A comparing setter leaves neither an undo record nor a pending atom when the new value equals
// the held one. The level starts as ElementId(), so setting that value does nothing, while
// ElementId(3) gives exactly one recorded id and the level's atom.
TEST_F(ElementTest, ComparingSettersTouchOnlyOnAChange) {
  TestElem* elem = addElem();
  ElementId id = elem->id();
  // Whatever adding the element left pending is removed first, otherwise the check for an absent
  // atom could fail, or the later check for a present one pass, for the wrong reason.
  m_doc->clearRegenSteps();
  beginTransaction();
  Arr<ElementId> ids = recorded([&] { elem->setAssocLevelId(ElementId()); });
  EXPECT_TRUE(ids.isEmpty());
  // Atoms that concern the element as a whole carry -1 in the last place, where an ElementParam
  // atom carries the parameter's id.
  EXPECT_FALSE(isAtomPending(Atom(AtomType::AssociatedLevelId, id, -1)));
  ids = recorded([&] { elem->setAssocLevelId(ElementId(3)); });
  EXPECT_EQ(ids, Arr<ElementId>{id});
  EXPECT_EQ(elem->getAssocLevelId(), ElementId(3));
  EXPECT_TRUE(isAtomPending(Atom(AtomType::AssociatedLevelId, id, -1)));
  endTransaction();

  // The lock follows the same rule: a new element is unlocked, so setting false records nothing
  // and setting true records the element.
  beginTransaction();
  ids = recorded([&] { elem->setLocked(false); });
  EXPECT_TRUE(ids.isEmpty());
  ids = recorded([&] { elem->setLocked(true); });
  EXPECT_EQ(ids, Arr<ElementId>{id});
  endTransaction();
}

// These setters do not compare, so code that calls them with the held value still makes an undo
// record. Each call has a transaction of its own, which keeps the record of the first from
// influencing the second.
TEST_F(ElementTest, PlainSettersTouchEvenWithTheSameValue) {
  TestElem* elem = addElem();
  ElementId id = elem->id();
  beginTransaction();
  EXPECT_EQ(recorded([&] { elem->setFamilyId(ElementId()); }), Arr<ElementId>{id});
  endTransaction();
  beginTransaction();
  EXPECT_EQ(recorded([&] { elem->setSpecificDBViewId(ElementId()); }), Arr<ElementId>{id});
  endTransaction();
}

// The dummy flag may only be set on an element that is already transient. The throwing handler is
// confined to the inner block, so the valid sequence after it runs under the ordinary one.
TEST_F(ElementTest, DummyNeedsTransientAndIsNeverVisible) {
  TestElem* elem = addElem();
  {
    ScopedThrowingCrashHandler crashes;
    EXPECT_THROW(elem->setDummy(true), DbgCrashException);
  }
  // This must come before setDummy, which stops on an element that is not transient, as the block
  // above shows.
  elem->setTransient(m_doc, true);
  elem->setDummy(true);
  // A dummy is refused without looking at the view, so a null view is enough here.
  EXPECT_FALSE(elem->maybeVisible(nullptr));
}

// An element bound to no view can answer without one, so null is accepted. A view-specific element
// has to be compared with a view, and asking it with null is a broken invariant and not simply a
// false answer.
TEST_F(ElementTest, ViewSpecificElementsShowOnlyInTheirView) {
  TestElem* plain = addElem();
  TestElem* specific = addElem();
  specific->setSpecificDBViewId(ElementId(12345));
  EXPECT_TRUE(plain->maybeVisible(nullptr));
  EXPECT_TRUE(specific->isElementViewSpecific());
  ScopedThrowingCrashHandler crashes;
  EXPECT_THROW(specific->maybeVisible(nullptr), DbgCrashException);
}

// Valid ids run from 0 to count - 1. The tried ones lie just below, just past and well past that
// range; with an empty table they are -1, 0 and 5. The look-ups answer with null or -1 and do not
// stop.
TEST_F(ElementTest, GeometryLookupsOutsideTheTableGiveNothing) {
  TestElem* elem = addElem();
  int count = elem->getGeomTable().getSize();
  for (int id : {-1, count, count + 5}) {
    EXPECT_EQ(elem->getGeometryFromId(id), nullptr) << id;
    EXPECT_EQ(elem->getGeomGeneratorIdFromId(id), -1) << id;
  }
}

// An element holds at most one membership of each class. Adding a class it lacks takes over the
// passed object and empties the caller's Owner; adding a class it already holds only updates the
// held membership's group and leaves the passed object with the caller.
TEST_F(ElementTest, OneMembershipPerClass) {
  TestElem* elem = addElem();
  beginTransaction();
  Owner<GroupMembership> first(new TestMembership(ElementId(10)));
  elem->addGroupMembership(&first);
  EXPECT_FALSE(first);
  Owner<GroupMembership> other(new OtherTestMembership(ElementId(20)));
  elem->addGroupMembership(&other);
  EXPECT_EQ(elem->getGroupMemberships().size(), 2);

  // Same class, another group: the held membership moves to the new group.
  Owner<GroupMembership> moved(new TestMembership(ElementId(11)));
  elem->addGroupMembership(&moved);
  EXPECT_TRUE(moved);
  EXPECT_EQ(elem->getGroupMemberships().size(), 2);
  GroupMembership* found = nullptr;
  // A starting value that is neither an index nor the usual -1 shows that the look-up wrote the
  // result.
  int index = -2;
  // The group of the held membership has gone from 10 to 11, while its place in the list is still
  // 0.
  EXPECT_EQ(elem->getGroupElementId(&TestMembership::classInfo(), &found, &index), ElementId(11));
  EXPECT_EQ(index, 0);
  endTransaction();

  // Same class and group: nothing changes, but the element is still recorded.
  beginTransaction();
  Owner<GroupMembership> same(new TestMembership(ElementId(11)));
  // The element is touched before it is known whether anything differs, so a caller must expect an
  // undo record even for a repeated addition.
  EXPECT_EQ(recorded([&] { elem->addGroupMembership(&same); }), Arr<ElementId>{elem->id()});
  endTransaction();
  EXPECT_EQ(elem->getGroupMemberships().size(), 2);

  // Asking for the base class matches memberships of derived classes too. The first one held
  // answers, which gives 11 and not the 20 of the other class.
  EXPECT_EQ(elem->getGroupElementId(&GroupMembership::classInfo()), ElementId(11));
  ScopedWarnCapture warnings;
  // Class and group must both match for a membership to be removed. Group 99 is not held, so this
  // call leaves both memberships in place and gives one warning.
  elem->cancelGroupMembership(TestMembership(ElementId(99)));
  EXPECT_EQ(elem->getGroupMemberships().size(), 2);
  EXPECT_EQ(warnings.reports().size(), 1u);
  // After the matching membership is removed, a look-up for its class answers with the invalid id.
  elem->cancelGroupMembership(TestMembership(ElementId(11)));
  EXPECT_EQ(elem->getGroupElementId(&TestMembership::classInfo()), ElementId());
}

// Adding acts as a replacement when the value exists: ErrDuplicate reports that one was there, but
// the new value is stored all the same, so 1.5 becomes 2.5. A caller must not take that code to
// mean that nothing was changed.
TEST_F(ElementTest, ParameterValuesAddReplaceAndRemove) {
  TestElem* elem = addElem();
  ElementId p(-1001300);
  EXPECT_EQ(elem->addParamDouble(p, 1.5), ErrSuccess);
  EXPECT_EQ(elem->addParamDouble(p, 2.5), ErrDuplicate);
  double d = 0;
  EXPECT_EQ(elem->getParamDouble(p, &d), ErrSuccess);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(elem->removeParamDouble(p), ErrSuccess);
  EXPECT_EQ(elem->removeParamDouble(p), ErrNotFound);
  EXPECT_EQ(elem->getParamDouble(p, &d), ErrNotFound);
  // A failed read overwrites the output with -1.0, so the 2.5 read before does not survive in it.
  // The return code, not the value, tells whether the parameter exists.
  EXPECT_EQ(d, -1.0);
  int i = 0;
  // This id is answered from the element's own id, as an integer or a double, although no value
  // was added for it.
  EXPECT_EQ(elem->getParamInt(ElementId(-1002100), &i), ErrSuccess);
  EXPECT_EQ(i, elem->id().asInt());
  EXPECT_EQ(elem->getParamDouble(ElementId(-1002100), &d), ErrSuccess);
  EXPECT_EQ(d, elem->id().asInt());
}

// Doubles are compared with a tolerance: a difference of 1e-12 from 2.0 counts as no change and
// leaves the atom unmarked, while 3.0 marks it. Both calls return ErrSuccess, so the result does
// not tell whether regeneration will follow.
TEST_F(ElementTest, SettingAParameterMarksItsAtomOnlyOnAChange) {
  TestElem* elem = addElem();
  ElementId p(-1001300);
  Atom atom(AtomType::ElementParam, elem->id(), p.asInt());
  elem->addParamDouble(p, 2.0);
  // The addition above marks the same atom, so it has to be cleared before the setters are judged.
  m_doc->clearRegenSteps();
  EXPECT_EQ(elem->setParamDouble(p, 2.0 + 1e-12), ErrSuccess);
  EXPECT_FALSE(isAtomPending(atom));
  EXPECT_EQ(elem->setParamDouble(p, 3.0), ErrSuccess);
  EXPECT_TRUE(isAtomPending(atom));
  // A parameter the element has no value for, and its category offers none, is refused.
  EXPECT_EQ(elem->setParamDouble(ElementId(-1001301), 1.0), ErrNotFound);
  EXPECT_EQ(elem->setParamInt(ElementId(-1001301), 1), ErrNotFound);
  EXPECT_EQ(elem->setParamAString(ElementId(-1001301), AString(L"x")), ErrNotFound);

  // The lock and the symbol are reached through parameter ids but kept in the element's own
  // fields, so no value needs to exist before they can be set.
  EXPECT_EQ(elem->setParamInt(ElementId(-1009000), 1), ErrSuccess);
  EXPECT_TRUE(elem->isLocked());
  int locked = 0;
  elem->getParamInt(ElementId(-1009000), &locked);
  EXPECT_EQ(locked, 1);
  EXPECT_EQ(elem->setParamInt(ElementId(-1002051), 77), ErrSuccess);
  EXPECT_EQ(elem->getSymbolId(), ElementId(77));
  // A value of -1 is accepted without taking effect: the call succeeds and the symbol remains 77.
  EXPECT_EQ(elem->setParamInt(ElementId(-1002051), -1), ErrSuccess);
  EXPECT_EQ(elem->getSymbolId(), ElementId(77));
}

// The order of the steps comes from the kinds of the lists and not from the order of addition. The
// form is added before the non-BRep step, yet the result starts with N, followed by the two B
// steps and the finish.
TEST_F(ElementTest, RegenerationStepsComeInListOrderWithTheFinishLast) {
  TestElem* elem = addElem();
  GeomStepList& steps = elem->getGeomStepsForWrite();
  steps.addGStep(new TestGStep(GStepBRepForm));
  steps.addGStep(new TestGStep(GStepNonBRep));
  steps.addGStep(new TestGStep(GStepBRepCutOut));
  // Turns the steps into one letter each, in order, with a question mark for a class not expected
  // here. The caller owns the steps that getDetermRegenSteps hands out, so each is deleted once
  // its letter is taken.
  auto kinds = [&] {
    Arr<RegenStep*> out;
    elem->getDetermRegenSteps(&out);
    Arr<Atom> atoms;
    std::string names;
    for (RegenStep* s : out) {
      names += dynamic_cast<NonBRepGStepRegenStep*>(s) ? "N"
               : dynamic_cast<BRepGStepRegenStep*>(s)  ? "B"
               : dynamic_cast<FinishRegenStep*>(s)     ? "F"
               : dynamic_cast<DoNothingStep*>(s)       ? "D"
                                                       : "?";
      delete s;
    }
    return names;
  };
  EXPECT_EQ(kinds(), "NBBF");
  // Locked: the facts a move would change are held, except the finish and other elements'.
  elem->m_moveAtoms = {Atom(AtomType::ElementParam, elem->id(), -1001300),
                       Atom(AtomType::ElementParam, ElementId(999), -1001300)};
  // Locking adds a DoNothingStep just before the finish, and the other steps stay as they were.
  elem->setLocked(true);
  EXPECT_EQ(kinds(), "NBBDF");
  // Collecting the steps must not itself move the element.
  EXPECT_EQ(elem->m_x, 0.0);
}

// Without parameter values there are just two atoms, the level's first and the finish last. Each
// stored value adds an ElementParam atom, and these come ahead of the other two.
TEST_F(ElementTest, APlainElementHasItsLevelAndFinishAtoms) {
  TestElem* elem = addElem();
  Arr<Atom> atoms;
  elem->getAllAtoms(&atoms);
  EXPECT_EQ(atoms, (Arr<Atom>{Atom(AtomType::AssociatedLevelId, elem->id(), -1),
                              Atom(AtomType::Finish, elem->id(), -1)}));
  elem->addParamInt(ElementId(-1001300), 4);
  atoms.clear();
  elem->getAllAtoms(&atoms);
  EXPECT_EQ(atoms[0], Atom(AtomType::ElementParam, elem->id(), -1001300));
}

// Each call breaks a different precondition: an atom or a pick that names another element, atomic
// operations this kind of element does not provide, a null document, and the graphics of an
// element that is in no document.
TEST_F(ElementTest, BrokenInvariantsStop) {
  TestElem* elem = addElem();
  TestElem loose{ControlledDocAccess(m_doc)};
  ScopedThrowingCrashHandler crashes;
  EXPECT_THROW(elem->markAtomTouched(Atom(AtomType::Finish, ElementId(elem->id().asInt() + 1), -1)),
               DbgCrashException);
  EXPECT_THROW(elem->movePick(nullptr, Pick(ElementId(elem->id().asInt() + 1)), nullptr),
               DbgCrashException);
  EXPECT_THROW(elem->regenAtomic(), DbgCrashException);
  EXPECT_THROW(elem->getParentsAtomic(nullptr), DbgCrashException);
  EXPECT_THROW(elem->setTransient(nullptr, true), DbgCrashException);
  EXPECT_THROW(loose.getGRep(), DbgCrashException);
  try {
    // EXPECT_THROW has already proved that this call throws; the second call is there to read the
    // message, which must name the method that was reached.
    elem->regenAtomic();
  } catch (const DbgCrashException& e) {
    EXPECT_NE(std::string(e.what()).find("Element::regenAtomic called"), std::string::npos);
  }
}

// An atom is identified by its element's id, so an element without one has nothing to mark.
// Setting the level to 4 is a real change and would otherwise mark its atom; here both calls leave
// the repository empty.
TEST_F(ElementTest, AnElementWithoutIdChangesNoAtom) {
  TestElem loose{ControlledDocAccess(m_doc)};
  m_doc->clearRegenSteps();
  loose.markAtomTouched(AtomType::Finish, -1);
  loose.setAssocLevelId(ElementId(4));
  EXPECT_EQ(m_doc->getRegenStepRepository()->getNumSteps(), 0);
}

// Only a pick whose path is just the element's id stands for the whole element. The longer path,
// the id followed by 3, names something within it, so the second move is ignored and the position
// stays 2.0 instead of becoming 4.0.
TEST_F(ElementTest, WholeElementPicksMoveTheElement) {
  TestElem* elem = addElem();
  const double by[3] = {2.0, 0, 0};
  elem->movePick(by, Pick(elem->id()), nullptr);
  EXPECT_EQ(elem->m_x, 2.0);
  Arr<int> path{elem->id().asInt(), 3};
  elem->movePick(by, Pick(path), nullptr);
  EXPECT_EQ(elem->m_x, 2.0);
  EXPECT_TRUE(elem->isElemPick(Pick(elem->id())));
  EXPECT_FALSE(elem->isElemPick(Pick(path)));
}

TEST_F(ElementTest, GeometryReferencesSurviveTheTripThroughAPick) {
  TestElem* elem = addElem();
  GeomRef ref(elem->id(), 5, GeomRef::NoPoint);
  Owner<Pick> pick;
  // The conversion fills the Owner, and the pick is dereferenced below, so a failure has to end
  // the test here.
  ASSERT_EQ(elem->convertGeomRefToPick(ref, &pick), ErrSuccess);
  GeomRef back;
  ASSERT_EQ(elem->convertPickToGeomRef(*pick, &back), ErrSuccess);
  EXPECT_TRUE(back.equalTo(ref)) << "the pick's path already names the element";
}

// The base class answers each question in a harmless way, by a placeholder name, an error code or
// null, so a derived class overrides only what it supports. Callers must be ready for these
// answers.
TEST_F(ElementTest, BaseAnswersOfAKindThatOffersNothing) {
  TestElem* elem = addElem();
  AString name;
  EXPECT_EQ(elem->getName(&name), AString(L"???"));
  GeomRef ref;
  EXPECT_EQ(elem->getWholeElementGeomRef(&ref), ErrFailure);
  EXPECT_EQ(elem->createWholeElementPick(), nullptr);
  EXPECT_EQ(elem->getPreferredMoveNormVector(nullptr, nullptr, nullptr), ErrNotSupported);
  // Starting from false shows that generateGRep writes the flag even though it returns null:
  // having no graphics is not the same as being invisible.
  bool visible = false;
  EXPECT_EQ(elem->generateGRep(nullptr, &visible, nullptr), nullptr);
  EXPECT_TRUE(visible);
  // The caller owns the new object, which the Owner deletes at the end of the test.
  Owner<GRep> base(elem->createBaseGRep());
  EXPECT_EQ(base->getObjectType(), 3);
}

// ---------------------------------------------------------------------------------------
// The stored form

TEST_F(ElementTest, StoredFieldsSurviveTheDocumentsRoundTrip) {
  // Every field gets a value of its own, so that two fields swapped in storing or reading would
  // show up.
  TestElem* elem = addElem();
  elem->setAssocLevelId(ElementId(8));
  elem->setFamilyId(ElementId(9));
  elem->setSpecificDBViewId(ElementId(10));
  elem->setLocked(true);
  elem->addParamDouble(ElementId(-1001300), 1.25);
  elem->addParamInt(ElementId(-1001301), 5);
  elem->addParamAString(ElementId(-1001302), AString(L"text"));
  elem->getGeomStepsForWrite().addGStep(new TestGStep(GStepBRepTweak));
  Owner<GroupMembership> m(new TestMembership(ElementId(44)));
  elem->addGroupMembership(&m);
  Owner<ADocument> read = storeAndRead(*m_doc);
  auto* back = dynamic_cast<TestElem*>(read->getElement(elem->id()));
  ASSERT_NE(back, nullptr);
  // The token must name the document that was read, not the one that was stored, or later changes
  // would be recorded in the wrong place.
  EXPECT_TRUE(back->getControlledDocAccess().compare(read.get()));
  EXPECT_EQ(back->getAssocLevelId(), ElementId(8));
  EXPECT_EQ(back->getFamilyId(), ElementId(9));
  EXPECT_EQ(back->getSpecificDBViewId(), ElementId(10));
  EXPECT_TRUE(back->isLocked());
  double d;
  int i;
  AString s;
  EXPECT_EQ(back->getParamDouble(ElementId(-1001300), &d), ErrSuccess);
  EXPECT_EQ(d, 1.25);
  EXPECT_EQ(back->getParamInt(ElementId(-1001301), &i), ErrSuccess);
  EXPECT_EQ(i, 5);
  EXPECT_EQ(back->getParamAString(ElementId(-1001302), &s), ErrSuccess);
  EXPECT_EQ(s, AString(L"text"));
  EXPECT_EQ(back->getGeomSteps().getGList(GStepBRepTweak).size(), 1);
  // The pointer from the steps to their element must likewise lead to the new element.
  EXPECT_EQ(back->getGeomSteps().getElemPtr(), back);
  EXPECT_EQ(back->getGroupElementId(&TestMembership::classInfo()), ElementId(44));
}

// Older elements, stored by stand-in classes under names as long as the real ones and then
// renamed in the stream: "OldElem" for "Element" and "OldTElem" for "TestElem".
class OldElement : public AObject {
  DECLARE_SERIAL(OldElement)
public:
  ElementId m_id;
  Owner<ParamValueSetAString> m_pParamValueSetAString;
  Owner<ParamValueSetInt> m_pParamValueSetInt;
  Arr<ParamElems> m_param;
  Arr<AString> m_userParams;
};
IMPLEMENT_SERIAL_NAMED(OldElement, AObject, "OldElem")

class OldTestElem : public OldElement {
  DECLARE_SERIAL(OldTestElem)
public:
  double m_width = 1.0;
};
IMPLEMENT_SERIAL_NAMED(OldTestElem, OldElement, "OldTElem")

ADDTable OldElement::describe() {
  // Version 8 is the last one before the current version 9, so reading this data runs the
  // conversions meant for older elements.
  return ADDTable(8)
      .field<&OldElement::m_id>("m_id")
      .field<&OldElement::m_pParamValueSetAString>("m_pParamValueSetAString")
      .field<&OldElement::m_pParamValueSetInt>("m_pParamValueSetInt")
      .field<&OldElement::m_param>("m_param")
      .field<&OldElement::m_userParams>("m_userParams");
}
ADDTable OldTestElem::describe() { return ADDTable(1).field<&OldTestElem::m_width>("m_width"); }

// Every mention: the class names and the names of the levels of its chain.
std::string renamed(std::string bytes) {
  // The new names are as long as the old ones, so nothing else in the stream shifts. Neither old
  // name contains the other, so the two passes do not interfere, whatever their order.
  for (auto [from, to] : {std::pair{"OldTElem", "TestElem"}, std::pair{"OldElem", "Element"}}) {
    size_t at = bytes.find(from);
    EXPECT_NE(at, std::string::npos);
    for (; at != std::string::npos; at = bytes.find(from, at))
      bytes.replace(at, std::strlen(from), to);
  }
  return bytes;
}

Owner<TestElem> readOld(const OldTestElem& old) {
  return AArchive::loadAs<TestElem>(renamed(AArchive::store(old)));
}

// The removed ids tried here, -1010700 and -1010707, are the two ends of a run of eight, one held
// as a string and the other as an integer. Their neighbour -1010699 lies just outside the run and
// must survive.
TEST(ElementStoredForm, VersionNineDroppedEightOldParameters) {
  OldTestElem old;
  old.m_id = ElementId(3);
  old.m_pParamValueSetAString.reset(new ParamValueSetAString());
  old.m_pParamValueSetAString->addParam(ElementId(-1010700), AString(L"gone"));
  old.m_pParamValueSetAString->addParam(ElementId(-1010699), AString(L"kept"));
  old.m_pParamValueSetInt.reset(new ParamValueSetInt());
  old.m_pParamValueSetInt->addParam(ElementId(-1010707), 1);
  old.m_width = 4.0;
  Owner<TestElem> v8 = readOld(old);
  AString s;
  int i;
  EXPECT_EQ(v8->id(), ElementId(3));
  EXPECT_EQ(v8->m_width, 4.0);
  EXPECT_EQ(v8->getParamAString(ElementId(-1010700), &s), ErrNotFound);
  EXPECT_EQ(v8->getParamInt(ElementId(-1010707), &i), ErrNotFound);
  EXPECT_EQ(v8->getParamAString(ElementId(-1010699), &s), ErrSuccess);
  // The old data has no geometry steps, yet the list must point to its element after reading.
  EXPECT_EQ(v8->getGeomSteps().getElemPtr(), v8.get());

  // The same data stored at version 9 keeps them.
  Owner<TestElem> v9 = AArchive::loadAs<TestElem>([&] {
    std::string bytes = renamed(AArchive::store(old));
    // The version follows the level's name in the class description.
    size_t at = bytes.find("Element");
    uint32_t nine = 9;
    std::memcpy(&bytes[at + 7], &nine, 4);
    return bytes;
  }());
  EXPECT_EQ(v9->getParamAString(ElementId(-1010700), &s), ErrSuccess);
  EXPECT_EQ(v9->getParamInt(ElementId(-1010707), &i), ErrSuccess);
}

// An old number n becomes the id -1000000 - n, so 1300 turns into -1001300. A user string at index
// i becomes -1008100 - i, so the third is found at -1008102. The empty second string gives no
// value, but still uses up its index.
TEST(ElementStoredForm, OldParameterListsBecomeParameterValues) {
  OldTestElem old;
  old.m_id = ElementId(2);
  old.m_param = {ParamElems(1300, 2.5), ParamElems(1301, -1.0)};
  old.m_userParams = {AString(L"first"), AString(), AString(L"third")};
  Owner<TestElem> elem = readOld(old);
  double d;
  EXPECT_EQ(elem->getParamDouble(ElementId(-1001300), &d), ErrSuccess);
  EXPECT_EQ(d, 2.5);
  // The return code matters here, because -1.0 is also what a read of a missing value leaves in
  // the output.
  EXPECT_EQ(elem->getParamDouble(ElementId(-1001301), &d), ErrSuccess);
  EXPECT_EQ(d, -1.0);
  AString s;
  EXPECT_EQ(elem->getParamAString(ElementId(-1008100), &s), ErrSuccess);
  EXPECT_EQ(s, AString(L"first"));
  EXPECT_EQ(elem->getParamAString(ElementId(-1008101), &s), ErrNotFound);
  EXPECT_EQ(elem->getParamAString(ElementId(-1008102), &s), ErrSuccess);
  EXPECT_EQ(s, AString(L"third"));
  Arr<ElementId> ids;
  elem->listParams(&ids);
  // Two doubles and two non-empty strings make four; the empty string is not listed.
  EXPECT_EQ(ids.size(), 4);
}

TEST(ElementStoredForm, TheBaseClassCannotBeCreatedByReading) {
  EXPECT_FALSE(Element::classInfo().isCreatable());
  EXPECT_EQ(Element::classInfo().table()->version(), 9u);
  const ADDTable& t = *Element::classInfo().table();
  std::vector<std::string> names;
  for (const ADDEntry& e : t.entries()) names.push_back(e.name());
  // The whole list is compared, order included, so a field added, removed, renamed or moved in the
  // stored form fails here. Such a change affects how existing documents are read and needs
  // thought about the version.
  EXPECT_EQ(names, (std::vector<std::string>{"m_id", "m_assocLevelId", "m_geomSteps", "m_docAccess",
                                             "m_pParamValueSetDouble", "m_pParamValueSetInt",
                                             "m_pParamValueSetAString", "m_famId", "m_pGeomTable",
                                             "m_ownerDBViewId", "m_oInternalElementExtrusionHelper",
                                             "m_groupMemberships", "m_locked"}));
  // The old m_param and m_userParams lists are absent from the current fields above; fields of
  // that sort are kept in a separate list of the table.
  ASSERT_EQ(t.oldFields().size(), 2u);
}

} // namespace
