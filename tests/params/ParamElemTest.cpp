// User parameter elements: they own their definition, every change of it is recorded for
// undo, they keep their category binding in the stored form (also the older one), and a
// category parameter's name is its definition's caption.

#include "ParamTestDocument.h"

#include "model/ParamElems.h"
#include "params/ParamElem.h"
#include "params/ParamTable.h"
#include "support/ArchiveStreams.h"
#include "support/RecordedElements.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "undo/UndoMgrInterface.h"

#include <gtest/gtest.h>

namespace {

// The category given to the parameter without a definition below. The stored-form test at the end
// reaches the same id by converting object style -11.
const ElementId kWalls(-2000011);

using ParamElemDoc = ParamDocTest;

// Handing an element the definition it already owns replaces nothing, yet it still has to be
// recorded, and the object must not be deleted as if it were an old one.
TEST_F(ParamElemDoc, AcquiringRecordsTheElementForUndoEvenForTheDefinitionItHolds) {
  ParamElemCategory* elem =
      addUserParam([](ElementId id) { return new ParamDefString(id, L"Finish"); });
  // The id passed to the factory becomes the element's id as well, so the definition and its owner
  // answer to the same parameter id.
  const ParamDef* held = elem->getParamDef();
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->getParamId(), elem->id());

  begin();
  // The cast is needed because getParamDef gives read access only. Ownership does not change here:
  // deleting the old definition before taking the new one would leave the element with a dangling
  // pointer.
  Arr<ElementId> recorded =
      recordedWhile(m_doc, [&] { elem->acquireParamDef(const_cast<ParamDef*>(held)); });
  end();
  EXPECT_EQ(recorded, (Arr<ElementId>{elem->id()}));
  EXPECT_EQ(elem->getParamDef(), held) << "kept, not deleted";

  begin();
  // The caption is changed on the definition, but the id that gets recorded is the element's.
  // Asking for write access is what ties the two together.
  recorded = recordedWhile(m_doc, [&] { elem->getParamDefForWrite()->setCaption(L"Surface"); });
  end();
  EXPECT_EQ(recorded, (Arr<ElementId>{elem->id()}));
  EXPECT_EQ(elem->getParamDef()->getCaption(), AString(L"Surface"));
}

TEST_F(ParamElemDoc, ReplacingTheDefinitionDeletesTheOldOneAndUndoBringsItBack) {
  ParamElemCategory* elem =
      addUserParam([](ElementId id) { return new ParamDefString(id, L"Finish"); });
  // The id is kept apart from the pointer because the element is looked up again after the undo
  // instead of being reached through elem.
  const ElementId id = elem->id();
  begin();
  // The element takes ownership of the new definition. Its class changes from string to int while
  // the parameter id stays the same.
  elem->acquireParamDef(new ParamDefInt(id, L"Count", 0, 9));
  end();
  EXPECT_NE(dynamic_cast<const ParamDefInt*>(elem->getParamDef()), nullptr);
  EXPECT_NE(getParamDef(access(), id), nullptr);

  // One step back takes away only the replacement. The transaction that added the element stands,
  // so the lookup must still find it.
  m_doc->getUndoMgrForWrite()->undoTransactions(1);
  auto* restored = dynamic_cast<ParamElemCategory*>(m_doc->getElement(id));
  ASSERT_NE(restored, nullptr);
  const ParamDef* def = restored->getParamDef();
  ASSERT_NE(def, nullptr);
  EXPECT_NE(dynamic_cast<const ParamDefString*>(def), nullptr);
  EXPECT_EQ(def->getCaption(), AString(L"Finish"));
  // Comparing pointers, not captions, shows that the lookup by id hands out the element's own
  // definition and not a copy of it.
  EXPECT_EQ(getParamDef(access(), id), def) << "the definition is found through the element";
}

TEST_F(ParamElemDoc, ACategoryParametersNameIsItsCaption) {
  ParamElemCategory* elem =
      addUserParam([](ElementId id) { return new ParamDefString(id, L"Finish"); });
  AString name(L"old");
  // getName fills the caller's string and returns a reference to that same string, hence the
  // comparison of addresses.
  EXPECT_EQ(&elem->getName(&name), &name);
  EXPECT_EQ(name, AString(L"Finish"));
  begin();
  // The name has no storage of its own: setName writes the definition's caption, so the element is
  // recorded just as for a direct caption change.
  Arr<ElementId> recorded = recordedWhile(m_doc, [&] { elem->setName(L"Coating"); });
  end();
  EXPECT_EQ(recorded, (Arr<ElementId>{elem->id()}));
  EXPECT_EQ(elem->getParamDef()->getCaption(), AString(L"Coating"));
  elem->getName(&name);
  EXPECT_EQ(name, AString(L"Coating"));
}

TEST_F(ParamElemDoc, AParameterWithoutDefinitionHasNoNameAndKeepsItThatWay) {
  begin();
  // Nothing but the category, the element-or-symbol choice and the type is given, so the element
  // enters the document with a null definition. Lookups by its id must cope with that.
  auto* elem =
      new ParamElemCategory(ControlledDocAccess(m_doc), kWalls, EOS_Symbol, ParamTypeLength);
  m_doc->addElement(elem);
  end();
  EXPECT_EQ(elem->getParamDef(), nullptr);
  EXPECT_EQ(getParamDef(access(), elem->id()), nullptr);
  // The text put in beforehand shows that getName empties the string when there is no caption,
  // instead of leaving the caller with an old name.
  AString name(L"stale");
  elem->getName(&name);
  EXPECT_EQ(name, AString());
  begin();
  Arr<ElementId> recorded = recordedWhile(m_doc, [&] { elem->setName(L"Coating"); });
  end();
  EXPECT_TRUE(recorded.isEmpty()) << "nothing changed, nothing recorded";
  EXPECT_EQ(elem->getParamDef(), nullptr);
}

TEST_F(ParamElemDoc, AFamilyParameterBelongsToItsFamilyAndNothingMoves) {
  begin();
  // No element with id 42 is added here; the family is held as a plain id.
  auto* elem = new ParamElemFamily(ControlledDocAccess(m_doc), ElementId(42));
  m_doc->addElement(elem);
  end();
  EXPECT_EQ(elem->getFamilyId(), ElementId(42));
  const double vector[3] = {1, 2, 3};
  Arr<Atom> atoms;
  elem->move(vector, &atoms);
  EXPECT_TRUE(atoms.isEmpty());
}

// ---------------------------------------------------------------------------------------
// Stored forms

TEST_F(ParamElemDoc, CategoryParametersRoundTripWithTheirOwnKindOfDefinition) {
  // The caption, the two flags and the category are chosen here, while EOS_Elem and ParamTypeText,
  // expected below, are not. The type stays text although the definition is a length, so the two
  // are stored independently.
  ParamElemCategory* elem = addUserParam(
      [](ElementId id) {
        auto* def = new ParamDefLength(id, L"Offset", true, false);
        def->setReadOnly(true);
        return def;
      },
      ElementId(-2000100));
  // An element is stored with its document.
  Owner<ADocument> doc = AArchive::loadAs<ADocument>(AArchive::store(*m_doc));
  // Ids survive storing but objects do not, so the element is fetched by id from the loaded
  // document, and all further checks use that copy.
  auto* back = dynamic_cast<ParamElemCategory*>(doc->getElement(elem->id()));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getParamCategoryId(), ElementId(-2000100));
  EXPECT_EQ(back->getElemOrSymbol(), EOS_Elem);
  EXPECT_EQ(back->getParamType(), ParamTypeText);
  auto* def = dynamic_cast<const ParamDefLength*>(back->getParamDef());
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->getParamId(), elem->id());
  EXPECT_EQ(def->getCaption(), AString(L"Offset"));
  EXPECT_TRUE(def->isSheetSized());
  EXPECT_TRUE(def->isReadOnly());
  EXPECT_EQ(getParamDef(ControlledConstDocAccess(doc.get()), elem->id()), def);
}

TEST(ParamElemStoredForm, ElementsMadeForReadingHaveNoDefinitionAndNoCategory) {
  // Goes through the class's factory, with no document or category at hand, so the members must
  // have defined values before any field is read.
  Owner<AObject> made(ParamElemCategory::classInfo().CreateObject());
  auto* elem = static_cast<ParamElemCategory*>(made.get());
  EXPECT_EQ(elem->getParamDef(), nullptr);
  EXPECT_EQ(elem->getParamCategoryId(), ElementId(-1));
  EXPECT_TRUE(ParamElemFamily::classInfo().isCreatable());
  EXPECT_EQ(ParamElem::classInfo().table()->version(), 1u);
  EXPECT_EQ(ParamElemCategory::classInfo().table()->version(), 2u);
  EXPECT_EQ(ParamElemFamily::classInfo().table()->version(), 0u);

  ParamElems old;
  EXPECT_EQ(old.m_key, 0);
  EXPECT_EQ(old.m_value, -1e30);
}

// A category parameter stored before version 2, which named its category by object style.
class OldCategoryParam : public ParamElem {
  DECLARE_SERIAL(OldCategoryParam)
public:
  ObjectStyleId m_paramCategory;
  ElemOrSymbol m_elemOrSymbol = EOS_Symbol;
  ParamTypeEnum m_paramType = ParamTypeNumber;
};
IMPLEMENT_SERIAL(OldCategoryParam, ParamElem)
ADDTable OldCategoryParam::describe() {
  // Version 1 together with these field names is what makes the reader take the older path.
  return ADDTable(1)
      .field<&OldCategoryParam::m_paramCategory>("m_paramCategory")
      .field<&OldCategoryParam::m_elemOrSymbol>("m_elemOrSymbol")
      .field<&OldCategoryParam::m_paramType>("m_paramType");
}

TEST(ParamElemStoredForm, TheOlderLayoutsObjectStyleBecomesTheCategory) {
  // Style -11 becomes -2000000 - 11 = -2000011. The value -1, which is also the category of an
  // element made for reading, and the positive 17 pass through unchanged.
  const struct {
    int32_t style;
    int32_t category;
  } cases[] = {{-11, -2000011}, {-1, -1}, {17, 17}};
  for (const auto& c : cases) {
    OldCategoryParam old;
    old.m_paramCategory = ObjectStyleId(c.style);
    // The class name in the stream decides which class is made on loading, so it has to be
    // replaced before the bytes can be read as a ParamElemCategory.
    std::string bytes =
        renameInStream(AArchive::store(old), "OldCategoryParam", "ParamElemCategory");
    Owner<ParamElemCategory> back = AArchive::loadAs<ParamElemCategory>(bytes);
    EXPECT_EQ(back->getParamCategoryId(), ElementId(c.category)) << c.style;
    EXPECT_EQ(back->getElemOrSymbol(), EOS_Symbol);
    EXPECT_EQ(back->getParamType(), ParamTypeNumber);
  }
}

} // namespace
