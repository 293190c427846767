// The family element: its contents and absorbed order, predefined and always-deletable
// elements kept consistent with deletions, what its deletion and regeneration depend on,
// the category keys it matches, undoable changes of its types, and its stored form.

#include "FamilyTestDocument.h"

#include "model/DependencySets.h"
#include "model/ElemTable.h"
#include "regen/Atom.h"
#include "tarnel/AArchive.h"
#include "undo/UndoMgrInterface.h"
#include "vospin/Pick.h"

namespace {

using FamilyDoc = FamilyDocTest;

// Finds the family by id each time it is called, because undo or a deletion may put another object
// in the place of the one a test held before. Returns null when the id names no element or an
// element that is not a TestFamily, so a caller that can't rule that out must check first.
TestFamily* familyIn(ADocument* doc, ElementId id) {
  return dynamic_cast<TestFamily*>(doc->getElement(id));
}

// Runs one deletion as a whole transaction of its own, so what the family does at its end has
// happened when this returns. It skips the fixture's begin() and so does not switch undo on
// itself. Pointers to the deleted element are dead afterwards, and the family is best fetched
// again through familyIn().
void deleteOne(ADocument* doc, ElementId id) {
  doc->beginUndoTransaction(1, ElementId(), false);
  doc->deleteElementAndChildren(id);
  doc->endOrAbortUndoTransaction(EoaType::kEnd, 1);
}

TEST_F(FamilyDoc, AddingAnElementTwiceKeepsItsPairButUsesAnIndex) {
  TestFamily* family = addFamily();
  FamilyTestElem* a = addElem(family->id());
  FamilyTestElem* b = addElem();
  begin();
  // This is the second add of a, as addElem() has already entered it at index 0. The pair stays as
  // it was, but the next index moves from 1 to 2, and b gets 2. Two members then hold the indices
  // 0 and 2, so the size of the contents must not be taken for the next free index.
  addNewElementToFamily(m_doc, family, a->id());
  addNewElementToFamily(m_doc, family, b->id());
  end();
  EXPECT_EQ(family->getContents().size(), 2);
  EXPECT_EQ(family->getContents().getIndex(a->id()), 0);
  EXPECT_EQ(family->getContents().getIndex(b->id()), 2) << "the second add of a used index 1";
}

TEST_F(FamilyDoc, MovingAnElementBetweenFamiliesAndMakingItConsistent) {
  TestFamily* first = addFamily();
  TestFamily* second = addFamily();
  FamilyTestElem* elem = addElem(first->id());
  // It moves to the second family: the first lets it go.
  begin();
  // The element still names the first family while the second one takes it in; its own family id
  // changes only on the next line. The add changes memberships and not that id, which the second
  // half of this test relies on.
  addNewElementToFamily(m_doc, second, elem->id());
  elem->setFamilyId(second->id());
  end();
  EXPECT_FALSE(first->containsElementId(elem->id()));
  EXPECT_TRUE(second->containsElementId(elem->id()));

  // A stale membership elsewhere goes, the own one comes back.
  begin();
  addNewElementToFamily(m_doc, first, elem->id()); // first takes it, second lets go
  EXPECT_TRUE(first->containsElementId(elem->id()));
  // The element's family id still names the second family although the first now holds it. That id
  // decides: among the families of the set the first must drop the element, and the second must
  // take it back.
  EXPECT_EQ(
      makeElementFamilyConsistent(elem, m_doc, qel::Set<ElementId>{first->id(), second->id()}),
      ErrSuccess);
  end();
  EXPECT_FALSE(first->containsElementId(elem->id()));
  EXPECT_TRUE(second->containsElementId(elem->id()));

  FamilyTestElem* orphan = addElem();
  begin();
  // The id is valid but leads to an element that is no family, a case apart from an invalid id.
  // The set passed below is empty, so the warning can come only from looking up the element's own
  // family.
  orphan->setFamilyId(elem->id()); // no family
  makeElementFamilyConsistent(orphan, m_doc, {});
  end();
  EXPECT_TRUE(warned(m_warnings, "Bad family id in element"));
  EXPECT_EQ(getEffectiveCategoryId(orphan), ElementId(-2000011));
}

// Given every element of the document, the families among them are found through the
// document's own family elements, also one that came back by undo after its deletion: the
// element leaves each family of the set but its own, stays where the set does not reach,
// and joins its own.
TEST_F(FamilyDoc, MakingConsistentWithEveryElementReachesTheFamiliesAmongThem) {
  TestFamily* first = addFamily();
  TestFamily* second = addFamily();
  TestFamily* third = addFamily();
  const ElementId firstId = first->id();
  FamilyTestElem* elem = addElem(second->id());
  // Filler that makes the set of all elements much larger than the number of families. With the
  // first and second family and the element itself, these 20 give at least 23 ids, enough for the
  // check for more than 20 further down.
  for (int i = 0; i < 20; ++i) addElem();
  begin();
  Arr<ElementId> gone{firstId};
  m_doc->deleteElementsAndChildren(gone);
  end();
  ASSERT_EQ(m_doc->getElement(firstId), nullptr);
  undo();
  // The pointer from before the deletion must not be used again. The element is looked up by the
  // id saved at the start, and the cast also shows that it came back as a family.
  first = dynamic_cast<TestFamily*>(m_doc->getElement(firstId));
  ASSERT_NE(first, nullptr) << "the family came back";

  begin();
  // Its own family lets it go as the first and the third take it.
  addNewElementToFamily(m_doc, first, elem->id());
  addNewElementToFamily(m_doc, third, elem->id());
  // Without this the last check would prove nothing: if the second family still held the element
  // here, it would hold it at the end even if the call had done nothing.
  ASSERT_FALSE(second->containsElementId(elem->id()));
  qel::Set<ElementId> every;
  ElemRecIterTestTrue all;
  ElemRecIterAll it(all);
  // Walks the whole element table but leaves the third family's id out of the set. The first and
  // the third family have both taken the element, so the only difference between them is whether
  // the set reaches them. The second is in the set too, but is the element's own.
  for (m_doc->getElemTable().initIter(&it); !it.isDone(); it.increment())
    if (it.elementId() != third->id()) every.insert(it.elementId());
  ASSERT_GT(every.size(), 20);
  EXPECT_EQ(makeElementFamilyConsistent(elem, m_doc, every), ErrSuccess);
  end();
  EXPECT_FALSE(first->containsElementId(elem->id())) << "a family of the set lets it go";
  EXPECT_TRUE(third->containsElementId(elem->id())) << "a family outside the set keeps it";
  EXPECT_TRUE(second->containsElementId(elem->id())) << "its own family takes it";
}

TEST_F(FamilyDoc, TheDeletableParameterIsTheFamilysFlagOfItsMember) {
  const ElementId kDeletable(-1004004);
  TestFamily* family = addFamily();
  FamilyTestElem* member = addElem(family->id());
  FamilyTestElem* outside = addElem();
  int value = -1;
  ASSERT_EQ(member->getParamInt(kDeletable, &value), ErrSuccess);
  EXPECT_EQ(value, 0) << "a member is not always deletable until its family says so";
  begin();
  // The value is set on the member but kept by the family, so the next check asks the family. This
  // is also why undoing the change gives back the family's record, and why the test must look the
  // family up again before reading the flag.
  EXPECT_EQ(member->setParamInt(kDeletable, 1), ErrSuccess);
  end();
  EXPECT_TRUE(family->isElementAlwaysDeletable(member->id()));
  ASSERT_EQ(member->getParamInt(kDeletable, &value), ErrSuccess);
  EXPECT_EQ(value, 1);
  const ElementId familyId = family->id();
  undo(); // the family's record is given back: `family` may be gone
  auto* restored = dynamic_cast<TestFamily*>(m_doc->getElement(familyId));
  ASSERT_NE(restored, nullptr);
  EXPECT_FALSE(restored->isElementAlwaysDeletable(member->id()))
      << "the flag is undone with the family";
  ASSERT_EQ(outside->getParamInt(kDeletable, &value), ErrSuccess);
  EXPECT_EQ(value, 1) << "outside a family every element may be deleted";
  // With no family there is nowhere to keep the flag. The call still answers success, but the
  // value read back stays 1, so success here does not mean that the value was stored.
  EXPECT_EQ(outside->setParamInt(kDeletable, 0), ErrSuccess);
  ASSERT_EQ(outside->getParamInt(kDeletable, &value), ErrSuccess);
  EXPECT_EQ(value, 1);
}

TEST_F(FamilyDoc, PredefinedElementsAreProtectedUnlessAlwaysDeletable) {
  TestFamily* family = addFamily();
  FamilyTestElem* a = addElem(family->id());
  FamilyTestElem* b = addElem(family->id());
  FamilyTestElem* outside = addElem();
  EXPECT_FALSE(family->isElemPredefined(a->id())) << "limit -1: nothing predefined";
  EXPECT_TRUE(famAllowsElementDeletion(access(), a->id()));
  begin();
  // What is set is a limit and not a mark on one element. Members with ids up to and including b's
  // become predefined, and a was added before b, so it falls under the limit without being named.
  family->setElemPredefined(b->id());
  end();
  EXPECT_TRUE(family->isElemPredefined(a->id()));
  EXPECT_TRUE(family->isElemPredefined(b->id()));
  EXPECT_FALSE(family->isElemPredefined(outside->id())) << "not in the contents";
  EXPECT_FALSE(famAllowsElementDeletion(access(), a->id()));
  // The callback allows the deletion, and the answer is still no, because a is predefined and not
  // yet flagged as always deletable.
  EXPECT_FALSE(a->canDeletePick(Pick(a->id()), [](const Pick&) { return true; }));
  EXPECT_TRUE(famAllowsElementDeletion(access(), outside->id()));
  begin();
  family->setElementAlwaysDeletable(a->id(), true);
  end();
  EXPECT_TRUE(famAllowsElementDeletion(access(), a->id()));
  // The reverse of the earlier pick check: the callback now refuses, and the pick can be deleted
  // all the same. In both cases the family's answer wins over the callback's.
  EXPECT_TRUE(a->canDeletePick(Pick(a->id()), [](const Pick&) { return false; }));
  EXPECT_TRUE(isElementAlwaysDeletableInFamily(a));
  EXPECT_TRUE(isElementAlwaysDeletableInFamily(outside));

  // Lowering: an id that is not predefined becomes the limit.
  begin();
  // The limit need not be a member's id. If a has id 12, the limit becomes 11, and a lies above it
  // and is no longer predefined.
  family->setElemPredefined(ElementId(a->id().asInt() - 1));
  end();
  EXPECT_FALSE(family->isElemPredefined(a->id()));
}

TEST_F(FamilyDoc, DeletingThePredefinedLimitMovesItDownAndStaleIdsLeave) {
  TestFamily* family = addFamily();
  FamilyTestElem* low = addElem(family->id());
  FamilyTestElem* mid = addElem(family->id());
  FamilyTestElem* top = addElem(family->id());
  // All ids are copied before the first deletion, since the element pointers can't be asked for
  // them once their elements are gone.
  const ElementId lowId = low->id(), midId = mid->id(), topId = top->id(), famId = family->id();
  begin();
  family->setElemPredefined(topId);
  family->setElementAlwaysDeletable(midId, true);
  end();
  // If low, mid and top have the ids 11, 12 and 13, the limit starts at 13. This deletion moves it
  // to 12, the next one to 11, and after the third no member is left that could be predefined.
  deleteOne(m_doc, topId);
  family = familyIn(m_doc, famId);
  EXPECT_FALSE(family->containsElementId(topId));
  EXPECT_TRUE(family->isElemPredefined(midId)) << "the limit moved to the next lower id";
  EXPECT_GE(family->m_afterDeletion, 1);
  deleteOne(m_doc, midId);
  family = familyIn(m_doc, famId);
  // The flag is kept by id, so the id must leave the flagged ones together with the element.
  // Otherwise the family would go on answering for an element that no longer exists.
  EXPECT_FALSE(family->isElementAlwaysDeletable(midId));
  EXPECT_TRUE(family->isElemPredefined(lowId));
  deleteOne(m_doc, lowId);
  family = familyIn(m_doc, famId);
  EXPECT_TRUE(family->getContents().isEmpty());
  EXPECT_FALSE(family->isElemPredefined(lowId));
}

TEST_F(FamilyDoc, TheFamilyFinishesAfterItsContentsAndRefersToWhatItNames) {
  TestFamily* family = addFamily();
  FamilyTestElem* a = addElem(family->id());
  FamilyTestElem* b = addElem(family->id());
  TestType* owner = addType(L"Owner");
  begin();
  family->setOwnerSymbolId(owner->id());
  // The id 500 is not a member of this family, yet it can be flagged. It turns up among the
  // referenced ids below, but it adds no parent to the family's finish.
  family->setElementAlwaysDeletable(ElementId(500), true);
  family->setElemPredefined(a->id());
  family->getDefaultParamsForWrite()->addParam(AString(L"User"), ElementId(600), ParamStorage(1.0));
  // The negative id is that of a built-in parameter, which is no element of the document. It must
  // stay out of the referenced ids, whereas the positive 600 of the parameter added before it must
  // be among them.
  family->getDefaultParamsForWrite()->addParam(AString(L"Built"), ElementId(-1000005),
                                               ParamStorage(1.0));
  end();
  Arr<Atom> parents;
  // Only the contents give parents, one Finish atom for each member in the order of their indices.
  // The owner type and the ids 500 and 600 are named by the family too, but it does not wait for
  // them.
  EXPECT_EQ(family->finishOrGetParents(&parents), ErrSuccess);
  ASSERT_EQ(parents.size(), 2);
  EXPECT_EQ(parents[0].compare(Atom(AtomType::Finish, a->id(), -1)), 0);
  EXPECT_EQ(parents[1].compare(Atom(AtomType::Finish, b->id(), -1)), 0);

  qel::Set<ElementId> up, referenced;
  DependencySets sets;
  // The two sets mean different things. Deleting an id in the first takes the family along, as the
  // end of this test shows for the owner type. The ids in the second are merely named by the
  // family, which outlives them and has to drop them.
  family->addDeletionParents(&up, &sets, &referenced);
  EXPECT_TRUE(up.contains(owner->id()));
  for (ElementId id : {a->id(), b->id(), ElementId(500), ElementId(600)})
    EXPECT_TRUE(referenced.contains(id)) << id.asInt();
  EXPECT_FALSE(referenced.contains(ElementId(-1000005)));

  // Deleting the owner type deletes the family with it.
  const ElementId famId = family->id();
  deleteOne(m_doc, owner->id());
  EXPECT_FALSE(m_doc->isElementValid(famId));
}

TEST(FamilyCategoryKeys, WhichFamiliesMatchWhichKey) {
  struct Row {
    int category;
    bool model;
    bool inPlace;
    int key;
    bool matches;
  };
  // The rows show that a key may match families of other categories. Key -2000002 matches both
  // families it is tried on, in place or not. Key -2000003 takes the model family of -2000080 but
  // not the one of -2000014. An in-place family does not match even the id of its own category.
  // Not being a model family is not enough for -2000004: it takes -2000300 and refuses -2005003
  // and -2000280.
  const Row rows[] = {
      {-2000014, true, false, -2000014, true},   {-2000014, true, false, -2000003, false},
      {-2000014, true, false, -2000004, false},  {-2000014, true, false, -2000002, true},
      {-2000080, true, false, -2000003, true},   {-2000080, true, false, -2000004, false},
      {-2000300, false, false, -2000004, true},  {-2005003, false, false, -2000004, false},
      {-2000280, false, false, -2000004, false}, {-2000080, true, true, -2000080, false},
      {-2000080, true, true, -2000002, true},    {-2000080, true, true, -2000003, false},
  };
  for (const Row& r : rows) {
    // The family belongs to no document, so the match must get by with the three values set here.
    // A new one for each row keeps a value from carrying over to the next.
    TestFamily family;
    family.setFamilyCategoryId(ElementId(r.category));
    family.setIsModel(r.model);
    family.setInPlace(r.inPlace);
    EXPECT_EQ(familyMatchesFamCategory(ElementId(r.key), &family), r.matches)
        << r.category << " " << r.key;
  }
}

TEST_F(FamilyDoc, TypesMatchThroughTheirFamilyAndTheOwnerFamilyAnswersForTheDocument) {
  TestFamily* family = addFamily(ElementId(-2000080), true);
  TestType* member = addType(L"M", ElementId(-2000080), family->id());
  TestType* loose = addType(L"L");
  EXPECT_TRUE(symbolMatchesFamCategory(ElementId(-2000003), member));
  // This type was given no family to answer for it, so it fails the key that the member type
  // passes. The next check shows that -2000002 does not need a family.
  EXPECT_FALSE(symbolMatchesFamCategory(ElementId(-2000003), loose));
  EXPECT_TRUE(symbolMatchesFamCategory(ElementId(-2000002), loose));

  EXPECT_EQ(getOwnerFamilyBase(access()), nullptr) << "a project";
  EXPECT_EQ(getOwnerFamilyCategoryId(access()), ElementId());
  EXPECT_FALSE(inNonInPlaceFamily(access()));
  begin();
  // Naming an owner family is what makes the document count as a family document. The same
  // questions that found nothing above now lead to this family, which is also made a non-model one
  // for the annotation check.
  m_doc->setOwnerFamilyId(family->id());
  family->setIsModel(false);
  end();
  EXPECT_EQ(getOwnerFamilyBase(access()), family);
  EXPECT_EQ(getOwnerFamilyCategoryId(access()), ElementId(-2000080));
  EXPECT_TRUE(inNonInPlaceFamily(access()));
  EXPECT_TRUE(inAnnotationFamily(*m_doc));
  // The element gets an invalid category of its own, so the category answered is that of its
  // family.
  FamilyTestElem* elem = addElem(family->id(), ElementId());
  EXPECT_EQ(getEffectiveCategoryId(elem), ElementId(-2000080));
}

TEST_F(FamilyDoc, AFamilyWithThreeTypesUndoesAndRedoesEveryChange) {
  TestFamily* family = addFamily();
  const ElementId id = family->id();
  // Fetches the family again on each call, since undo and redo may replace the object. The
  // reference returned is good only until the next of them; the list of names below is a copy and
  // outlives them.
  auto table = [&]() -> const FamilyTypeTable& {
    return familyIn(m_doc, id)->getFamilyTypeTable();
  };
  auto typeNames = [&] {
    Arr<AString> out;
    for (int i = 0; i < table().size(); ++i) out.append(table()[i].name);
    return out;
  };
  FamilyParams params;
  params.addParam(AString(L"Width"), ElementId(-1000005), ParamStorage(0.9));
  for (const wchar_t* name : {L"Narrow", L"Medium", L"Wide"}) {
    begin();
    familyIn(m_doc, id)->getFamilyTypeTableForWrite()->appendOne(
        FamilyTypePair(AString(name), params), 4);
    end();
  }
  const Arr<AString> three{AString(L"Narrow"), AString(L"Medium"), AString(L"Wide")};
  EXPECT_EQ(typeNames(), three);

  struct Step {
    const char* what;
    std::function<void(FamilyTypeTable*)> change;
    Arr<AString> namesAfter;
    int currentAfter;
  };
  // The steps build on each other. The current index goes from 0 to 0, 2 and then -1, and the last
  // step removes the very type that the one before made current.
  const Step steps[] = {
      {"rename",
       [](FamilyTypeTable* t) { (*t)[1].name = AString(L"Middle"); },
       {AString(L"Narrow"), AString(L"Middle"), AString(L"Wide")},
       0},
      {"make current",
       [](FamilyTypeTable* t) { t->setIndex(2); },
       {AString(L"Narrow"), AString(L"Middle"), AString(L"Wide")},
       2},
      {"remove the current",
       [](FamilyTypeTable* t) { t->remove(2, 1); },
       {AString(L"Narrow"), AString(L"Middle")},
       -1},
  };
  for (const Step& s : steps) {
    Arr<AString> before = typeNames();
    int currentBefore = table().getIndex();
    begin();
    s.change(familyIn(m_doc, id)->getFamilyTypeTableForWrite());
    end();
    EXPECT_EQ(typeNames(), s.namesAfter) << s.what;
    EXPECT_EQ(table().getIndex(), s.currentAfter) << s.what;
    undo();
    EXPECT_EQ(typeNames(), before) << s.what << " undone";
    EXPECT_EQ(table().getIndex(), currentBefore) << s.what << " undone";
    // The redo also prepares the next step. If the current index stayed undone at 0, removing type
    // 2 would leave 0 as the current one and not the -1 expected.
    redo();
    EXPECT_EQ(typeNames(), s.namesAfter) << s.what << " redone";
    EXPECT_EQ(table().getIndex(), s.currentAfter) << s.what << " redone";
  }
  begin();
  familyIn(m_doc, id)->setName(AString(L"Door"));
  end();
  undo();
  EXPECT_EQ(familyIn(m_doc, id)->getName(), AString()) << "setName is undoable";
}

TEST_F(FamilyDoc, AFamilyStoresEveryFieldAndTheBaseCannotBeCreatedByReading) {
  TestFamily* family = addFamily(ElementId(-2000014), false);
  FamilyTestElem* a = addElem(family->id());
  TestType* owner = addType(L"Owner");
  begin();
  family->setName(AString(L"Window"));
  family->setOwnerSymbolId(owner->id());
  family->setElemPredefined(a->id());
  family->setElementAlwaysDeletable(a->id(), true);
  family->setInPlace(true);
  family->getFamilyTypeTableForWrite()->appendOne(FamilyTypePair(AString(L"T"), FamilyParams()), 1);
  end();
  // The whole document is stored, not the family alone, so the owner type and the member are
  // stored with it. The loaded family belongs to the new document and must point to that one, not
  // to the one it was stored from.
  Owner<ADocument> doc = AArchive::loadAs<ADocument>(AArchive::store(*m_doc));
  TestFamily* back = familyIn(doc.get(), family->id());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getName(), AString(L"Window"));
  EXPECT_EQ(back->getFamilyCategoryId(), ElementId(-2000014));
  EXPECT_FALSE(back->isModel());
  EXPECT_TRUE(back->isInPlace());
  EXPECT_EQ(back->getOwnerSymbolId(), owner->id());
  EXPECT_TRUE(back->isElemPredefined(a->id()));
  EXPECT_TRUE(back->isElementAlwaysDeletable(a->id()));
  EXPECT_EQ(back->getContents().getIndex(a->id()), 0);
  EXPECT_EQ(back->getFamilyTypeTable().size(), 1);
  EXPECT_EQ(back->getADocument(), doc.get());
  EXPECT_FALSE(FamilyBase::classInfo().isCreatable());
}

} // namespace
