// The document's category table on a real new project: the built-in categories' styles,
// user categories as elements under undo, the name order, removal, and the tracking record.

#include "ParamTestDocument.h"

#include "model/ElemTable.h"
#include "params/BuiltInCategoryTable.h"
#include "params/CategoryElem.h"
#include "params/CategoryTable.h"
#include "params/CategoryTracking.h"
#include "params/ProjectStyleRows.h"
#include "tarnel/AArchive.h"
#include "undo/UndoMgrInterface.h"
#include "vospin/StyleSettings.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Counts by walking the element table with a test that accepts every record, so elements left
// behind or deleted too many are noticed whatever the category table reports.
int elementCount(const ADocument& doc) {
  int n = 0;
  const ElemRecIterTestTrue every;
  ElemRecIterAll it(every);
  for (doc.getElemTable().initIter(&it); !it.isDone(); it.increment()) ++n;
  return n;
}

// Builds a category without an id; addCategory returns the id under which the document holds it.
Owner<Category> category(const wchar_t* name, ElementId parent = ElementId(),
                         CategoryType type = CT_Model) {
  return Owner<Category>(new Category(parent, name, type, 0));
}

// Only the pen varies, so the pen number is enough to tell which style a look-up returned.
Owner<GStyle> style(int pen) {
  return Owner<GStyle>(new GStyle(pen, ColorId(-50), LineStyleId(-12), MaterialId(-1)));
}

class CategoryTableTest : public ParamDocTest {
protected:
  CategoryTableInterface* table() {
    return m_doc->getStyleSettingsForWrite()->getCategoryTableForWrite();
  }
  const CategoryTracking* tracking() const {
    return getAppInfoAs<CategoryTracking>(m_doc, AIT_CategoryTracking);
  }
  void undo() { m_doc->getUndoMgrForWrite()->undoTransactions(1); }
  void redo() { m_doc->getUndoMgrForWrite()->redoTransactions(1); }
  /// "Partitions" with two subcategories, in one transaction.
  ElementId addPartitions(ElementId* sub1 = nullptr, ElementId* sub2 = nullptr) {
    // The parent is added first because its id is needed to make the subcategories. One
    // transaction holds all three additions, so a single undo takes them back together.
    begin();
    ElementId top = table()->addCategory(category(L"Partitions"), style(3), ElementId());
    ElementId a = table()->addCategory(category(L"Glazing", top), style(4), ElementId());
    ElementId b = table()->addCategory(category(L"Frames", top), style(5), ElementId());
    end();
    if (sub1) *sub1 = a;
    if (sub2) *sub2 = b;
    return top;
  }
  Arr<AString> names(const Arr<ElementId>& ids) {
    Arr<AString> out;
    for (ElementId id : ids) out.append(table()->getCategory(id)->getName());
    return out;
  }
};

TEST_F(CategoryTableTest, ANewProjectHasTheStyleOfEveryRowInRowOrder) {
  ASSERT_NE(tracking(), nullptr);
  // Built-in categories live in the process-wide table and are not elements; what a new project
  // stores for them is their styles, one element for each of the 132 rows.
  EXPECT_TRUE(tracking()->getCategoryIds().isEmpty());
  ASSERT_EQ(tracking()->getStyleIds().size(), 132);
  EXPECT_EQ(elementCount(*m_doc), 132);
  // Walks the style ids in step with the rows, one id for each row. The size check above must stop
  // the test first, or the iterator could run past the end.
  auto styleId = tracking()->getStyleIds().begin();
  for (const BuiltInCategoryRow& row : builtInCategoryRows()) {
    const auto* elem = dynamic_cast<const GStyleElem*>(m_doc->getElement(*styleId++));
    ASSERT_NE(elem, nullptr);
    EXPECT_EQ(elem->getCategoryForStyle(), ElementId(row.id)) << "style elements in row order";
    const GStyle* s = table()->getGStyle(ElementId(row.id));
    ASSERT_NE(s, nullptr) << row.id;
    EXPECT_EQ(*s, GStyle(row.pen, ColorId(row.colorId), LineStyleId(row.lineStyleId),
                         MaterialId(row.materialId)))
        << row.id;
  }
  // Compares one row with values written out here, so the test does not rest solely on the rows
  // the project itself was built from.
  EXPECT_EQ(*table()->getGStyle(ElementId(-2000011)),
            GStyle(2, ColorId(-49), LineStyleId(-1), MaterialId(-11)));
}

TEST_F(CategoryTableTest, InvalidAndUnknownIdsFindNothing) {
  // The invalid id counts as built-in although no category has it, so isBuiltIn does not tell a
  // caller that getCategory will find something.
  EXPECT_TRUE(table()->isBuiltIn(ElementId()));
  EXPECT_EQ(table()->getCategory(ElementId()), nullptr);
  EXPECT_EQ(table()->getGStyle(ElementId()), nullptr);
  EXPECT_EQ(table()->getGStyleForWrite(ElementId()), nullptr);
  EXPECT_EQ(table()->getCategory(ElementId(-2000041)), nullptr) << "obsolete";
  EXPECT_EQ(table()->getCategory(ElementId(0)), nullptr) << "the style element 0 is no category";
  EXPECT_EQ(table()->getCategory(ElementId(99999)), nullptr);
  EXPECT_EQ(table()->getCategory(ElementId(-2000011))->getName().astr(), "Walls");
  const GStyle* def = table()->getDefGStyle();
  EXPECT_EQ(*def, GStyle(1, ColorId(-49), LineStyleId(-1), MaterialId(-1)));
  // The same object is returned each time, not a fresh copy.
  EXPECT_EQ(def, table()->getDefGStyle());
}

TEST_F(CategoryTableTest, AStyleChangedForWriteIsUndoneAndRedone) {
  begin();
  // Going through the ForWrite accessor is what lets undo bring back the old pen, 2 from the Walls
  // row.
  table()->getGStyleForWrite(ElementId(-2000011))->setPenNumber(5);
  end();
  EXPECT_EQ(table()->getGStyle(ElementId(-2000011))->getPenNumber(), 5);
  undo();
  EXPECT_EQ(table()->getGStyle(ElementId(-2000011))->getPenNumber(), 2);
  redo();
  EXPECT_EQ(table()->getGStyle(ElementId(-2000011))->getPenNumber(), 5);
}

TEST_F(CategoryTableTest, AUserCategoryWithSubcategoriesIsAddedRenamedDeletedUndoneAndRedone) {
  const int before = elementCount(*m_doc);
  ElementId glazing, frames;
  const ElementId top = addPartitions(&glazing, &frames);
  // Each of the three categories is one element and its style another, so six are added.
  EXPECT_EQ(elementCount(*m_doc), before + 6);
  EXPECT_EQ(tracking()->getCategoryIds().size(), 3);
  EXPECT_EQ(tracking()->getStyleIds().size(), 135);
  EXPECT_EQ(table()->findCategoryByName(L"PARTITIONS"), top);
  EXPECT_EQ(table()->findSubcategoryByName(top, L"glazing"), glazing);
  EXPECT_EQ(table()->getGStyle(frames)->getPenNumber(), 5);
  Arr<ElementId> subs;
  table()->getSubcategoryIds(top, false, &subs);
  // Glazing was added before Frames, so this order can come only from the names.
  EXPECT_EQ(subs, (Arr<ElementId>{frames, glazing})) << "by name";

  begin();
  table()->getCategoryForWrite(top)->setName(L"Screens");
  end();
  // After a rename the old name must find nothing and the new one must work, so the search by name
  // may not keep an answer from before the change. Undo and redo are renames in the same sense.
  EXPECT_EQ(table()->findCategoryByName(L"Partitions"), ElementId());
  EXPECT_EQ(table()->findCategoryByName(L"screens"), top);
  undo();
  EXPECT_EQ(table()->getCategory(top)->getName().astr(), "Partitions");
  redo();
  EXPECT_EQ(table()->getCategory(top)->getName().astr(), "Screens");

  begin();
  // Removing the parent takes its subcategories and all their styles along, six elements in one
  // transaction, and the tracking record falls back to the 132 built-in styles.
  table()->removeCategory(top);
  end();
  EXPECT_EQ(elementCount(*m_doc), before) << "the category, two subcategories and three styles";
  EXPECT_EQ(table()->getCategory(glazing), nullptr);
  EXPECT_TRUE(tracking()->getCategoryIds().isEmpty());
  EXPECT_EQ(tracking()->getStyleIds().size(), 132);

  undo();
  EXPECT_EQ(elementCount(*m_doc), before + 6);
  // The elements return under their former ids, so top, glazing and frames, taken before the
  // deletion, can be used again.
  EXPECT_EQ(table()->findSubcategoryByName(top, L"Frames"), frames);
  EXPECT_EQ(table()->getGStyle(glazing)->getPenNumber(), 4);
  EXPECT_EQ(tracking()->getCategoryIds().size(), 3);
  redo();
  EXPECT_EQ(elementCount(*m_doc), before);
  EXPECT_EQ(table()->findCategoryByName(L"Screens"), ElementId());
}

TEST_F(CategoryTableTest, UndoingTheAdditionTakesBothIdsOutOfTheTrackingRecord) {
  begin();
  ElementId id = table()->addCategory(category(L"Fences"), style(1), ElementId());
  end();
  EXPECT_TRUE(tracking()->getCategoryIds().contains(id));
  // One undo must take back the category and its style both as elements and as entries of the
  // record; an id left behind would name an element that is gone.
  undo();
  EXPECT_TRUE(tracking()->getCategoryIds().isEmpty());
  EXPECT_EQ(tracking()->getStyleIds().size(), 132);
  EXPECT_EQ(table()->findCategoryByName(L"Fences"), ElementId());
}

TEST_F(CategoryTableTest, CategoriesAreListedByNameWhateverTheirOrigin) {
  // The names are chosen to force each tie-break of the order: by name without case, then by name
  // with case, then by id.
  begin();
  ElementId casework = table()->addCategory(category(L"Casework"), style(1), ElementId());
  ElementId lower = table()->addCategory(category(L"area separation lines"), style(1), ElementId());
  ElementId zeta1 = table()->addCategory(category(L"Zeta"), style(1), ElementId());
  ElementId zeta2 = table()->addCategory(category(L"Zeta"), style(1), ElementId());
  ElementId note =
      table()->addCategory(category(L"Notes", ElementId(), CT_Annotation), style(1), ElementId());
  end();
  // A user category named like a built-in one is never found by name.
  EXPECT_EQ(table()->findCategoryByName(L"cAsEwOrK"), ElementId(-2001000));
  EXPECT_EQ(table()->getCategory(casework)->getName().astr(), "Casework");

  Arr<ElementId> model = {ElementId(4242)};
  table()->getCategoryIds(CT_Model, false, &model);
  // One id that was there before, 35 built-in model categories and the four model categories added
  // here. "Notes" is an annotation category and does not count.
  ASSERT_EQ(model.size(), 1 + 35 + 4);
  EXPECT_EQ(model[0], ElementId(4242)) << "earlier contents stay in front";
  EXPECT_EQ(model[1], ElementId(-2000066)) << "Area Separation Lines";
  EXPECT_EQ(model[2], lower) << "same name without case: the case-sensitive order";
  EXPECT_EQ(model[3], ElementId(-2000500)) << "Cameras";
  // Built-in ids are negative and those of elements are not, so on equal names the built-in
  // category comes first.
  EXPECT_EQ(model[4], ElementId(-2001000)) << "built-in Casework: ids break the tie";
  EXPECT_EQ(model[5], casework);
  // The two Zeta categories have the same name, so the one added first, with the smaller id,
  // precedes the other.
  EXPECT_EQ(model[model.size() - 2], zeta1);
  EXPECT_EQ(model[model.size() - 1], zeta2);
  EXPECT_FALSE(model.contains(note));
  // Starts at 2 because model[0] is the made-up id 4242, which names no category to take a name
  // from.
  for (int i = 2; i < model.size(); ++i)
    EXPECT_LE(table()
                  ->getCategory(model[i - 1])
                  ->getName()
                  .compareNoCase(table()->getCategory(model[i])->getName()),
              0);
  Arr<ElementId> walls;
  table()->getSubcategoryIds(ElementId(-2000011), false, &walls);
  EXPECT_EQ(names(walls), (Arr<AString>{L"Cut Outlines", L"Projection Outlines"}));
}

TEST_F(CategoryTableTest, ABuiltInCategoryLosesOnlyItsStyleAndRemovingNothingDoesNothing) {
  const int before = elementCount(*m_doc);
  begin();
  table()->removeBuiltInCategory(ElementId(-2000011));
  end();
  // A built-in category is no element, so exactly one element goes, the style. The name still
  // comes from the process-wide table.
  EXPECT_EQ(elementCount(*m_doc), before - 1);
  EXPECT_EQ(table()->getCategory(ElementId(-2000011))->getName().astr(), "Walls");
  EXPECT_EQ(table()->getGStyle(ElementId(-2000011)), nullptr);
  EXPECT_EQ(tracking()->getStyleId(ElementId(-2000011)), ElementId());
  EXPECT_NE(table()->getGStyle(ElementId(-2000012)), nullptr) << "its subcategories keep theirs";

  // Neither the invalid id nor a category without a style may reach a deletion.
  begin();
  // Walls has lost its style above, so this second call finds nothing to delete and must leave the
  // count alone.
  table()->removeBuiltInCategory(ElementId(-2000011));
  table()->removeBuiltInCategory(ElementId());
  end();
  EXPECT_EQ(elementCount(*m_doc), before - 1);
}

TEST_F(CategoryTableTest, RemovingAUserIdThatIsNoCategoryDeletesNothing) {
  ParamTestElem* other = addElem();
  const int before = elementCount(*m_doc);
  begin();
  // The ids stand for three cases: an element of another sort, the style element of a built-in
  // category, and no element at all. Deleting by id without asking for a category first would
  // destroy the first two.
  table()->removeCategory(other->id());
  table()->removeCategory(ElementId(0)); // the style element of Walls
  table()->removeCategory(ElementId(987654));
  table()->addBuiltInCategory(ElementId(), style(1));
  end();
  EXPECT_EQ(elementCount(*m_doc), before);
  EXPECT_NE(table()->getGStyle(ElementId(-2000011)), nullptr);
  EXPECT_EQ(table()->getGStyle(ElementId()), nullptr) << "no style is added for -1";
}

TEST_F(CategoryTableTest, ASecondStyleForABuiltInCategoryIsNotAdded) {
  const int before = elementCount(*m_doc);
  begin();
  table()->addBuiltInCategory(ElementId(-2000011), style(9));
  end();
  EXPECT_EQ(elementCount(*m_doc), before);
  // Walls keeps pen 2 from its row; the rejected style would have given 9.
  EXPECT_EQ(table()->getGStyle(ElementId(-2000011))->getPenNumber(), 2);
  EXPECT_TRUE(warned(m_warnings, "has a style already"));
}

TEST_F(CategoryTableTest, BrokenInvariantsAreReported) {
  // Turns the crash reports into exceptions, so all four misuses can be tried in one test.
  ScopedThrowingCrashHandler crashes;
  ElementId user = addPartitions();
  // Each call gets the wrong sort of id: a built-in one where a user category is required, or the
  // reverse. This is reported, unlike ids that merely name nothing, which are ignored.
  EXPECT_THROW(table()->getCategoryForWrite(ElementId(-2000011)), DbgCrashException);
  EXPECT_THROW(table()->removeCategory(ElementId(-2000011)), DbgCrashException);
  EXPECT_THROW(table()->removeBuiltInCategory(user), DbgCrashException);
  EXPECT_THROW(table()->addBuiltInCategory(user, style(1)), DbgCrashException);
}

TEST_F(CategoryTableTest, UserCategoriesAndTheirStylesComeBackFromTheStoredDocument) {
  ElementId glazing;
  ElementId top = addPartitions(&glazing);
  std::string bytes = AArchive::store(*m_doc);
  Owner<ADocument> read = AArchive::loadAs<ADocument>(bytes);
  const CategoryTableInterface* t = read->getStyleSettings().getCategoryTable();
  // The table that was read must point to the document that was read and not to the one that was
  // stored.
  EXPECT_EQ(t->getADocument(), read.get());
  EXPECT_EQ(t->getCategory(glazing)->getParentId(), top);
  EXPECT_EQ(t->getGStyle(glazing)->getPenNumber(), 4);
  EXPECT_EQ(*t->getGStyle(ElementId(-2000014)), *table()->getGStyle(ElementId(-2000014)));
  // Storing the read document again gives the same bytes, so nothing is lost, added or reordered
  // on the way.
  EXPECT_EQ(AArchive::store(*read), bytes);
}

// Stored values the category table relies on are checked when read.
TEST_F(CategoryTableTest, AStoredCategoryOfUnknownKindOrAStyleWithoutValuesIsRefused) {
  // Serves as the flag word so that its place can be found in the stored bytes; the kind is then
  // read from the four bytes before it.
  const int32_t marker = 0x5a5a0717;
  begin();
  table()->addCategory(Owner<Category>(new Category(ElementId(), L"Odd", CT_Model, marker)),
                       style(1), ElementId());
  end();
  std::string bytes = AArchive::store(*m_doc);
  // The unusual flag word alone does not stop the document from loading, so the refusal below is
  // due to the kind.
  ASSERT_NO_THROW(AArchive::loadAs<ADocument>(bytes));
  // The kind is stored just before the flag word.
  size_t at = bytes.find(std::string(reinterpret_cast<const char*>(&marker), 4));
  ASSERT_NE(at, std::string::npos);
  int32_t kind;
  std::memcpy(&kind, &bytes[at - 4], 4);
  ASSERT_EQ(kind, int32_t(CT_Model));
  // The rows use the kinds 1, 2 and 4, so 3 lies between known values; a check of the range alone
  // would let it through.
  int32_t unknown = 3;
  std::memcpy(&bytes[at - 4], &unknown, 4);
  EXPECT_THROW(AArchive::loadAs<ADocument>(bytes), Archive::Exception);

  // Only the copied bytes were changed above, so the document itself is still sound. The style
  // element added now holds no GStyle, which again must stop the load.
  begin();
  m_doc->addElement(
      new GStyleElem(ControlledDocAccess(m_doc), ElementId(-2000011), Owner<GStyle>()));
  end();
  EXPECT_THROW(AArchive::loadAs<ADocument>(AArchive::store(*m_doc)), Archive::Exception);
}

TEST_F(CategoryTableTest, AStoredTrackingRecordThatNamesOtherElementsIsRefused) {
  ParamTestElem* wall = addElem();
  auto* record = getAppInfoAs<CategoryTracking>(m_doc, AIT_CategoryTracking);
  CategoryTracking other(nullptr);
  // Merging into an empty record with nothing excluded and no mapping copies all ids, which gives
  // a stand-alone record to merge back from.
  other.mergeIntoSelf({}, record, {}, {});
  // A merge whose map sends a style id to the wall leaves the wall's id among the styles.
  const ElementId firstStyle = *record->getStyleIds().begin();
  qel::Map<Identifier, Identifier> idMap;
  // Only the first style id is mapped to the wall. The other ids come over unchanged and are in
  // the record already, so the wall's id is the one thing added.
  idMap.insert(firstStyle, wall->id());
  begin();
  record->mergeIntoSelf({}, &other, {}, idMap);
  end();
  ASSERT_TRUE(record->getStyleIds().contains(wall->id()));
  EXPECT_THROW(AArchive::loadAs<ADocument>(AArchive::store(*m_doc)), Archive::Exception);

  begin();
  // Once the wall's id is dropped the document loads, which shows that this id alone caused the
  // refusal.
  record->mergeIntoSelf({wall->id()}, nullptr, {}, {});
  end();
  EXPECT_NO_THROW(AArchive::loadAs<ADocument>(AArchive::store(*m_doc)));
}

// ---------------------------------------------------------------------------------------
// A document without the tracking record

class BareDocumentTest : public ::testing::Test {
protected:
  // Nothing is added to this document, so it starts with neither built-in styles nor a tracking
  // record. It is made and given back through the matching create and destroy functions.
  BareDocumentTest() : m_doc(ADocument::createADocument(nullptr, UT_Metric)) {}
  ~BareDocumentTest() override { ADocument::destroyADocument(m_doc); }
  CategoryTableInterface* table() {
    return m_doc->getStyleSettingsForWrite()->getCategoryTableForWrite();
  }
  const CategoryTracking* tracking() const {
    return getAppInfoAs<CategoryTracking>(m_doc, AIT_CategoryTracking);
  }
  ADocument* m_doc;
};

TEST_F(BareDocumentTest, ReadingMakesNoRecordAndFindsOnlyTheBuiltInCategories) {
  EXPECT_EQ(table()->getGStyle(ElementId(-2000011)), nullptr);
  // Asking for a style to write to is still a look-up: it returns null and makes neither a style
  // nor a record.
  EXPECT_EQ(table()->getGStyleForWrite(ElementId(-2000011)), nullptr);
  // Built-in names come from the process-wide table and so are found without a record.
  EXPECT_EQ(table()->findCategoryByName(L"Walls"), ElementId(-2000011));
  EXPECT_EQ(table()->findCategoryByName(L"Partitions"), ElementId());
  Arr<ElementId> ids;
  table()->getCategoryIds(CT_InternalObjectStyles, false, &ids);
  EXPECT_EQ(ids.size(), 2);
  // Checked last, so that it covers all the look-ups above.
  EXPECT_EQ(tracking(), nullptr);
}

TEST_F(BareDocumentTest, ARecordMadeLateHoldsTheCategoryAndStyleElementsAlreadyThere) {
  // Elements added before any record exists.
  auto* early = new CategoryElem(ControlledDocAccess(m_doc), category(L"Early"));
  m_doc->addElement(early);
  m_doc->addElement(new GStyleElem(ControlledDocAccess(m_doc), early->id(), style(6)));
  ASSERT_EQ(tracking(), nullptr);
  // This first addition through the table creates the record, which has to gather the elements
  // already present. It ends with two categories and two styles: the early pair and the late one.
  ElementId late = table()->addCategory(category(L"Late"), style(7), ElementId());
  ASSERT_NE(tracking(), nullptr);
  EXPECT_EQ(tracking()->getCategoryIds().size(), 2);
  EXPECT_EQ(tracking()->getStyleIds().size(), 2);
  EXPECT_EQ(table()->findCategoryByName(L"early"), early->id());
  EXPECT_EQ(table()->getGStyle(early->id())->getPenNumber(), 6);
  EXPECT_EQ(table()->getGStyle(late)->getPenNumber(), 7);
}

// ---------------------------------------------------------------------------------------
// The tracking record's own operations

TEST_F(CategoryTableTest, TrackingIgnoresOtherElementsAndFindsTheSmallestIdOfAName) {
  const int styles = tracking()->getStyleIds().size();
  // An ordinary element changes neither of the two id sets.
  addElem();
  EXPECT_EQ(tracking()->getStyleIds().size(), styles);
  EXPECT_TRUE(tracking()->getCategoryIds().isEmpty());
  begin();
  ElementId first = table()->addCategory(category(L"Twin"), style(1), ElementId());
  table()->addCategory(category(L"TWIN"), style(1), ElementId());
  end();
  // The names differ only in case, so both match; the category added first has the smaller id and
  // wins.
  EXPECT_EQ(tracking()->findCategoryByName(L"twin"), first);
  Arr<ElementId> none;
  // Top-level categories carry the invalid id as their parent, yet they must not be returned as
  // its subcategories, the same rule the built-in table follows.
  tracking()->getSubcategoryIds(ElementId(), false, &none);
  EXPECT_TRUE(none.isEmpty());
  EXPECT_EQ(tracking()->findSubcategoryByName(ElementId(), L"Twin"), ElementId());
}

TEST_F(CategoryTableTest, MergingAddsTheOthersMappedIdsAndDropsTheRemovedOnes) {
  ElementId mine = addPartitions();
  auto* record = getAppInfoAs<CategoryTracking>(m_doc, AIT_CategoryTracking);
  // The other document's record: a merge into an empty record takes every id over.
  CategoryTracking other(nullptr);
  other.mergeIntoSelf({}, record, {}, {});
  ASSERT_EQ(other.getCategoryIds(), record->getCategoryIds());

  qel::Map<Identifier, Identifier> idMap;
  idMap.insert(mine, ElementId(9000));
  qel::Set<ElementId> notTaken;
  // Excluding every style id limits the merge to categories, so the 135 styles, 132 built-in and
  // three of the user's, must come out unchanged.
  for (ElementId id : record->getStyleIds()) notTaken.insert(id);
  begin();
  // Of the three own categories mine is dropped, which leaves two. The other record brings the
  // same three: mine arrives as 9000 and the subcategories, which have no entry in the map, keep
  // their ids and are there already. That makes three again.
  record->mergeIntoSelf({mine}, &other, notTaken, idMap);
  end();
  EXPECT_FALSE(record->getCategoryIds().contains(mine)) << "removed here";
  EXPECT_TRUE(record->getCategoryIds().contains(ElementId(9000))) << "taken over, mapped";
  EXPECT_EQ(record->getCategoryIds().size(), 3);
  EXPECT_EQ(record->getStyleIds().size(), 135) << "styles not taken stay as they were";

  begin();
  record->mergeIntoSelf({ElementId(9000)}, nullptr, {}, {});
  end();
  EXPECT_FALSE(record->getCategoryIds().contains(ElementId(9000)))
      << "the removals apply with no record on the other side";
}

} // namespace

namespace {

// What a walk of the built-in table and of every tracked user category answers.
ElementId findByWalk(const CategoryTableInterface& t, const CategoryTracking& tracking,
                     const AString& name) {
  // The built-in table is asked first, so a user category that shares a built-in name is not the
  // answer.
  ElementId builtIn = getBuiltInCategoryTable()->findCategoryByName(name);
  if (builtIn.isValid()) return builtIn;
  // The record gives its ids in ascending order, so the first match is the one with the smallest
  // id.
  for (ElementId id : tracking.getCategoryIds()) {
    const Category* c = t.getCategory(id);
    if (c && !c->isSubcategory() && c->getName().compareNoCase(name) == 0) return id;
  }
  return ElementId();
}

Arr<ElementId> listedByWalk(const CategoryTableInterface& t, const CategoryTracking& tracking,
                            CategoryType type, bool skipFlagged) {
  // Gathers the ids from both sources and sorts them afresh on each call. It keeps nothing between
  // calls and so can serve as the measure for the table's own answer.
  Arr<ElementId> found;
  getBuiltInCategoryTable()->getCategoryIds(type, skipFlagged, &found);
  tracking.getCategoryIds(type, skipFlagged, &found);
  std::vector<ElementId> sorted(found.begin(), found.end());
  std::sort(sorted.begin(), sorted.end(), [&](ElementId a, ElementId b) {
    const AString& x = t.getCategory(a)->getName();
    const AString& y = t.getCategory(b)->getName();
    // Compares without case, then with case, then by id. The last step makes the order total, so
    // equal names cannot change places between two listings.
    if (int n = x.compareNoCase(y)) return n < 0;
    if (int n = x.compare(y)) return n < 0;
    return a < b;
  });
  Arr<ElementId> out;
  for (ElementId id : sorted) out.append(id);
  return out;
}

TEST_F(CategoryTableTest, LookUpsByNameAgreeWithAWalkThroughChangesUndoRedoAndReading) {
  // The list has names that differ only in case and two that built-in categories also have,
  // Casework and Walls. Seven names against a cycle of six actions means that each action meets
  // each name within 42 steps.
  const wchar_t* names[] = {L"Screens", L"screens", L"Casework", L"Louvres",
                            L"LOUVRES", L"Bays",    L"Walls"};
  // Compares the table's answers with those of the two walks. The ASSERT macros leave only this
  // lambda, so after a mismatch the test goes on with the next step; the step number in the
  // message shows where it began.
  auto check = [&](CategoryTableInterface* t, const CategoryTracking* record, int step) {
    ASSERT_NE(record, nullptr);
    for (const wchar_t* name : names)
      for (const wchar_t* asked : {name, L"bays", L"sCREENS", L"none"})
        ASSERT_EQ(t->findCategoryByName(asked), findByWalk(*t, *record, asked)) << "step " << step;
    for (CategoryType type : {CT_Model, CT_Annotation})
      for (bool skip : {false, true}) {
        Arr<ElementId> listed;
        t->getCategoryIds(type, skip, &listed);
        ASSERT_EQ(listed, listedByWalk(*t, *record, type, skip)) << "step " << step;
      }
  };
  std::vector<ElementId> made;
  check(table(), tracking(), 0); // the index is made here and kept from now on
  // The first steps show the pattern: step 1 adds "screens" as annotation, 2 renames it "Walls"
  // and hides it, 3 removes it, 4 undoes the removal, 5 redoes it, and 6 adds another category.
  for (int step = 1; step <= 60; ++step) {
    const wchar_t* name = names[step % 7];
    switch (step % 6) {
    case 0:
    case 1: // added, some flagged, some annotation
      begin();
      made.push_back(table()->addCategory(
          Owner<Category>(new Category(ElementId(), name, step % 4 == 1 ? CT_Annotation : CT_Model,
                                       step % 5 == 0 ? CF_NotShownToUsers : 0)),
          style(1), ElementId()));
      end();
      break;
    case 2: // renamed, and its flags changed, through the write barrier
      // The list made keeps the ids of categories since removed or whose addition was undone, so
      // the id picked may name nothing. The step is then skipped without opening a transaction.
      if (made.empty() || !table()->getCategory(made[step % made.size()])) break;
      begin();
      {
        Category* c = table()->getCategoryForWrite(made[step % made.size()]);
        c->setName(names[(step * 3) % 7]);
        // Flips the flag instead of setting it, so repeated visits move a category both into and
        // out of the lists that skip flagged ones.
        c->setFlags(c->getFlags() ^ CF_NotShownToUsers);
      }
      end();
      break;
    case 3: // removed
      if (made.empty() || !table()->getCategory(made[step % made.size()])) break;
      begin();
      table()->removeCategory(made[step % made.size()]);
      end();
      break;
    // Undoes the latest transaction, whichever kind of step made it; skipped steps made none.
    case 4: undo(); break;
    case 5:
      // Redo happens at steps 5, 17, 29, 41 and 53 only. At 11, 23 and so on the undo is left
      // standing, so the additions that follow start from an undone state.
      if (step % 12 == 5) redo();
      break;
    }
    check(table(), tracking(), step);
  }
  // A stored document read back answers alike, and keeps answering alike after a rename.
  Owner<ADocument> read = AArchive::loadAs<ADocument>(AArchive::store(*m_doc));
  CategoryTableInterface* readTable = read->getStyleSettingsForWrite()->getCategoryTableForWrite();
  const auto* readTracking = getAppInfoAs<CategoryTracking>(read.get(), AIT_CategoryTracking);
  // The numbers 100 and 101 only label the messages, to set these checks apart from the 60 steps.
  check(readTable, readTracking, 100);
  ElementId renamed;
  // Ends with the last top-level category in the record; the check after it makes sure that there
  // was one to rename.
  for (ElementId id : readTracking->getCategoryIds())
    if (!readTable->getCategory(id)->isSubcategory()) renamed = id;
  ASSERT_TRUE(renamed.isValid());
  // The transaction is opened on the read document itself, since begin() and end() serve the
  // fixture's own document.
  read->beginUndoTransaction(1, ElementId(), false);
  // "Bays" is among the names check asks for, so an answer kept from before the rename would show
  // up in the last comparison.
  readTable->getCategoryForWrite(renamed)->setName(L"Bays");
  read->endOrAbortUndoTransaction(EoaType::kEnd, 1);
  check(readTable, readTracking, 101);
}

} // namespace
