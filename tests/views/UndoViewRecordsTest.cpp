// The views' undo records on a document: the lights' record and the document's data copied
// once per transaction and put back by an abort, a view made or changed and then deleted in
// one transaction, and a view's creation and frame records.

#include "views/UndoViewDocument.h"

#include "undo/UndoItem.h"
#include "views/LightMgr.h"
#include "views/UndoDBView.h"
#include "vospin/StyleSettings.h"

namespace {

// Matches on part of a warning, so a test need not know the full text around it.
bool hasWarning(const std::vector<std::string>& warnings, const std::string& text) {
  for (const std::string& w : warnings)
    if (w.find(text) != std::string::npos) return true;
  return false;
}

class UndoViewRecordsTest : public UndoViewDocTest {
protected:
  /// The newest record of the view `id` in the whole history.
  const UndoDBView* latestViewRecordOf(ElementId id) {
    // Each match overwrites the one before, so the walk from the first item to the last ends with
    // the newest record. The result is null when the view has no record, and it points into the
    // history itself, not to a copy.
    const UndoDBView* found = nullptr;
    for (const UndoItem* item = m_undo->getFirst(); item; item = item->getNext()) {
      auto* rec = dynamic_cast<const UndoDBView*>(item);
      if (rec && rec->getElementId() == id) found = rec;
    }
    return found;
  }
};

TEST_F(UndoViewRecordsTest, ARecordAndTheDocumentDataAreCopiedOncePerTransaction) {
  auto* lights = getAppInfoAs<LightMgr>(m_doc, AIT_LightMgr);
  ASSERT_NE(lights, nullptr);
  begin();
  lights->setAmbientLight(0.5);
  lights->setAmbientLight(0.7);
  m_doc->setDisplayAccuracy(3);
  m_doc->setDisplayAccuracy(4);
  m_doc->setOwnerFamilyId(ElementId(42));
  // Five setter calls leave two records: the two light changes share the first and the three
  // document changes share the second. They stand in the order in which each kind of data was
  // first changed.
  Arr<const UndoItem*> open = m_undo->getOpenRecords();
  ASSERT_EQ(open.size(), 2);
  auto* record = dynamic_cast<const UndoAppInfo*>(open[0]);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->getInfoType(), AIT_LightMgr);
  auto* savedLights = dynamic_cast<const LightMgr*>(record->getSavedAppInfo());
  ASSERT_NE(savedLights, nullptr);
  EXPECT_NE(savedLights, lights);
  // The copy holds the value from before the transaction. A copy taken again at the second call
  // would show 0.5 here.
  EXPECT_DOUBLE_EQ(savedLights->getAmbientLight(), 0.2);
  auto* docData = dynamic_cast<const UndoDocItem*>(open[1]);
  ASSERT_NE(docData, nullptr);
  EXPECT_EQ(docData->getSavedUnits().getDisplayAccuracy(), 2);
  EXPECT_EQ(docData->getSavedOwnerFamilyId(), ElementId());
  ASSERT_NE(docData->getSavedStyleSettings(), nullptr);
  // The style settings are saved as a separate object too, so later changes to the live ones
  // cannot reach the record.
  EXPECT_NE(docData->getSavedStyleSettings(), &m_doc->getStyleSettings());
  abort();
  EXPECT_EQ(m_doc->getOwnerFamilyId(), ElementId());
  // Setting an owner family enters a mode without the block that modes hold.
  EXPECT_TRUE(hasWarning(takeWarnings(), "unmatched begin/end transaction blocks after undo!"));
}

TEST_F(UndoViewRecordsTest, AbortPutsBackWhatTheTransactionChanged) {
  ElementId modified = add();
  ElementId deleted = add();
  // The raw pointer is kept to check identity after the abort: an equal copy under the same id
  // would not pass.
  UndoElem* deletedObject = elem(deleted);
  int undoable = m_undo->getNumUndoItems();
  begin();
  change(modified, 9.0);
  remove(deleted);
  ElementId created = add();
  getAppInfoAs<LightMgr>(m_doc, AIT_LightMgr)->setAmbientLight(0.9);
  m_doc->setDisplayAccuracy(5);
  abort();

  ASSERT_NE(elem(modified), nullptr);
  EXPECT_EQ(elem(modified)->m_value, 1.0);
  EXPECT_EQ(elem(deleted), deletedObject) << "the deleted element itself comes back";
  EXPECT_FALSE(m_doc->isElementValid(created));
  EXPECT_DOUBLE_EQ(getAppInfoAs<LightMgr>(m_doc, AIT_LightMgr)->getAmbientLight(), 0.2);
  EXPECT_EQ(m_doc->getDisplayAccuracy(), 2);
  // An aborted transaction adds no step, so the count is still that of the two adds before it.
  EXPECT_EQ(m_undo->getNumUndoItems(), undoable);
  EXPECT_TRUE(m_undo->isTransactionClean());
  EXPECT_TRUE(m_undo->getOpenTransactions().isEmpty());
}

TEST_F(UndoViewRecordsTest, AViewMadeOrChangedAndThenDeletedInOneTransactionIsUndone) {
  enum Road { Made, FrameChanged, ElementChangedThenFrame };
  for (Road road : {Made, FrameChanged, ElementChangedThenFrame}) {
    SCOPED_TRACE(testing::Message() << "road " << road);
    // The existing view is added in a transaction of its own, before the stored form and the step
    // count are taken. Undoing one step therefore takes back only the transaction under test and
    // must leave this view in place.
    ElementId existing = road == Made ? ElementId() : addView();
    std::string before = stored();
    const int32_t counter = m_doc->identifierSource().last();
    const int steps = m_undo->getNumUndoItems();
    begin();
    ElementId view = existing;
    if (road == Made) {
      view = (new UndoTestView(m_doc))->id();
    } else {
      auto* v = dynamic_cast<DBView*>(m_doc->getElement(view));
      if (road == ElementChangedThenFrame) {
        // This road touches the whole element before its frame, so the deletion follows both kinds
        // of change.
        m_doc->registerElementForUserChange(view);
        m_undo->preTouchElement(view);
      }
      m_undo->preTouchDBView(view);
      double origin[3] = {1.0, 2.0, 3.0}, horz[3] = {0.0, 1.0, 0.0}, vert[3] = {0.0, 0.0, 1.0};
      v->setViewFrameInfo(2.0, origin, nullptr, horz, vert);
    }
    remove(view);
    end();
    // Undo runs only if the transaction left a step. Without the check, a transaction that
    // recorded nothing would make this undo an earlier step, such as the adding of a view in a
    // previous round.
    if (m_undo->getNumUndoItems() > steps) m_undo->undoTransactions(1);
    // The id the made view took is not handed out again.
    const int32_t now = m_doc->identifierSource().last();
    // The id counter is part of the stored form, so it is set back just for the comparison and
    // then restored.
    m_doc->identifierSource().setLast(counter);
    EXPECT_TRUE(stored() == before);
    m_doc->identifierSource().setLast(now);
    if (m_undo->getNumRedoItems() > 0) m_undo->redoTransactions(1);
    // Holds on each road: the redo deletes an existing view again, and a view made in the
    // transaction ends it deleted.
    EXPECT_EQ(m_doc->getElement(view), nullptr);
  }
}

TEST_F(UndoViewRecordsTest, AViewCreationRecordSavesTheFrameOnlyWhenUndone) {
  ElementId view = addView();
  auto* rec = latestViewRecordOf(view);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->getAction(), UEA_Create);
  EXPECT_EQ(rec->getSavedFrame().scale, 0.0) << "a creation keeps no frame";
  double scale = 0.0;
  // The scale is read before the undo because the view is gone afterwards; the null arguments skip
  // the parts of the frame not wanted here.
  dynamic_cast<DBView*>(m_doc->getElement(view))
      ->getViewFrameInfo(&scale, nullptr, nullptr, nullptr, nullptr);
  m_undo->undoTransactions(1);
  EXPECT_FALSE(m_doc->isElementValid(view));
  // The same record object, held across the undo, now carries the frame: undoing the creation
  // filled it in, which gives the redo something to restore from.
  EXPECT_EQ(rec->getSavedFrame().scale, scale);
  m_undo->redoTransactions(1);
  ASSERT_TRUE(m_doc->isElementValid(view));
}

TEST_F(UndoViewRecordsTest, AViewFrameChangeIsUndoneAndRedone) {
  ElementId id = addView();
  auto* view = dynamic_cast<DBView*>(m_doc->getElement(id));
  double origin[3] = {1.0, 2.0, 3.0};
  begin();
  view->setViewFrameInfo(0.5, origin, nullptr, nullptr, nullptr);
  // A null argument leaves that part of the frame as it was: this call changes the scale alone,
  // and the origin from the call before is still there after the redo.
  view->setViewFrameInfo(0.25, nullptr, nullptr, nullptr, nullptr);
  // One frame record per transaction, and the camera that follows the frame.
  EXPECT_EQ(openTags(), tagOf("d", id) + tagOf("R", view->getViewerId()))
      << "one frame record per transaction";
  end();
  m_undo->undoTransactions(1);
  // The view is looked up by id again after the undo instead of relying on the earlier pointer.
  view = dynamic_cast<DBView*>(m_doc->getElement(id));
  double scale = 0.0;
  double now[3];
  view->getViewFrameInfo(&scale, now, nullptr, nullptr, nullptr);
  // One undo takes back both calls, so the scale returns to its value before the transaction and
  // not to the 0.5 in between.
  EXPECT_EQ(scale, 0.05);
  EXPECT_EQ(now[0], 0.0);
  m_undo->redoTransactions(1);
  view->getViewFrameInfo(&scale, now, nullptr, nullptr, nullptr);
  // The redo gives the end state of the transaction: the scale of the second call with the origin
  // of the first.
  EXPECT_EQ(scale, 0.25);
  EXPECT_EQ(now[2], 3.0);
}

} // namespace
