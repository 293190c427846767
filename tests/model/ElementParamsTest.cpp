// The element's parameters: which it lists and in what order, which absent ones it may
// take, the built-in parameters answered from its own fields, and the atom every change
// marks.

#include "model/TestElements.h"

#include "model/ParamListingScope.h"
#include "params/CategoryParamTracking.h"
#include "params/ParamElem.h"
#include "params/Symbol.h"
#include "tarnel/DebugModeTable.h"

namespace {

constexpr ElementId kDoors(-2000023), kLevels(-2000240), kWalls(-2000011);
constexpr ElementId kComments(-1010106), kMark(-1001203), kFinish(-1001208), kFrameType(-1001209),
    kFrameMaterial(-1001210), kWidth(-1001301);
constexpr ElementId kId(-1002100), kDeletable(-1004004), kLocked(-1009000), kSymbolParam(-1002051);
// An id in the built-in range that no category offers.
constexpr ElementId kOther(-1900001);

class ElementParamsTest : public DocumentTest {
protected:
  TestElem* elemOf(ElementId category) {
    beginTransaction();
    auto* e = new TestElem(ControlledDocAccess(m_doc));
    e->m_categoryId = category;
    m_doc->addElement(e);
    endTransaction();
    return e;
  }
  /// A user parameter bound to the instances (or types) of `category`.
  ElementId userParam(ElementId category, ElemOrSymbol kind = EOS_Elem) {
    beginTransaction();
    auto* p = new ParamElemCategory(ControlledDocAccess(m_doc), category, kind, ParamTypeText);
    m_doc->addElement(p);
    endTransaction();
    return p->id();
  }
  bool touched(const Element* e, ElementId param) {
    return isAtomPending(Atom(AtomType::ElementParam, e->id(), param.asInt()));
  }
};

TEST_F(ElementParamsTest, ListsOtherValuesThenTheCategorysOwnThenTheBoundUserParameters) {
  TestElem* door = elemOf(kDoors);
  ElementId user = userParam(kDoors);
  userParam(kDoors, EOS_Symbol); // bound to the types: not an instance's
  userParam(kWalls);             // another category's
  beginTransaction();
  door->addParamDouble(kOther, 2.5);
  door->addParamAString(kMark, L"D1");   // offered: listed once, with the offered ones
  door->addParamAString(user, L"value"); // bound: listed once, with the bound ones
  door->addParamInt(ElementId(-1900002), 3);
  endTransaction();
  Arr<ElementId> ids = {ElementId(1)};
  EXPECT_EQ(door->listParams(&ids), ErrSuccess);
  EXPECT_EQ(ids, (Arr<ElementId>{ElementId(1), kOther, ElementId(-1900002), kComments,
                                 kFrameMaterial, kFrameType, kFinish, kMark, user}));
}

TEST_F(ElementParamsTest, AWallListsItsInstanceAndUserParametersAndKeepsTypeValuesApart) {
  TestElem* wall = elemOf(kWalls);
  ElementId user = userParam(kWalls);
  const ElementId typeMark(-1001405);
  beginTransaction();
  EXPECT_EQ(wall->setParamAString(kComments, L"load bearing"), ErrSuccess);
  EXPECT_EQ(wall->setParamAString(user, L"A"), ErrSuccess);
  EXPECT_EQ(wall->setParamAString(typeMark, L"T1"), ErrNotFound) << "a type's parameter";
  wall->addParamAString(typeMark, L"T1"); // carried all the same
  endTransaction();
  Arr<ElementId> ids;
  wall->listParams(&ids);
  EXPECT_EQ(ids, (Arr<ElementId>{typeMark, kComments, kMark, user}));
}

TEST_F(ElementParamsTest, DebugSwitchesAddDeletableAndLocked) {
  TestElem* e = elemOf(ElementId());
  DebugModeTable::setMode(16, true);
  DebugModeTable::setMode(32, true);
  Arr<ElementId> ids;
  e->listParams(&ids);
  EXPECT_EQ(ids, (Arr<ElementId>{kLocked})) << "Deletable only for a member of a family";
  beginTransaction();
  e->setFamilyId(ElementId(0));
  endTransaction();
  ids.clear();
  e->listParams(&ids);
  EXPECT_EQ(ids, (Arr<ElementId>{kDeletable, kLocked}));
  DebugModeTable::setMode(16, false);
  DebugModeTable::setMode(32, false);
}

TEST_F(ElementParamsTest, AnAbsentParameterIsTakenOnlyWhenTheCategoryOffersItForTheKind) {
  TestElem* door = elemOf(kDoors);
  TestElem* level = elemOf(kLevels);
  TestElem* none = elemOf(ElementId());
  ElementId bound = userParam(kDoors);
  ElementId boundToTypes = userParam(kDoors, EOS_Symbol);
  const struct {
    TestElem* elem;
    ElementId param;
    Err expected;
  } cases[] = {
      {door, kMark, ErrSuccess},   {door, kFrameType, ErrSuccess},
      {door, kWidth, ErrNotFound}, // a type parameter of doors
      {door, kOther, ErrNotFound}, // offered by no one
      {door, bound, ErrSuccess},   {door, boundToTypes, ErrNotFound},
      {level, kMark, ErrNotFound}, // no facts, nothing offered
      {none, kMark, ErrNotFound},  {none, bound, ErrNotFound},
  };
  for (const auto& c : cases) {
    beginTransaction();
    EXPECT_EQ(c.elem->setParamAString(c.param, L"x"), c.expected)
        << c.elem->getCategoryId().asInt() << " " << c.param.asInt();
    AString back;
    EXPECT_EQ(c.elem->getParamAString(c.param, &back) == ErrSuccess, c.expected == ErrSuccess);
    endTransaction();
  }
}

TEST_F(ElementParamsTest, EveryAddedOrChangedValueMarksItsAtomAndAnUnchangedOneNone) {
  TestElem* door = elemOf(kDoors);
  ElementId user = userParam(kDoors);
  beginTransaction();
  // Values that equal what an absent parameter reads as are additions all the same.
  EXPECT_EQ(door->setParamInt(kFrameType, -1), ErrSuccess);
  EXPECT_TRUE(touched(door, kFrameType));
  EXPECT_EQ(door->setParamAString(kMark, AString()), ErrSuccess);
  EXPECT_TRUE(touched(door, kMark));
  EXPECT_EQ(door->setParamDouble(user, 1.5), ErrSuccess);
  EXPECT_TRUE(touched(door, user));
  int i;
  EXPECT_EQ(door->getParamInt(kFrameType, &i), ErrSuccess);
  EXPECT_EQ(i, -1);
  endTransaction();
  m_doc->clearRegenSteps();

  beginTransaction();
  EXPECT_EQ(door->setParamInt(kFrameType, -1), ErrSuccess);
  EXPECT_EQ(door->setParamAString(kMark, AString()), ErrSuccess);
  EXPECT_EQ(door->setParamDouble(user, 1.5 + 1e-12), ErrSuccess);
  EXPECT_FALSE(touched(door, kFrameType));
  EXPECT_FALSE(touched(door, kMark));
  EXPECT_FALSE(touched(door, user));
  EXPECT_EQ(door->setParamDouble(user, 2.5), ErrSuccess);
  EXPECT_TRUE(touched(door, user));
  endTransaction();
  double d;
  door->getParamDouble(user, &d);
  EXPECT_EQ(d, 2.5);
}

TEST_F(ElementParamsTest, TheOwnFieldsAnswerTheSpecialIdsAndIdIsReadOnly) {
  TestElem* e = elemOf(kDoors);
  int i = 0;
  double d = 0;
  EXPECT_EQ(e->getParamInt(kId, &i), ErrSuccess);
  EXPECT_EQ(i, e->id().asInt());
  EXPECT_EQ(e->getParamDouble(kId, &d), ErrSuccess);
  EXPECT_EQ(d, double(e->id().asInt()));
  EXPECT_EQ(e->getParamInt(kDeletable, &i), ErrSuccess);
  EXPECT_EQ(i, 1) << "outside a family every element may be deleted";

  beginTransaction();
  EXPECT_EQ(e->setParamInt(kId, 5), ErrNotSupported);
  EXPECT_EQ(e->setParamDouble(kId, 5), ErrNotSupported);
  EXPECT_EQ(e->setParamAString(kId, L"5"), ErrNotSupported);
  EXPECT_EQ(e->setParamInt(kDeletable, 1), ErrSuccess);
  EXPECT_EQ(e->setParamInt(kLocked, 1), ErrSuccess);
  EXPECT_TRUE(e->isLocked());
  EXPECT_EQ(e->setParamInt(kLocked, 1), ErrSuccess);
  EXPECT_EQ(e->setParamInt(kSymbolParam, -1), ErrSuccess);
  EXPECT_EQ(e->m_symbolId, ElementId());
  EXPECT_EQ(e->setParamInt(kSymbolParam, 77), ErrSuccess);
  endTransaction();
  EXPECT_EQ(e->m_symbolId, ElementId(77));
  EXPECT_EQ(e->getParamInt(kLocked, &i), ErrSuccess);
  EXPECT_EQ(i, 1);
  Arr<ElementId> ids;
  e->listParams(&ids);
  EXPECT_FALSE(ids.contains(kId)) << "nothing was stored for Id";
}

TEST_F(ElementParamsTest, AbsentValuesReadAsNotFound) {
  TestElem* e = elemOf(kDoors);
  int i = 0;
  double d = 0;
  AString s = L"untouched";
  EXPECT_EQ(e->getParamInt(kMark, &i), ErrNotFound);
  EXPECT_EQ(i, -1);
  EXPECT_EQ(e->getParamDouble(kMark, &d), ErrNotFound);
  EXPECT_EQ(d, -1.0);
  EXPECT_EQ(e->getParamAString(kMark, &s), ErrNotFound);
  EXPECT_EQ(s.astr(), "untouched");
}

// A type of doors: offered the doors' type parameters, not their instance ones.
class DoorType : public Symbol {
public:
  explicit DoorType(const ControlledDocAccess& access) : Symbol(access) {}
  ElementId getCategoryId() const override { return kDoors; }
};

// Within a listing scope the lists come out as without it, whatever categories, kinds and
// classes its elements have, however often each is met, in runs or alternating; elements
// of another document than the scope's are not answered from its table.
TEST_F(ElementParamsTest, AListingScopeListsWhatEachElementListsWithoutIt) {
  beginTransaction();
  auto* type = new DoorType(ControlledDocAccess(m_doc));
  m_doc->addElement(type);
  endTransaction();
  TestElem* level = elemOf(kLevels);
  std::vector<Element*> elems = {elemOf(kDoors), elemOf(kWalls), elemOf(kDoors),
                                 elemOf(kDoors), type,           elemOf(kDoors),
                                 type,           level,          elemOf(ElementId())};
  ElementId doorParam = userParam(kDoors);
  userParam(kWalls, EOS_Symbol);
  beginTransaction();
  elems[0]->addParamAString(kMark, L"D1");
  elems[1]->addParamDouble(kOther, 1.5);
  elems[2]->addParamAString(doorParam, L"x");
  endTransaction();
  auto lists = [&] {
    std::vector<Arr<ElementId>> out;
    for (Element* e : elems) {
      Arr<ElementId> ids;
      EXPECT_EQ(e->listParams(&ids), ErrSuccess);
      out.push_back(ids);
    }
    return out;
  };
  const std::vector<Arr<ElementId>> plain = lists();
  ASSERT_TRUE(plain[0].contains(doorParam) && !plain[1].contains(doorParam));
  ASSERT_TRUE(plain[3].contains(kMark) && !plain[4].contains(kMark) && plain[4].contains(kWidth))
      << "a door and a type of doors are offered different parameters";
  {
    ParamListingScope scope(*m_doc);
    EXPECT_EQ(lists(), plain);
    EXPECT_EQ(lists(), plain) << "met again, from the table";
  }

  // A scope of another document: this one's bound parameters are its own, and a new one
  // is seen at once.
  ADocument* other = ADocument::createADocument(nullptr, UT_Metric);
  {
    ParamListingScope scope(*other);
    EXPECT_EQ(lists(), plain);
    ElementId added = userParam(kLevels);
    Arr<ElementId> ids;
    level->listParams(&ids);
    EXPECT_TRUE(ids.contains(added));
  }
  ADocument::destroyADocument(other);
}

// A document made without the records of a new project has no record of bound parameters.
TEST(ElementParamsBare, AUserParameterInADocumentWithoutItsRecordIsNotFound) {
  ADocument* doc = ADocument::createADocument(nullptr, UT_Metric);
  ASSERT_EQ(AppInfo::getAppInfo(doc, AIT_CategoryParamTracking), nullptr);
  auto* e = new TestElem(ControlledDocAccess(doc));
  e->m_categoryId = kDoors;
  doc->addElement(e);
  EXPECT_EQ(e->setParamAString(ElementId(12), L"x"), ErrNotFound);
  EXPECT_EQ(e->setParamAString(kMark, L"x"), ErrSuccess) << "built-in ones need no record";
  Arr<ElementId> ids;
  EXPECT_EQ(e->listParams(&ids), ErrSuccess);
  ADocument::destroyADocument(doc);
}

} // namespace
