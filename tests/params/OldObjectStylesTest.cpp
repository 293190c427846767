// Older documents' object styles become categories: user styles new user categories (their
// sub-styles subcategories of them), built-in styles the styles of built-in categories.

#include "params/OldObjectStyles.h"

#include "support/NullCategoryTable.h"
#include "tarnel/ADDTable.h"
#include "vospin/CategoryTableInterface.h"
#include "vospin/ObjectStyleId.h"
#include "vospin/ObjectStyles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// Notes what the conversion adds, in order.
class RecordingTable : public NullCategoryTable {
  DECLARE_SERIAL(RecordingTable)
public:
  // One entry per call, whichever of the two overrides received it. Built-in entries carry no
  // category object, so their parent is -1 and their name empty.
  struct Added {
    bool user;
    int id;
    int oldStyle;
    int parent;
    std::wstring name;
    int pen;
  };
  // The table takes ownership of both objects and they end with this call, so the values are
  // copied out here instead of keeping pointers.
  ElementId addCategory(Owner<Category> category, Owner<GStyle> style, ObjectStyleId old,
                        ElementId id) override {
    added.push_back({true, id.asInt(), old.asInt(), category->getParentId().asInt(),
                     category->getName().wstr(), style->getPenNumber()});
    return id;
  }
  using NullCategoryTable::addCategory;
  // The interface declares this method const, which is why the list it appends to is mutable.
  void addBuiltInCategory(ObjectStyleId old, ElementId id, Owner<GStyle> style) const override {
    added.push_back({false, id.asInt(), old.asInt(), -1, L"", style->getPenNumber()});
  }
  using NullCategoryTable::addBuiltInCategory;

  mutable std::vector<Added> added;
};
IMPLEMENT_SERIAL(RecordingTable, CategoryTableInterface)
ADDTable RecordingTable::describe() { return ADDTable(1); }

// Only the id, the two names and the pen vary between cases; an empty sub-name makes a top-level
// style.
ObjectStyle style(int id, const wchar_t* name, const wchar_t* sub, int pen) {
  return ObjectStyle(ObjectStyleId(id), AString(name), AString(sub), pen, ColorId(), LineStyleId(),
                     MaterialId(), CT_Model, 0);
}

TEST(OldObjectStyles, UserStylesBecomeCategoriesAndBuiltInStylesTheirStyles) {
  ObjectStyles old;
  // The style id is derived from a built-in category id, which lets the conversion map it back to
  // that category instead of making a new one.
  const ObjectStyleId walls = objectStyleIdFromCategoryId(ElementId(-2000011));
  ASSERT_EQ(old.addStyle(style(walls.asInt(), L"Walls", L"", 3)), ErrSuccess);
  // A user sub-style below a built-in style: it must become a new user category whose parent is
  // the built-in one, -2000011.
  ASSERT_EQ(old.addStyle(style(4, L"Walls", L"Hatch", 2)), ErrSuccess);
  ASSERT_EQ(old.addStyle(style(7, L"Signs", L"", 5)), ErrSuccess);
  ASSERT_EQ(old.addStyle(style(8, L"Signs", L"Text", 1)), ErrSuccess);
  RecordingTable table;
  upgradeObjectStylesInto(table, old);
  const int wallsId = -2000011;
  const int signs = categoryIdFromObjectStyleId(ObjectStyleId(7)).asInt();
  // This stops the test on a wrong count, because the loop below indexes four entries.
  ASSERT_EQ(table.added.size(), 4u);
  struct Row {
    bool user;
    int id;
    int parent;
    const wchar_t* name;
    int pen;
  };
  // Order matters as well as content: each parent is added before its sub-style, so style 7
  // (Signs) comes before style 8 (Text), whose parent is the category made from 7.
  const Row rows[] = {
      {false, wallsId, -1, L"", 3},
      {true, categoryIdFromObjectStyleId(ObjectStyleId(4)).asInt(), wallsId, L"Hatch", 2},
      {true, signs, -1, L"Signs", 5},
      {true, categoryIdFromObjectStyleId(ObjectStyleId(8)).asInt(), signs, L"Text", 1},
  };
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(table.added[i].user, rows[i].user) << i;
    EXPECT_EQ(table.added[i].id, rows[i].id) << i;
    EXPECT_EQ(table.added[i].parent, rows[i].parent) << i;
    EXPECT_EQ(table.added[i].name, std::wstring(rows[i].name)) << i;
    EXPECT_EQ(table.added[i].pen, rows[i].pen) << i;
  }
  EXPECT_EQ(table.added[2].oldStyle, 7) << "the new elements are keyed by the old style";

  // An empty set of styles must add nothing at all.
  RecordingTable empty;
  upgradeObjectStylesInto(empty, ObjectStyles());
  EXPECT_TRUE(empty.added.empty());
}

} // namespace
