/*
 * Checks the value types behind categories and object styles: how their ids convert into each
 * other, how they survive archiving, how the style table accepts and finds names, and when two
 * picks are equal. The two id ranges are tied by one rule: ids from 0 up are shared, -1 means
 * none, and other negative style ids lie 2000000 above their category ids. The tests share no
 * state, but within the style table test the order of the additions matters, as later ones are
 * refused because of earlier ones.
 */
#include "tarnel/AArchive.h"
#include "tarnel/IdentifierSource.h"
#include "vospin/Category.h"
#include "vospin/GStyle.h"
#include "vospin/ObjectStyles.h"
#include "vospin/Pick.h"

#include <gtest/gtest.h>

#include <limits>

TEST(ObjectStyleId, ConvertsToCategoryIdsAndBack) {
  struct Case {
    int32_t style;
    int32_t category;
  } cases[] = {
      {-1, -1}, // none stays none
      {0, 0},   // user styles keep their number: the user category's element id
      {17, 17},
      {-11, -2000011}, // "Walls"
      {-1350, -2001350},
      {-5001, -2005001}, // tag categories
      {-2, -2000002},    // the pseudo keys of old maps
      {-4, -2000004},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    EXPECT_EQ(categoryIdFromObjectStyleId(ObjectStyleId(c.style)), ElementId(c.category));
    EXPECT_EQ(objectStyleIdFromCategoryId(ElementId(c.category)), ObjectStyleId(c.style));
  }
  // Ids with no counterpart give none, never a wrapped-around number.
  EXPECT_EQ(objectStyleIdFromCategoryId(ElementId(-2)), ObjectStyleId());
  // Adding 2000000 would give -1, which is already the value for none.
  EXPECT_EQ(objectStyleIdFromCategoryId(ElementId(-2000001)), ObjectStyleId());
  // Subtracting 2000000 from the smallest number would overflow, so the result is none. The
  // opposite direction below adds instead, which still fits, and so gives a real id.
  EXPECT_EQ(categoryIdFromObjectStyleId(ObjectStyleId(std::numeric_limits<int32_t>::min())),
            ElementId());
  EXPECT_EQ(objectStyleIdFromCategoryId(ElementId(std::numeric_limits<int32_t>::min())),
            ObjectStyleId(std::numeric_limits<int32_t>::min() + 2000000));
}

TEST(Category, UserCategoryIdsAreElementIds) {
  // Only ids from 0 up name a category that is an element; the default id and built-in negative
  // ones do not.
  EXPECT_TRUE(isCategoryElemId(ElementId(0)));
  EXPECT_TRUE(isCategoryElemId(ElementId(17)));
  EXPECT_FALSE(isCategoryElemId(ElementId()));
  EXPECT_FALSE(isCategoryElemId(ElementId(-2000011)));
}

TEST(Category, RoundTripsWithItsStyle) {
  Category hidden(ElementId(-2000280), L"Wide Lines", CT_Annotation,
                  CF_NotShownToUsers | CF_SymbolLines);
  EXPECT_TRUE(hidden.isNotShownToUsers());
  EXPECT_TRUE(hidden.isSubcategory());
  Owner<Category> back = AArchive::loadAs<Category>(AArchive::store(hidden));
  // Loading gives an owner that may be empty, so stop here before it is dereferenced.
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, hidden);
  EXPECT_FALSE(Category(ElementId(), L"Walls", CT_Model, 0).isSubcategory());

  GStyle style(2, ColorId(-49), LineStyleId(), MaterialId(-11));
  // Changed after construction, so the copy has to carry the current pen and not one set up by the
  // constructor.
  style.setPenNumber(5);
  Owner<GStyle> styleBack = AArchive::loadAs<GStyle>(AArchive::store(style));
  ASSERT_TRUE(styleBack);
  EXPECT_EQ(*styleBack, style);
  EXPECT_EQ(styleBack->getPenNumber(), 5);
}

TEST(ObjectStyles, ListsStylesAndSubStylesByName) {
  // The table keeps using this source for new ids, so it must outlive the table. The first id it
  // hands out is 21.
  IdentifierSource ids(20);
  ObjectStyles styles(&ids);
  auto style = [](int id, const wchar_t* name, const wchar_t* sub) {
    return ObjectStyle(ObjectStyleId(id), name, sub, 1, ColorId(-49), LineStyleId(), MaterialId(),
                       CT_Model, 0);
  };
  ObjectStyleId id;
  EXPECT_EQ(styles.addStyle(style(-11, L"Walls", L"")), ErrSuccess);
  // An id of -1 asks the table to assign one, returned through the second argument.
  EXPECT_EQ(styles.addStyle(style(-1, L"Shed", L""), &id), ErrSuccess);
  EXPECT_EQ(id, ObjectStyleId(21));
  EXPECT_EQ(styles.addStyle(style(-12, L"Walls", L"Cut")), ErrSuccess);
  EXPECT_EQ(styles.addStyle(style(-13, L"Walls", L"Hatch")), ErrSuccess);
  EXPECT_EQ(styles.addStyle(style(-14, L"", L"")), ErrEmptyName);
  // A sub-style needs its parent style to exist first, and "Roofs" was never added.
  EXPECT_EQ(styles.addStyle(style(-15, L"Roofs", L"Cut")), ErrNotFound);
  // Names are compared without regard to case, so this clashes with "Walls" / "Cut" although its
  // id is free.
  EXPECT_EQ(styles.addStyle(style(-16, L"WALLS", L"cut")), ErrNameInUse);
  // The name is free here, but id -12 already belongs to the "Cut" sub-style.
  EXPECT_EQ(styles.addStyle(style(-12, L"Roofs", L"")), ErrDuplicate);
  // A table without an id source cannot assign the id that -1 asks for.
  EXPECT_EQ(ObjectStyles().addStyle(style(-1, L"Roofs", L"")), ErrFailure);

  // Names come in the order they were added, not sorted, and the refused additions left nothing
  // behind.
  EXPECT_EQ(styles.getStyleNames(), (Arr<AString>{L"Walls", L"Shed"}));
  EXPECT_EQ(styles.getSubStyleNames(L"walls"), (Arr<AString>{L"Cut", L"Hatch"}));
  EXPECT_TRUE(styles.getSubStyleNames(L"Shed").isEmpty());
  ASSERT_NE(styles.getStyle(L"Walls", L""), nullptr);
  EXPECT_EQ(styles.getStyle(L"Walls", L"")->getId(), ObjectStyleId(-11));
  EXPECT_EQ(styles.getStyle(L"Walls", L"Cut")->getId(), ObjectStyleId(-12));
  EXPECT_EQ(styles.getStyle(L"Walls", L"Glass"), nullptr);
}

TEST(Pick, EqualWhenElementAndTagPathAreEqual) {
  Pick whole(ElementId(5));
  // The first number of a path is the element id; the rest lead down to a part of it.
  Pick path(Arr<int>{5, 3, 1});
  EXPECT_TRUE(whole.isWholeElement());
  EXPECT_FALSE(path.isWholeElement());
  EXPECT_EQ(path.getElementId(), ElementId(5));
  EXPECT_FALSE(Pick().isWholeElement());
  EXPECT_EQ(Pick(Arr<int>{}).getElementId(), ElementId());

  struct Case {
    Pick a, b;
    bool equal;
  } cases[] = {
      {whole, Pick(ElementId(5)), true},
      {whole, Pick(ElementId(6)), false},
      {whole, Pick(Arr<int>{5}), false}, // the path of the element alone is not the id pick
      {path, Pick(Arr<int>{5, 3, 1}), true},
      {path, Pick(Arr<int>{5, 3}), false},
      {path, Pick(Arr<int>{5, 3, 0}), false},
      {path, Pick(Arr<int>{6, 3, 1}), false},
      {Pick(), Pick(), true},
  };
  // Compared from both sides, since equality has to be symmetric.
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.equalTo(c.b), c.equal);
    EXPECT_EQ(c.b.equalTo(c.a), c.equal);
  }

  PickPredicate onlyWhole([](const Pick& p) { return p.isWholeElement(); });
  EXPECT_TRUE(onlyWhole(whole));
  EXPECT_FALSE(onlyWhole(path));
  // A predicate without a function accepts nothing.
  EXPECT_FALSE(PickPredicate()(whole));
}
