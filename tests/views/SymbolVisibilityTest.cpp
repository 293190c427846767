// Where a type element shows: only in the family view, and only when it is its own master.

#include "model/ADocument.h"
#include "params/Symbol.h"
#include "support/TestShell.h"
#include "tarnel/ADDTable.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"

#include <gtest/gtest.h>

namespace {

// Its kind is a stored field set by the constructor, so one class can serve as both the family
// view and the 3D view in the test.
class KindView : public DBView {
  DECLARE_SERIAL(KindView)
public:
  KindView() = default;
  KindView(ADocument* doc, ViewType type) : DBView(doc, ElementId(), ElementId()), m_type(type) {}
  ViewType getViewType() const override { return m_type; }
  ViewType m_type = VT_ThreeD;
};
IMPLEMENT_SERIAL(KindView, DBView)
ADDTable KindView::describe() { return ADDTable(1).field<&KindView::m_type>("m_type"); }

class MasterType : public Symbol {
  DECLARE_SERIAL(MasterType)
public:
  MasterType() = default;
  explicit MasterType(const ControlledDocAccess& access) : Symbol(access) {}
  // Returns the element's own id while m_ownMaster holds and an invalid id otherwise, so one flag
  // decides whether the type is its own master.
  ElementId getMasterSymbolId() const override { return m_ownMaster ? id() : ElementId(); }
  bool m_ownMaster = true;
};
IMPLEMENT_SERIAL(MasterType, Symbol)
ADDTable MasterType::describe() {
  return ADDTable(1).field<&MasterType::m_ownMaster>("m_ownMaster");
}

TEST(SymbolVisibility, TypesShowOnlyInTheFamilyViewAndOnlyWhenTheirOwnMaster) {
  TestShell shell;
  ADocument* doc = shell.newProject(UT_Metric);
  doc->beginUndoTransaction(1, ElementId(), false);
  auto* master = new MasterType(ControlledDocAccess(doc));
  doc->addElement(master);
  auto* follower = new MasterType(ControlledDocAccess(doc));
  // Apart from its id, this flag is the only difference between the two types, so a different
  // answer for the same view comes from the master rule.
  follower->m_ownMaster = false;
  doc->addElement(follower);
  auto* familyView = new KindView(doc, static_cast<ViewType>(7));
  auto* threeD = new KindView(doc, VT_ThreeD);
  doc->endOrAbortUndoTransaction(EoaType::kEnd, 1);
  // The cases vary one condition at a time: the master type is hidden with no view and in a 3D
  // view, and shown in the family view. The follower is then asked about that same family view,
  // where only its missing master id can hide it.
  EXPECT_FALSE(master->maybeVisible(nullptr));
  EXPECT_FALSE(master->maybeVisible(threeD));
  EXPECT_TRUE(master->maybeVisible(familyView));
  EXPECT_FALSE(follower->maybeVisible(familyView));
}

} // namespace
