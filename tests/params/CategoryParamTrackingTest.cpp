// Category parameter tracking on a real new project: the user parameters bound to each
// category and kind follow their elements, transient ones included, and merge.

#include "ParamTestDocument.h"

#include "params/CategoryParamTracking.h"
#include "tarnel/AArchive.h"

#include <cstring>

namespace {

constexpr ElementId kWalls(-2000011), kDoors(-2000023);

class CategoryParamTrackingTest : public ParamDocTest {
protected:
  // Fetched from the document at each use, so a test does not hold on to a pointer across
  // transactions.
  CategoryParamTracking* record() {
    return getAppInfoAs<CategoryParamTracking>(m_doc, AIT_CategoryParamTracking);
  }
  // Adds the parameter in a transaction of its own. The transient mark is set before addElement,
  // so the tracking meets the parameter as a transient one from the start.
  ParamElemCategory* makeParam(ElementId category, ElemOrSymbol kind, bool transient = false) {
    begin();
    auto* p = new ParamElemCategory(ControlledDocAccess(m_doc), category, kind, ParamTypeText);
    if (transient) p->setTransient(m_doc, true);
    m_doc->addElement(p);
    end();
    return p;
  }
  // Null and an empty set differ: null means there is no item for the pair, an empty set that an
  // item exists whose parameters are all gone.
  const qel::Set<ElementId>* ids(ElementId category, ElemOrSymbol kind) {
    return record()->getParamIds(category, kind);
  }
};

TEST_F(CategoryParamTrackingTest, EachCategoryAndKindIsAPairOfItsOwn) {
  ParamElemCategory* forElems = makeParam(kWalls, EOS_Elem);
  ParamElemCategory* forTypes = makeParam(kWalls, EOS_Symbol);
  ASSERT_NE(ids(kWalls, EOS_Elem), nullptr);
  EXPECT_EQ(*ids(kWalls, EOS_Elem), qel::Set<ElementId>{forElems->id()});
  EXPECT_EQ(*ids(kWalls, EOS_Symbol), qel::Set<ElementId>{forTypes->id()});
  EXPECT_EQ(record()->getItems().size(), 2);
  EXPECT_EQ(ids(kDoors, EOS_Elem), nullptr) << "never tracked";
}

TEST_F(CategoryParamTrackingTest, OnlyParametersBoundToACategoryAreTracked) {
  // Neither of these may be tracked: the first is an element of a category but no parameter, the
  // second a parameter bound to a family.
  addElem(kWalls);
  begin();
  m_doc->addElement(new ParamElemFamily(ControlledDocAccess(m_doc), ElementId(5)));
  end();
  EXPECT_TRUE(record()->getItems().isEmpty());
}

TEST_F(CategoryParamTrackingTest, TransientParametersJoinWhenTheyStopBeingTransient) {
  ParamElemCategory* p = makeParam(kWalls, EOS_Elem, true);
  EXPECT_EQ(ids(kWalls, EOS_Elem), nullptr);
  begin();
  p->setTransient(m_doc, false);
  end();
  ASSERT_NE(ids(kWalls, EOS_Elem), nullptr);
  EXPECT_TRUE(ids(kWalls, EOS_Elem)->contains(p->id()));
  // The change works one way only: ceasing to be transient adds the id, becoming transient again
  // does not take it out.
  begin();
  p->setTransient(m_doc, true);
  end();
  EXPECT_TRUE(ids(kWalls, EOS_Elem)->contains(p->id())) << "stays tracked";
}

TEST_F(CategoryParamTrackingTest, DeletingTheOnlyParameterLeavesAnEmptyItem) {
  ParamElemCategory* p = makeParam(kDoors, EOS_Symbol);
  begin();
  // Deletion takes out the id but not the item, hence an empty set here instead of null.
  m_doc->deleteElementAndChildren(p->id());
  end();
  ASSERT_NE(ids(kDoors, EOS_Symbol), nullptr);
  EXPECT_TRUE(ids(kDoors, EOS_Symbol)->isEmpty());
}

TEST_F(CategoryParamTrackingTest, MergingDropsIdsAndEmptyItemsThenAddsTheOthersMapped) {
  ParamElemCategory* a = makeParam(kWalls, EOS_Elem);
  ParamElemCategory* b = makeParam(kDoors, EOS_Elem);
  ParamElemCategory* c = makeParam(kDoors, EOS_Symbol);
  begin();
  m_doc->deleteElementAndChildren(c->id()); // leaves an empty item
  end();
  CategoryParamTracking other(nullptr);
  other.mergeIntoSelf({}, record(), {}, {}); // the other document's record: a copy of ours
  qel::Map<Identifier, Identifier> idMap;
  idMap.insert(b->id(), ElementId(7000));

  begin();
  // The arguments are the own ids to drop, the other record, its ids not to take, and the map for
  // those taken. Parameter a is dropped and not taken back; b stays, and the other record's b
  // arrives as 7000, giving {b, 7000} for doors.
  record()->mergeIntoSelf({a->id()}, &other, {a->id()}, idMap);
  end();
  EXPECT_EQ(ids(kWalls, EOS_Elem), nullptr) << "emptied by the drop, so removed";
  EXPECT_EQ(ids(kDoors, EOS_Symbol), nullptr) << "empty before the merge, removed too";
  EXPECT_EQ(*ids(kDoors, EOS_Elem), (qel::Set<ElementId>{b->id(), ElementId(7000)}));

  begin();
  // With no other record the merge still applies the drops: {b, 7000} becomes {7000}.
  record()->mergeIntoSelf({b->id()}, nullptr, {}, {});
  end();
  EXPECT_EQ(*ids(kDoors, EOS_Elem), qel::Set<ElementId>{ElementId(7000)}) << "only drops";
}

TEST_F(CategoryParamTrackingTest, AStoredItemOfAnUnknownKindIsRefused) {
  // An id that no built-in row uses makes its bytes easy to find in the stored document. The
  // parameter was bound to it too, so the search takes the last occurrence.
  makeParam(ElementId(-2054321), EOS_Symbol);
  std::string bytes = AArchive::store(*m_doc);
  // Shows that the unchanged bytes load, so the exception at the end comes from the changed kind
  // alone.
  ASSERT_NO_THROW(AArchive::loadAs<ADocument>(bytes));
  // The item's kind follows its category id.
  const int32_t category = -2054321;
  size_t at = bytes.rfind(std::string(reinterpret_cast<const char*>(&category), 4));
  ASSERT_NE(at, std::string::npos);
  int32_t kind = 0;
  std::memcpy(&kind, &bytes[at + 4], 4);
  // Confirms that the position found is that of the kind before it is overwritten.
  ASSERT_EQ(kind, int32_t(EOS_Symbol));
  const int32_t unknown = 3;
  std::memcpy(&bytes[at + 4], &unknown, 4);
  EXPECT_THROW(AArchive::loadAs<ADocument>(bytes), Archive::Exception);
}

} // namespace
