// The undo records on a real document: what each kind saves, what undoing it with and
// without swap does to the live model (element identity, state, graphics and history),
// and that ownership of elements and graphics moves exactly once.

#include "undo/UndoTestDocument.h"

#include "kelgar/GeomTable.h"
#include "kelgar/Geometry.h"
#include "model/DocumentHistory.h"
#include "model/ElemTable.h"
#include "tarnel/FieldImage.h"
#include "undo/UndoItem.h"
#include "vospin/GRep.h"

namespace {

bool sameHistory(const ElementHistory& a, const ElementHistory& b) {
  return a.m_originalId == b.m_originalId && a.m_creationDate == b.m_creationDate &&
         a.m_lastModificationDate == b.m_lastModificationDate;
}

class UndoRecordsTest : public UndoDocTest {
protected:
  /// The newest element record of `id` in the whole history.
  const UndoElementBase* latestRecordOf(ElementId id) {
    const UndoElementBase* found = nullptr;
    for (const UndoItem* item = m_undo->getFirst(); item; item = item->getNext()) {
      auto* rec = const_cast<UndoItem*>(item)->asUndoElementBase();
      if (rec && rec->getElementId() == id) found = rec;
    }
    return found;
  }
  /// The node the last entry of the element's geometry table points at.
  GNode* tableNode(ElementId id) {
    return elem(id)->getGeometryFromId(elem(id)->getGeomTable().getSize() - 1);
  }
  GNode* graphicsNode(ElementId id) {
    auto* group = dynamic_cast<GGroup*>(m_doc->getGRep(id)->getGeometry());
    return group ? group->getNode(0) : nullptr;
  }
};

TEST_F(UndoRecordsTest, AModificationSwapsTheLiveElementWithItsSavedCopy) {
  ElementId id = add(1.0);
  UndoElem* original = elem(id);
  begin();
  change(id, 2.0);
  end();
  UndoElem* changed = elem(id);
  EXPECT_EQ(changed, original) << "a change keeps the live object";

  m_undo->undoTransactions(1);
  ASSERT_NE(elem(id), nullptr);
  EXPECT_EQ(elem(id)->m_value, 1.0);
  EXPECT_NE(elem(id), original) << "the saved copy is now live";
  auto* rec = dynamic_cast<const UndoElement*>(latestRecordOf(id));
  ASSERT_NE(rec, nullptr);
  ASSERT_NE(rec->getSavedRec(), nullptr);
  EXPECT_EQ(rec->getSavedRec()->getElement(), original) << "the record holds what was live";

  m_undo->redoTransactions(1);
  EXPECT_EQ(elem(id), original);
  EXPECT_EQ(elem(id)->m_value, 2.0);
  EXPECT_EQ(dynamic_cast<const UndoElement*>(latestRecordOf(id))
                ->getSavedRec()
                ->getElement()
                ->GetRuntimeClass(),
            original->GetRuntimeClass());
  EXPECT_EQ(dynamic_cast<const UndoElem*>(
                dynamic_cast<const UndoElement*>(latestRecordOf(id))->getSavedRec()->getElement())
                ->m_value,
            1.0)
      << "after the redo the record holds the state from before the change again";
}

TEST_F(UndoRecordsTest, ACreationUndoneAndRedoneBringsBackTheVeryElementAndItsGraphics) {
  begin();
  ElementId id = add();
  giveGraphics(id, 7);
  end();
  UndoElem* object = elem(id);
  GRep* graphics = m_doc->getGRep(id);
  ElementHistory history = m_doc->getElementHistory(id);

  m_undo->undoTransactions(1);
  EXPECT_FALSE(m_doc->isElementValid(id));
  const UndoElementBase* rec = latestRecordOf(id);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->getAction(), UEA_Delete) << "redoing a creation deletes nothing: it adds";

  m_undo->redoTransactions(1);
  EXPECT_EQ(elem(id), object);
  EXPECT_EQ(m_doc->getGRep(id), graphics);
  EXPECT_EQ(graphicsTag(id), 7);
  EXPECT_EQ(tableNode(id), graphicsNode(id));
  EXPECT_EQ(rec->getAction(), UEA_Create);
  EXPECT_TRUE(sameHistory(m_doc->getElementHistory(id), history));
}

TEST_F(UndoRecordsTest, AnAbortedCreationKeepsNothing) {
  int records = m_undo->getItemCount();
  begin();
  ElementId id = add();
  giveGraphics(id, 3);
  abort();
  EXPECT_FALSE(m_doc->isElementValid(id));
  EXPECT_EQ(m_doc->getGRep(id), nullptr);
  EXPECT_EQ(m_undo->getItemCount(), records);
}

// Without swap, the saved element and graphics go into the table and the live ones are
// freed; the saved record gives them up, so that nothing is freed twice (the sanitizer
// build would stop on it) and the element that is live afterwards is whole.
TEST_F(UndoRecordsTest, AnAbortedModificationHandsTheSavedElementOverOnce) {
  ElementId id = add(1.0);
  begin();
  giveGraphics(id, 1);
  end();
  begin();
  change(id, 2.0);
  giveGraphics(id, 2);
  EXPECT_EQ(graphicsTag(id), 2);
  abort();
  ASSERT_NE(elem(id), nullptr);
  EXPECT_EQ(elem(id)->m_value, 1.0);
  EXPECT_EQ(graphicsTag(id), 1);
  EXPECT_EQ(tableNode(id), graphicsNode(id)) << "the table points into the live graphics";
  // The element is fully usable: it changes and is recorded again.
  begin();
  change(id, 3.0);
  EXPECT_EQ(openTags(), tagOf("R", id));
  end();
  m_undo->undoTransactions(1);
  EXPECT_EQ(elem(id)->m_value, 1.0);
}

TEST_F(UndoRecordsTest, ADeletionKeepsTheDeletedObjectAndPutsItBackWithItsHistory) {
  ElementId id = add(4.0);
  begin();
  giveGraphics(id, 5);
  end();
  m_doc->endEpisode(false);
  UndoElem* object = elem(id);
  ElementHistory history = m_doc->getElementHistory(id);
  begin();
  remove(id);
  end();
  EXPECT_FALSE(m_doc->isElementValid(id));

  m_undo->undoTransactions(1);
  EXPECT_EQ(elem(id), object);
  EXPECT_EQ(graphicsTag(id), 5);
  EXPECT_TRUE(sameHistory(m_doc->getElementHistory(id), history))
      << "the original id and both episodes come back, not the current episode";
  m_undo->redoTransactions(1);
  EXPECT_FALSE(m_doc->isElementValid(id));
  m_undo->undoTransactions(1);
  EXPECT_EQ(elem(id), object);
}

TEST_F(UndoRecordsTest, ARecordCopyIsIndependentAndItsTableLeadsIntoItsOwnGraphics) {
  ElementId id = add();
  begin();
  giveGraphics(id, 9);
  end();
  Owner<ElemRec> copy = UndoElement::copyElemRec(*m_doc->getElemRec(id));
  ASSERT_TRUE(copy && copy->getElement() && copy->getGRep());
  EXPECT_NE(copy->getElement(), elem(id));
  auto* copiedGroup = dynamic_cast<GGroup*>(copy->getGRep()->getGeometry());
  ASSERT_NE(copiedGroup, nullptr);
  EXPECT_EQ(copy->getElement()->getGeometryFromId(0), copiedGroup->getNode(0));
  EXPECT_NE(copiedGroup->getNode(0), graphicsNode(id));
  EXPECT_EQ(copiedGroup->getNode(0)->getTag(), 9);
}

// Within an episode, undoing a change puts the element's episode stamps back too. Once the
// episode has ended they stay: the undo is a change made in the current episode.
TEST_F(UndoRecordsTest, AfterTheEpisodeEndsUndoNoLongerPutsTheHistoryBack) {
  ElementId kept = add();
  ElementId restored = add();
  m_doc->endEpisode(false);
  EpisodeId created = m_doc->getElementHistory(kept).m_lastModificationDate;
  begin();
  change(kept, 2.0);
  change(restored, 2.0);
  end();
  EpisodeId changed = m_doc->getElementHistory(kept).m_lastModificationDate;
  ASSERT_NE(changed, created);

  m_undo->undoTransactions(1);
  EXPECT_EQ(m_doc->getElementHistory(restored).m_lastModificationDate, created);
  m_undo->redoTransactions(1);
  m_doc->endEpisode(false);
  m_undo->undoTransactions(1);
  EXPECT_EQ(elem(kept)->m_value, 1.0);
  EpisodeId now = m_doc->getElementHistory(kept).m_lastModificationDate;
  EXPECT_NE(now, created);
  EXPECT_NE(now, changed);
  EXPECT_EQ(now, m_doc->currentEpisodeId());
}

TEST_F(UndoRecordsTest, EveryRecordKindHasItsTag) {
  ElementId id = add();
  begin();
  m_undo->preTouchAppearance(id);
  change(id, 2.0);
  m_doc->setDisplayAccuracy(3);
  std::string tags = openTags();
  EXPECT_EQ(tags.rfind(tagOf("A", id) + tagOf("R", id) + "(D", 0), 0u) << tags;
  end();
  EXPECT_NE(m_undo->printList().find("*T"), std::string::npos) << "the current record is marked";
}

} // namespace

TEST_F(UndoRecordsTest, ARecordImageReadsBackWhatAStreamCopyGives) {
  // An element with a label, graphics and a geometry table entry into them: the image read
  // back is independent, its table leads into its own graphics, its document is the same,
  // and its image is the image of the stream copy.
  ElementId id = add(4.5);
  begin();
  m_doc->registerElementForUserChange(id);
  elem(id)->setLabel(AString(L"W-101 \u00e9"));
  giveGraphics(id, 7);
  end();
  const ElemRec& live = *m_doc->getElemRec(id);
  FieldImage image = FieldImage::capture(&live, ElemRec::classInfo());
  ASSERT_FALSE(image.isEmpty());
  ElemRec back(id);
  image.restore(&back);
  ASSERT_TRUE(back.getElement() && back.getGRep());
  auto* element = dynamic_cast<UndoElem*>(back.getElement());
  ASSERT_NE(element, nullptr);
  EXPECT_NE(element, elem(id));
  EXPECT_EQ(element->m_value, 4.5);
  EXPECT_EQ(element->m_label.wstr(), L"W-101 \u00e9");
  EXPECT_TRUE(element->getControlledDocAccess().compare(m_doc))
      << "what lies outside is still pointed at";
  auto* group = dynamic_cast<GGroup*>(back.getGRep()->getGeometry());
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(element->getGeometryFromId(0), group->getNode(0));
  EXPECT_NE(group->getNode(0), graphicsNode(id));
  EXPECT_EQ(group->getNode(0)->getTag(), 7);

  Owner<ElemRec> streamed = UndoElement::copyElemRec(live);
  ASSERT_TRUE(streamed);
  EXPECT_TRUE(FieldImage::capture(streamed.get(), ElemRec::classInfo()).sameAs(image));
  EXPECT_TRUE(FieldImage::capture(&back, ElemRec::classInfo()).sameAs(image));
  // A change shows in the image.
  element->m_value = 5.0;
  EXPECT_FALSE(FieldImage::capture(&back, ElemRec::classInfo()).sameAs(image));
}
