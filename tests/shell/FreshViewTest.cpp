// A fresh view holds exactly what a rebuild of its visible set gives, whatever road the
// document took since: a transaction ended, one aborted, an undo and a redo, with the view
// open in the active window of a real new project, most of whose elements have no graphics.

#include "CanvasFixture.h"

#include "model/ElemTable.h"

#include <set>

namespace {

class FreshViewTest : public CanvasFixture {
protected:
  DBView* view() const { return dynamic_cast<DBView*>(m_doc->getElement(m_viewId)); }
  UndoMgrInterface* undo() { return m_doc->getUndoMgrForWrite(); }

  std::set<int> held() const {
    std::set<int> ids;
    for (const ViewElemRec& rec : view()->getVisibleElems()) ids.insert(rec.getId().asInt());
    return ids;
  }
  /// The view as the road left it (the window cleaned it when it redrew) against a rebuild
  /// of its set from scratch, before and after cleaning.
  void expectHoldsWhatARebuildGives(const char* road) {
    ASSERT_NE(view(), nullptr) << road;
    EXPECT_TRUE(view()->isFresh()) << road << ": the open view stays fresh";
    std::set<int> kept = held();
    view()->cleanDBView();
    std::set<int> cleaned = held();
    view()->processBeforeReplacement();
    view()->refresh();
    EXPECT_EQ(kept, held()) << road << ": a fresh view holds what a rebuild gives";
    view()->cleanDBView();
    EXPECT_EQ(cleaned, held()) << road << ": and so after cleaning";
  }
  void setAccuracy(int accuracy, EoaType end) {
    m_doc->beginUndoTransaction(33041, ElementId(), false);
    m_doc->setDisplayAccuracy(accuracy);
    m_doc->endOrAbortUndoTransaction(end, 33041);
  }

  ElementId m_viewId = m_view->id();
};

TEST_F(FreshViewTest, AFreshOpenViewHoldsWhatARebuildGivesAfterEveryRoad) {
  // One element with graphics among the project's own, which have none.
  MovableElem* drawn = addMovable(m_doc, 1, 1, true);
  view()->processBeforeReplacement();
  view()->refresh();
  ASSERT_TRUE(view()->isFresh());
  std::set<int> all = held();
  ASSERT_GT(all.size(), 100u) << "a new project's view holds its default elements";
  ASSERT_TRUE(all.count(drawn->id().asInt()));

  setAccuracy(3, EoaType::kEnd);
  EXPECT_TRUE(view()->isClean()) << "the window redrew the view at the transaction's end";
  expectHoldsWhatARebuildGives("a transaction ended normally");

  setAccuracy(4, EoaType::kAbort);
  expectHoldsWhatARebuildGives("an aborted transaction");

  undo()->undoTransactions(1);
  EXPECT_EQ(m_doc->getDisplayAccuracy(), 2);
  expectHoldsWhatARebuildGives("an undo");

  undo()->redoTransactions(1);
  EXPECT_EQ(m_doc->getDisplayAccuracy(), 3);
  expectHoldsWhatARebuildGives("a redo");
  EXPECT_EQ(held(), all) << "the roads changed no element";
}

} // namespace
