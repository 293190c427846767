// Identities across copies of a document: the keys that upgrade steps give the elements
// they create, the scopes' protocol, and the pairing of the elements that two separately
// upgraded copies made.

#include "model/UpgradeElementHistorySet.h"

#include "model/ElemTable.h"
#include "model/TestElements.h"
#include "tarnel/AArchive.h"

#include <gtest/gtest.h>

namespace {

TEST(CrossDocumentElementId, IdentitiesOrderByEpisodeFirst) {
  // The element ids run the other way, 5 against 3, so comparing them first would reverse both
  // answers.
  EXPECT_TRUE(CrossDocumentElementId(ElementId(5), EpisodeId(1)) <
              CrossDocumentElementId(ElementId(3), EpisodeId(2)));
  EXPECT_FALSE(CrossDocumentElementId(ElementId(3), EpisodeId(2)) <
               CrossDocumentElementId(ElementId(5), EpisodeId(1)));
  UpgradeElementHistory a, b;
  // With equal versions the number of keys decides, 1 against 2. The keys themselves are never
  // filled in.
  a.m_docVersion = b.m_docVersion = 110;
  a.m_keys.setSize(1);
  b.m_keys.setSize(2);
  EXPECT_TRUE(a < b) << "fewer keys first";
  EXPECT_FALSE(a == b);
}

TEST(TranslateCrossDocumentId, EachKindOfIdentityTranslatesThroughItsMap) {
  EpisodeMap episodes;
  episodes.insert(EpisodeId(3), EpisodeId(7));
  UpgradeIdMap upgraded;
  upgraded.insert(ElementId(40), ElementId(44));
  struct Row {
    CrossDocumentElementId in;
    bool ok;
    CrossDocumentElementId out;
  };
  // An empty identity translates to itself. Under episode -2 the element id goes through the
  // upgrade map, 40 to 44, and the episode stays. Under another episode the element id stays and
  // the episode is mapped, 3 to 7. An id or episode absent from its map, such as 41 or 4, makes
  // the translation fail.
  const Row rows[] = {
      {CrossDocumentElementId(), true, CrossDocumentElementId()},
      {CrossDocumentElementId(ElementId(40), EpisodeId(-2)), true,
       CrossDocumentElementId(ElementId(44), EpisodeId(-2))},
      {CrossDocumentElementId(ElementId(41), EpisodeId(-2)), false, CrossDocumentElementId()},
      {CrossDocumentElementId(ElementId(9), EpisodeId(3)), true,
       CrossDocumentElementId(ElementId(9), EpisodeId(7))},
      {CrossDocumentElementId(ElementId(9), EpisodeId(4)), false, CrossDocumentElementId()},
  };
  for (const Row& r : rows) {
    CrossDocumentElementId out;
    EXPECT_EQ(translateCrossDocumentId(episodes, upgraded, r.in, &out), r.ok)
        << r.in.m_elemId.asInt();
    // After a failure the output is not compared, so callers should not read it.
    if (r.ok) {
      EXPECT_EQ(out, r.out);
    }
  }
}

// One upgrade of a copy: optionally one element of an earlier step first (so that the ids of
// the copies differ), then two numbered elements, then one keyed by the first of them.
struct Made {
  // Holds the two survivors of three created elements, in creation order.
  Arr<ElementId> numbered;
  ElementId keyed;
};

// Shows the order the scopes need: a tracker for the whole upgrade, one step open at a time, and
// an assigner inside the step that hands out keys before the step closes. The elements are created
// between the assigner's construction and its assign call.
Made upgrade(ADocument* doc, bool extraFirst, ScopedWarnCapture& warnings) {
  Made made;
  UpgradeElementHistoryTracker tracker(doc);
  if (extraFirst) {
    UpgradeElementHistoryStepScope step(&tracker, 100);
    UpgradeElementHistoryAssigner keys(doc);
    doc->addElement(new TestElem(ControlledDocAccess(doc)));
    keys.assignIncreasingIntegerSequence();
  }
  {
    // Both copies run this step under the same version, 110, so their elements can be matched by
    // version and number although their ids differ.
    UpgradeElementHistoryStepScope step(&tracker, 110);
    UpgradeElementHistoryAssigner keys(doc);
    for (int i = 0; i < 3; ++i) {
      auto* e = new TestElem(ControlledDocAccess(doc));
      doc->addElement(e);
      made.numbered.append(e->id());
    }
    // Created and deleted again within the step: not counted.
    doc->deleteElementsWithoutCheckingChildren(Arr<ElementId>{made.numbered[1]}, 0);
    // Keeps the list in line with the document: the ids at 0 and 2 remain and become entries 0 and
    // 1.
    made.numbered.removeAt(1);
    keys.assignIncreasingIntegerSequence();
  }
  {
    UpgradeElementHistoryStepScope step(&tracker, 112);
    UpgradeElementHistoryAssigner keys(doc);
    auto* e = new TestElem(ControlledDocAccess(doc));
    doc->addElement(e);
    made.keyed = e->id();
    // One key for the one element created in this step. The key is an id that differs between the
    // copies, so it can be matched only after the numbered elements are.
    keys.assignElementIdSequence(Arr<ElementId>{made.numbered[0]});
  }
  // Ends the upgrade explicitly, so that the document can be checked before the tracker goes out
  // of scope.
  tracker.finish();
  EXPECT_FALSE(doc->getElemTable().isInUpgrade());
  (void)warnings;
  return made;
}

TEST_F(DocumentTest, TwoSeparatelyUpgradedCopiesPairTheirUpgradeMadeElements) {
  // Both copies come from one stored text, so whatever differs between them later was made by
  // their own upgrades.
  std::string stored = AArchive::store(*m_doc);
  Owner<ADocument> a = AArchive::loadAs<ADocument>(stored);
  Owner<ADocument> b = AArchive::loadAs<ADocument>(stored);
  a->getUndoMgrForWrite()->disableUndo(false);
  b->getUndoMgrForWrite()->disableUndo(false);
  Made inA = upgrade(a.get(), false, m_warnings);
  // The extra element takes an id first, which shifts the ids of everything B makes after it.
  // Without that shift, matching by plain id would pass as well.
  Made inB = upgrade(b.get(), true, m_warnings);
  ASSERT_NE(inA.numbered[0], inB.numbered[0]) << "the copies gave different ids";
  EXPECT_EQ(a->getElementHistory(inA.numbered[0]).m_creationDate, EpisodeId(EpisodeId::kUpgrade));

  const UpgradeElementHistorySet& setA = a->getElemTable().getUpgradeHistories();
  const UpgradeElementHistorySet& setB = b->getElemTable().getUpgradeHistories();
  const UpgradeElementHistoryRec* keyedB =
      setB.find(CrossDocumentElementId(inB.keyed, EpisodeId(-2)));
  ASSERT_NE(keyedB, nullptr);
  // The key names an element that an upgrade step made itself, so its record hangs one level below
  // that element's record.
  EXPECT_EQ(keyedB->depth(setB), 1);
  EXPECT_EQ(keyedB->m_history.m_docVersion, 112);

  EpisodeMap episodes;
  UpgradeIdMap pairs;
  // The map leads from the other set's ids to this set's, here from B to A. The episode map can
  // stay empty because the keys involved name only elements made by the upgrade.
  setA.pairUpgradeElements(setB, episodes, pairs);
  EXPECT_EQ(pairs.lookup(inB.numbered[0], ElementId()), inA.numbered[0]);
  EXPECT_EQ(pairs.lookup(inB.numbered[1], ElementId()), inA.numbered[1]);
  EXPECT_EQ(pairs.lookup(inB.keyed, ElementId()), inA.keyed)
      << "paired through the pair of its key";
  // Two numbered elements and one keyed element make three. B's extra element belongs to version
  // 100, a step A never ran.
  EXPECT_EQ(pairs.size(), 3) << "the extra element of B has no counterpart";

  // The histories are stored with the table.
  Owner<ADocument> again = AArchive::loadAs<ADocument>(AArchive::store(*a));
  UpgradeIdMap pairsAgain;
  again->getElemTable().getUpgradeHistories().pairUpgradeElements(setB, episodes, pairsAgain);
  EXPECT_EQ(pairsAgain.size(), 3);
}

TEST_F(DocumentTest, KeysNamingUserElementsPairThroughTheEpisodesAndPlaceholdersNeverPair) {
  // Two user elements both copies share; the upgrade makes one element keyed by each.
  TestElem* first = addElem();
  TestElem* second = addElem();
  const EpisodeId episode = m_doc->getElementHistory(first->id()).m_creationDate;
  std::string stored = AArchive::store(*m_doc);
  Owner<ADocument> copies[2] = {AArchive::loadAs<ADocument>(stored),
                                AArchive::loadAs<ADocument>(stored)};
  ElementId made[2][2];
  for (int c = 0; c < 2; ++c) {
    ADocument* doc = copies[c].get();
    doc->getUndoMgrForWrite()->disableUndo(false);
    UpgradeElementHistoryTracker tracker(doc);
    // Only the second copy makes an extra element, so the ids of the keyed elements differ between
    // the copies.
    if (c == 1) {
      UpgradeElementHistoryStepScope step(&tracker, 90);
      UpgradeElementHistoryAssigner keys(doc);
      doc->addElement(new TestElem(ControlledDocAccess(doc)));
      keys.assignIncreasingIntegerSequence();
    }
    // The scopes close in reverse order at the end of each pass: assigner, step, tracker. There is
    // no finish() here, so the tracker's destructor ends the upgrade.
    UpgradeElementHistoryStepScope step(&tracker, 105);
    UpgradeElementHistoryAssigner keys(doc);
    for (int i = 0; i < 2; ++i) {
      auto* e = new TestElem(ControlledDocAccess(doc));
      doc->addElement(e);
      made[c][i] = e->id();
    }
    // Keys go to the created elements in creation order: the first gets the id of first, the
    // second that of second.
    keys.assignElementIdSequence(Arr<ElementId>{first->id(), second->id()});
  }
  const UpgradeElementHistorySet& mine = copies[0]->getElemTable().getUpgradeHistories();
  const UpgradeElementHistorySet& theirs = copies[1]->getElemTable().getUpgradeHistories();
  // Both user elements have a placeholder record with the same empty history.
  ASSERT_NE(mine.find(CrossDocumentElementId(first->id(), episode)), nullptr);
  ASSERT_NE(mine.find(CrossDocumentElementId(second->id(), episode)), nullptr);
  EpisodeMap episodes;
  // The user elements existed before the copies were made, so their episode is the same in both
  // and maps to itself.
  episodes.insert(episode, episode);
  UpgradeIdMap pairs;
  mine.pairUpgradeElements(theirs, episodes, pairs);
  EXPECT_EQ(pairs.lookup(made[1][0], ElementId()), made[0][0]);
  EXPECT_EQ(pairs.lookup(made[1][1], ElementId()), made[0][1]);
  // The two keyed elements pair. The extra element has no counterpart, and the two placeholders
  // must not add entries, since their equal empty histories cannot tell one user element from the
  // other.
  EXPECT_EQ(pairs.size(), 2);
  // Without the episodes in common nothing translates, so nothing pairs.
  UpgradeIdMap none;
  mine.pairUpgradeElements(theirs, EpisodeMap(), none);
  EXPECT_EQ(none.size(), 0);
}

TEST_F(DocumentTest, TheUpgradeScopesGuardTheirProtocol) {
  // Turns a crash report into an exception, so each broken rule can be checked and the test goes
  // on.
  ScopedThrowingCrashHandler crashes;
  m_doc->getUndoMgrForWrite()->disableUndo(false);
  {
    UpgradeElementHistoryTracker tracker(m_doc);
    // A document takes one tracker at a time, and the first is still alive.
    EXPECT_THROW(UpgradeElementHistoryTracker again(m_doc), DbgCrashException);
    {
      UpgradeElementHistoryStepScope step(&tracker, 110);
      EXPECT_THROW(UpgradeElementHistoryStepScope inner(&tracker, 111), DbgCrashException);
    }
    // The step for 110 has closed by now, but a version cannot be opened a second time under the
    // same tracker.
    EXPECT_THROW(UpgradeElementHistoryStepScope reused(&tracker, 110), DbgCrashException);
    // An element added outside a keyed step, and one never given keys.
    m_doc->addElement(new TestElem(ControlledDocAccess(m_doc)));
    {
      UpgradeElementHistoryStepScope step(&tracker, 120);
      UpgradeElementHistoryAssigner keys(m_doc);
      m_doc->addElement(new TestElem(ControlledDocAccess(m_doc)));
      m_doc->addElement(new TestElem(ControlledDocAccess(m_doc)));
      // Two elements were created and one key is offered. The counts must agree, so the call is
      // refused.
      EXPECT_THROW(keys.assignElementIdSequence(Arr<ElementId>{ElementId(1)}), DbgCrashException);
    }
  }
  // Looks through the whole list of warnings, so the test does not depend on their order or on
  // other reports among them.
  bool needsHistory = false, require = false;
  for (const std::string& r : m_warnings.reports()) {
    needsHistory =
        needsHistory || r.find("Added element needs upgrade history") != std::string::npos;
    require = require ||
              r.find("1 elements created in upgrade require history keys") != std::string::npos;
  }
  EXPECT_TRUE(needsHistory);
  EXPECT_TRUE(require);
  EXPECT_FALSE(m_doc->getElemTable().isInUpgrade())
      << "the tracker ends the upgrade on its way out";
  // Gives the fixture's document its undo back, which was switched off at the top of the test.
  m_doc->getUndoMgrForWrite()->enableUndo(false);
}

} // namespace
