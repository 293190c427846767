// Type elements: their name parameters and display names, where they show, their write
// barrier, complete copies, the stored form (also the old positional strings), and how the
// type iterators know them.

#include "FamilyTestDocument.h"

#include "model/ElemTable.h"
#include "model/ParamElems.h"
#include "params/ParamStorage.h"
#include "regen/GeomStep.h"
#include "support/ArchiveStreams.h"
#include "support/PlayingJournal.h"
#include "support/RecordedElements.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "undo/UndoMgrInterface.h"

#include <cstring>

namespace {

using SymbolDoc = FamilyDocTest;

// A type answers these three name parameters itself: -1002001 is its own name, -1002002 the family
// name, and -1002003 both together. With no family the combined form still keeps its separator,
// hence ": Single".
TEST_F(SymbolDoc, NameParametersOfATypeWithAndWithoutFamily) {
  TestType* plain = addType(L"Single");
  TestFamily* family = addFamily();
  begin();
  family->setName(AString(L"Door"));
  end();
  TestType* member = addType(L"900mm", ElementId(-2000023), family->id());
  struct Row {
    TestType* type;
    int param;
    const wchar_t* text;
  };
  // The family name comes from the type's own getFamilyName, which a plain type leaves empty.
  for (Row r : {Row{plain, -1002001, L"Single"}, Row{plain, -1002002, L""},
                Row{plain, -1002003, L": Single"}, Row{member, -1002001, L"900mm"}}) {
    // The text starts as "untouched" so that the empty family name of the plain type shows the
    // call wrote an empty string and did not just leave the output alone.
    AString text(L"untouched");
    EXPECT_EQ(r.type->getParamAString(ElementId(r.param), &text), ErrSuccess) << r.param;
    EXPECT_EQ(text, AString(r.text)) << r.param;
  }
  AString text;
  EXPECT_EQ(plain->getParamAString(ElementId(-1001234), &text), ErrNotFound)
      << "the element's answer";
}

// The family is prefixed when it is asked for and its name differs from the type's. A plain type
// has an empty family name, which also differs, so "Plain" comes out as " : Plain" and not as the
// bare name.
TEST_F(SymbolDoc, DisplayNamesShowTheFamilyOnlyWhenAskedAndDifferent) {
  TestFamily* family = addFamily();
  begin();
  family->setName(AString(L"Door"));
  end();
  TestType* differs = addType(L"900mm", ElementId(-2000023), family->id());
  TestType* same = addType(L"Door", ElementId(-2000023), family->id());
  TestType* plain = addType(L"Plain");
  struct Row {
    Symbol* type;
    bool withFamily;
    const wchar_t* name;
  };
  for (Row r : {Row{differs, true, L"Door : 900mm"}, Row{differs, false, L"900mm"},
                Row{same, true, L"Door"}, Row{plain, true, L" : Plain"}}) {
    AString name;
    makeSymbolName(r.type, r.withFamily, &name);
    EXPECT_EQ(name, AString(r.name));
  }

  // Journals older than 1.026 listed types by their own name.
  PlayingJournal journal;
  // The type and the flag are the same in both calls below, so the version alone decides the
  // result. It is changed on the live journal object, which shows that it is read at each call.
  journal.m_version = AString(L"1.025");
  AString name;
  makeSymbolName(differs, true, &name);
  EXPECT_EQ(name, AString(L"900mm"));
  journal.m_version = AString(L"1.026");
  makeSymbolName(differs, true, &name);
  EXPECT_EQ(name, AString(L"Door : 900mm"));
}

TEST_F(SymbolDoc, EverySetterRecordsTheTypeAndRenamingRegeneratesItsDrawing) {
  TestType* type = addType(L"A");
  begin();
  // The type is given the style it already has. It is recorded all the same, so a caller must not
  // count on an unchanged value leaving the undo record empty.
  Arr<ElementId> ids =
      recordedWhile(m_doc, [&] { type->setRenderStyleId(type->getRenderStyleId()); });
  EXPECT_EQ(ids, Arr<ElementId>{type->id()}) << "no comparison first";
  end();

  begin();
  ids = recordedWhile(m_doc, [&] { type->setName(AString(L"B")); });
  EXPECT_EQ(ids, Arr<ElementId>{type->id()});
  end();

  // The rename has a transaction of its own, so the single undo below takes back "C" and stops at
  // "B", the name set by the transaction before.
  begin();
  type->reName(AString(L"C"));
  AString name;
  EXPECT_EQ(type->getName(&name), AString(L"C"));
  end();
  undo();
  // The type is looked up again by its id after the undo, so the checks read what the document
  // holds now and not what the earlier pointer shows.
  auto* back = dynamic_cast<TestType*>(m_doc->getElement(type->id()));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getName(&name), AString(L"B"));

  Arr<Atom> atoms;
  const double shift[3] = {1, 2, 3};
  // The shift is not zero, yet moving a type gives no atoms.
  back->move(shift, &atoms);
  EXPECT_TRUE(atoms.isEmpty());
}

TEST_F(SymbolDoc, AnIdenticalCopyCarriesEveryFieldAndItsOwnNameRecord) {
  TestType* type = addType(L"Original");
  begin();
  type->setRenderStyleId(ElementId(77));
  end();
  // The flag is false by default, so it has to be set here for the copy to prove that it carries
  // the derived class's fields too.
  type->m_slave = true;
  Owner<Symbol> copy(type->createIdenticalSymbol());
  // The copy comes back as a Symbol. The cast checks that it was made as the derived class and not
  // cut down to its base.
  auto* same = dynamic_cast<TestType*>(copy.get());
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->id(), type->id());
  EXPECT_EQ(same->getRenderStyleId(), ElementId(77));
  EXPECT_EQ(same->getColor(), -1);
  EXPECT_TRUE(same->m_slave);
  EXPECT_EQ(same->m_categoryId, type->m_categoryId);
  // Both objects have the same id, but a rename of one must not reach the other. If they shared
  // the name record, the original would read "Changed" here.
  same->setName(AString(L"Changed"));
  AString name;
  EXPECT_EQ(type->getName(&name), AString(L"Original"));
  EXPECT_EQ(m_doc->getElement(type->id()), type) << "the copy is in no document";
}

// The two iterators must split the elements between them: a type shows up in the first and not in
// the second, a plain element the other way round. The lists are searched and not compared whole,
// so other elements in the document do not matter.
TEST_F(SymbolDoc, TypeIteratorsAndTheOldPositionalStringsKnowTypes) {
  TestType* type = addType(L"T");
  FamilyTestElem* elem = addElem();
  Arr<ElementId> types, others;
  ElemRecIterSymbols symbols;
  for (m_doc->initElemRecIterSymbols(&symbols); !symbols.isDone(); symbols.increment())
    types.append(symbols.elementId());
  ElemRecIterNoSymbols noSymbols;
  for (m_doc->initElemRecIterNoSymbols(&noSymbols); !noSymbols.isDone(); noSymbols.increment())
    others.append(noSymbols.elementId());
  EXPECT_TRUE(types.contains(type->id()));
  EXPECT_FALSE(types.contains(elem->id()));
  EXPECT_TRUE(others.contains(elem->id()));
  EXPECT_FALSE(others.contains(type->id()));
}

// An older type, stored under names as long as the real ones and renamed in the stream.
class OldElemForType : public AObject {
  DECLARE_SERIAL(OldElemForType)
public:
  ElementId m_id;
  Arr<AString> m_userParams;
};
// "OldElem" has seven letters like "Element", and "OldSym" six like "Symbol", so swapping the
// names in the stored bytes moves nothing that follows them.
IMPLEMENT_SERIAL_NAMED(OldElemForType, AObject, "OldElem")
ADDTable OldElemForType::describe() {
  // The id and the strings are all that is stored. Whatever else a Symbol holds must get its value
  // from the load itself, which the colour and name checks below rely on.
  return ADDTable(8).field<&OldElemForType::m_id>("m_id").field<&OldElemForType::m_userParams>(
      "m_userParams");
}
class OldSymbol : public OldElemForType {
  // This level adds no field, so the stream has a record for the derived class but nothing in it
  // to read a name or colour from.
  DECLARE_SERIAL(OldSymbol)
};
IMPLEMENT_SERIAL_NAMED(OldSymbol, OldElemForType, "OldSym")
ADDTable OldSymbol::describe() { return ADDTable(2); }

// A string's place in the old list gives its parameter: place i becomes -1008150 - i. So "first"
// at place 0 is -1008150 and "third" at place 2 is -1008152. The empty string at place 1 becomes
// no value, but it still counts, so the third does not move up.
TEST(SymbolStoredForm, OldPositionalStringsOfATypeStartAtTheTypesFirstId) {
  OldSymbol old;
  old.m_id = ElementId(4);
  old.m_userParams = {AString(L"first"), AString(), AString(L"third")};
  std::string bytes = renameInStream(renameInStream(AArchive::store(old), "OldSym", "Symbol"),
                                     "OldElem", "Element");
  Owner<Symbol> type = AArchive::loadAs<Symbol>(bytes);
  ASSERT_TRUE(type);
  AString s;
  EXPECT_EQ(type->getParamAString(ElementId(-1008150), &s), ErrSuccess);
  EXPECT_EQ(s, AString(L"first"));
  EXPECT_EQ(type->getParamAString(ElementId(-1008151), &s), ErrNotFound);
  EXPECT_EQ(type->getParamAString(ElementId(-1008152), &s), ErrSuccess);
  EXPECT_EQ(s, AString(L"third"));
  EXPECT_EQ(type->getName(&s), AString()) << "a name record all the same";
  EXPECT_EQ(type->getColor(), -1);
}

// The whole document is stored and loaded, and the type is found in the new one under its old id.
// The cast shows that the class came back as well as the values.
TEST_F(SymbolDoc, ATypeRoundTripsWithItsNameColourAndRenderStyle) {
  TestType* type = addType(L"Stored");
  begin();
  type->setRenderStyleId(ElementId(12));
  end();
  Owner<ADocument> doc = AArchive::loadAs<ADocument>(AArchive::store(*m_doc));
  auto* back = dynamic_cast<TestType*>(doc->getElement(type->id()));
  ASSERT_NE(back, nullptr);
  AString name;
  EXPECT_EQ(back->getName(&name), AString(L"Stored"));
  EXPECT_EQ(back->getRenderStyleId(), ElementId(12));
  EXPECT_EQ(back->getColor(), -1);
  EXPECT_TRUE(isSymbolElement(back));
}

} // namespace
