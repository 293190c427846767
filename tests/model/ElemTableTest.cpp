// The element table: ids and the counter, records with and without elements, adding over
// transient elements, deleting, the iterators and their predicates, walks that change the
// table, and the stored form of the records.

#include "model/ElemTable.h"

#include "model/DocumentHistory.h"
#include "model/TestElements.h"
#include "model/UpgradeElementHistorySet.h"
#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "vospin/DisplayInfo.h"
#include "vospin/GRep.h"

#include "undo/UndoMgrInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ElemTableTest = DocumentTest;

// Expects an iterator that is already initialised and leaves it at its end; a second walk needs a
// fresh one.
std::vector<int> walk(ElemRecIterAll& it) {
  std::vector<int> ids;
  for (; !it.isDone(); it.increment()) ids.push_back(it.elementId().asInt());
  return ids;
}

// Goes through initIter with a predicate that accepts everything, unlike ElemRecIter, which leaves
// out elements of other families.
std::vector<int> allIds(const ADocument& doc) {
  ElemRecIterTestTrue all;
  ElemRecIterAll it(all);
  doc.getElemTable().initIter(&it);
  return walk(it);
}

// The counter holds the last id handed out. Reserving three in a new table gives 0 to 2 and
// returns the first of them; reserving none returns the next free id, 3, and leaves the counter at
// 2. The element added without an id then takes that 3.
TEST_F(ElemTableTest, ReservedIdsAreNeverHandedOutAgain) {
  ElemTable table;
  EXPECT_EQ(table.reserveSequentialIds(3), ElementId(0));
  EXPECT_EQ(table.identifierSource().last(), 2);
  EXPECT_EQ(table.reserveSequentialIds(0), ElementId(3));
  EXPECT_EQ(table.identifierSource().last(), 2);
  table.addElement(new TestElem(ControlledDocAccess(m_doc)), nullptr, ElementId());
  EXPECT_TRUE(table.isElementValid(ElementId(3)));
}

TEST_F(ElemTableTest, ExplicitIdsDoNotLetTheCounterHandOutATakenId) {
  ElemTable table;
  OwnerArr<Element> three;
  for (int i = 0; i < 3; ++i) three.append(new TestElem(ControlledDocAccess(m_doc)));
  // The raw pointer is taken now because addElements empties the owning array.
  Element* first = three[0];
  // The given id is the first of a run: the three elements get 10, 11 and 12.
  table.addElements(&three, nullptr, ElementId(10));
  EXPECT_TRUE(three.isEmpty());
  EXPECT_EQ(first->id(), ElementId(10));
  EXPECT_TRUE(table.isElementValid(ElementId(12)));
  // The counter moved past the explicit ids: the next new id is free.
  auto* next = new TestElem(ControlledDocAccess(m_doc));
  table.addElement(next, nullptr, ElementId());
  EXPECT_EQ(next->id(), ElementId(13));
}

TEST_F(ElemTableTest, NewElementsGetConsecutiveIdsAndTheirOwnHistory) {
  // Reserving zero ids reads the next id without using it up, so the test need not know how many
  // elements a new project already holds.
  ElementId first = m_doc->reserveSequentialIds(0);
  TestElem* a = addElem();
  TestElem* b = addElem();
  EXPECT_EQ(a->id(), first);
  EXPECT_EQ(b->id().asInt(), first.asInt() + 1);
  EXPECT_TRUE(a->getControlledDocAccess().compare(m_doc));
  // A new element is its own origin, and both its dates are the current episode.
  const ElementHistory& h = m_doc->getElementHistory(b->id());
  EXPECT_EQ(h.m_originalId, b->id());
  EXPECT_EQ(h.m_creationDate, m_doc->currentEpisodeId());
  EXPECT_EQ(h.m_lastModificationDate, m_doc->currentEpisodeId());
}

// Asking for write access creates the record on demand. Such a record can be found by id, but it
// counts as neither a valid element nor a stop for an iterator until an element is set in it.
TEST_F(ElemTableTest, WriteAccessMakesAnEmptyRecordThatNothingSees) {
  ElemTable table;
  ElemRec& rec = table.getElemRecForWrite(ElementId(7));
  EXPECT_EQ(rec.id(), ElementId(7));
  EXPECT_NE(table.getElemRec(ElementId(7)), nullptr);
  EXPECT_FALSE(table.isElementValid(ElementId(7)));
  ElemRecIterTestTrue all;
  ElemRecIterAll it(all);
  table.initIter(&it);
  EXPECT_TRUE(it.isDone());
}

TEST_F(ElemTableTest, OnlyATransientElementGivesWayToOneAddedAtItsId) {
  TestElem* old = addElem();
  ElementId id = old->id();
  // A copy, not a reference, since it is compared after the record has received another element.
  ElementHistory before = m_doc->getElementHistory(id);
  {
    // Turns the crash report into an exception for this block, so that the refused addition can be
    // observed and the old element checked afterwards.
    ScopedThrowingCrashHandler crashes;
    auto* intruder = new TestElem(ControlledDocAccess(m_doc));
    EXPECT_THROW(m_doc->internalAddElement(intruder, id), DbgCrashException);
    EXPECT_EQ(m_doc->getElement(id), old);
  }
  // From here the old element may be displaced, so its pointer is used no more; the replacement is
  // compared instead.
  old->setTransient(m_doc, true);
  auto* replacement = new TestElem(ControlledDocAccess(m_doc));
  m_doc->internalAddElement(replacement, id);
  EXPECT_EQ(m_doc->getElement(id), replacement);
  // The replacement continues the history of the id: creation date and origin come from the
  // element it displaced.
  EXPECT_EQ(m_doc->getElementHistory(id).m_creationDate, before.m_creationDate);
  EXPECT_EQ(m_doc->getElementHistory(id).m_originalId, before.m_originalId);
}

// An element without a family is visited, one with family 9999 is skipped, and the skipped one is
// still in the table, as the unfiltered walk shows.
TEST_F(ElemTableTest, DefaultIteratorSkipsElementsOfOtherFamilies) {
  TestElem* mine = addElem();
  TestElem* foreign = addElem();
  foreign->setFamilyId(ElementId(9999));
  ElemRecIter it(*m_doc);
  std::vector<int> seen = walk(it);
  EXPECT_NE(std::find(seen.begin(), seen.end(), mine->id().asInt()), seen.end());
  EXPECT_EQ(std::find(seen.begin(), seen.end(), foreign->id().asInt()), seen.end());
  std::vector<int> all = allIds(*m_doc);
  EXPECT_NE(std::find(all.begin(), all.end(), foreign->id().asInt()), all.end());
  // The document's own family is not another family.
  m_doc->setOwnerFamilyId(ElementId(9999));
  ElemRecIter again(*m_doc);
  seen = walk(again);
  EXPECT_NE(std::find(seen.begin(), seen.end(), foreign->id().asInt()), seen.end());
}

// A plain test element is an instance, so it must turn up in the walk without symbols and be
// absent from the walk over symbols. Membership is tested instead of whole lists because the
// project has elements of its own.
TEST_F(ElemTableTest, TypeIteratorsTellTypesFromInstances) {
  TestElem* plain = addElem();
  ElemRecIterNoSymbols instances(*m_doc);
  std::vector<int> seen = walk(instances);
  EXPECT_NE(std::find(seen.begin(), seen.end(), plain->id().asInt()), seen.end());
  ElemRecIterSymbols types(*m_doc);
  seen = walk(types);
  EXPECT_EQ(std::find(seen.begin(), seen.end(), plain->id().asInt()), seen.end());
}

TEST_F(ElemTableTest, IteratorsVisitAscendingIdsWhateverTheOrderOfAdding) {
  ElemTable table;
  // The ids go in out of order and with gaps, so neither insertion order nor consecutive numbering
  // can produce the expected sequence.
  for (int id : {30, 5, 17, 2, 99})
    table.addElement(new TestElem(ControlledDocAccess(m_doc)), nullptr, ElementId(id));
  ElemRecIterTestTrue all;
  ElemRecIterAll it(all);
  table.initIter(&it);
  EXPECT_EQ(walk(it), (std::vector<int>{2, 5, 17, 30, 99}));
  // Explicit ids raise the counter to the highest one; the lower ids added after 30 do not pull it
  // back.
  EXPECT_EQ(table.identifierSource().last(), 99);
}

// The last argument of deleteElement decides who gets the graphics. With a list, the GRep is
// passed on in a DisplayInfo together with the element's id; with null there is no receiver and
// the table disposes of it. Both records are gone afterwards.
TEST_F(ElemTableTest, DeletingHandsTheGraphicsToTheViewsOrDeletesThem) {
  ElemTable table;
  table.addElement(new TestElem(ControlledDocAccess(m_doc)), nullptr, ElementId(1));
  table.addElement(new TestElem(ControlledDocAccess(m_doc)), nullptr, ElementId(2));
  auto* grep1 = new GRep();
  table.addGRep(ElementId(1), grep1);
  table.addGRep(ElementId(2), new GRep());
  DocumentHistory history;
  Arr<DisplayInfo> infos;
  table.deleteElement(ElementId(1), &history, ControlledDocAccess(m_doc), &infos);
  ASSERT_EQ(infos.size(), 1);
  // The same pointer, not a copy: the graphics object itself changes hands.
  EXPECT_EQ(infos[0].getGRep(), grep1);
  EXPECT_EQ(infos[0].getElementId(), ElementId(1));
  table.deleteElement(ElementId(2), &history, ControlledDocAccess(m_doc), nullptr);
  EXPECT_EQ(table.getElemRec(ElementId(1)), nullptr);
  EXPECT_EQ(table.getElemRec(ElementId(2)), nullptr);
  EXPECT_EQ(table.getRecordCount(), 0);
}

TEST_F(ElemTableTest, DeletingAnIdWithoutARecordChangesNothing) {
  ElemTable table;
  table.addElement(new TestElem(ControlledDocAccess(m_doc)), nullptr, ElementId(1));
  DocumentHistory history;
  // Taken before the call, since deleting normally notes the element's history in this object and
  // could open an episode.
  int episodes = history.getEpisodeCount();
  ScopedWarnCapture warnings;
  // Id 42 has no record. The call must come back with one warning, must not create a record while
  // looking for it, and must leave element 1 alone.
  table.deleteElement(ElementId(42), &history, ControlledDocAccess(m_doc), nullptr);
  EXPECT_EQ(table.getElemRec(ElementId(42)), nullptr);
  EXPECT_EQ(table.getRecordCount(), 1);
  // No made-up history was noted: no episode was opened or marked used for it.
  EXPECT_EQ(history.getEpisodeCount(), episodes);
  ASSERT_EQ(warnings.reports().size(), 1u);
  EXPECT_NE(warnings.reports()[0].find("no record"), std::string::npos);
}

TEST_F(ElemTableTest, ReplacingMovesTheRecordsContentAndKeepsItsPlace) {
  ElemTable table;
  auto* original = new TestElem(ControlledDocAccess(m_doc));
  table.addElement(original, nullptr, ElementId(4));
  // Built without document access, so the id and document checked below can only come from
  // replaceElement.
  auto* substitute = new TestElem();
  // The incoming record carries id 77 on purpose: the place in the table decides, and the
  // substitute ends up with id 4.
  ElemRec incoming(ElementId(77));
  incoming.setElement(substitute);
  Owner<ElemRec> old;
  table.replaceElement(ElementId(4), &incoming, &old, m_doc, false);
  EXPECT_EQ(table.getElement(ElementId(4)), substitute);
  EXPECT_EQ(substitute->id(), ElementId(4));
  EXPECT_TRUE(substitute->getControlledDocAccess().compare(m_doc));
  // Ownership moved: the table now holds the substitute and the incoming record is empty, so the
  // two cannot both delete it. The original went to the receiver in the same way.
  EXPECT_EQ(incoming.getElement(), nullptr);
  ASSERT_TRUE(old);
  EXPECT_EQ(old->getElement(), original);
  EXPECT_EQ(old->id(), ElementId(4));
}

TEST_F(ElemTableTest, ReplacingHandsTheRecordBothHistoriesAcross) {
  ElemTable table;
  table.addElement(new TestElem(ControlledDocAccess(m_doc)), nullptr, ElementId(4));
  // Dates 1 and 2 are set by hand to tell this history from the incoming one, which has origin 30
  // and dates 5 and 6.
  table.getElemRecForWrite(ElementId(4)).history() =
      ElementHistory(ElementId(4), EpisodeId(1), EpisodeId(2));
  ElemRec incoming(ElementId(4));
  incoming.setElement(new TestElem());
  incoming.history() = ElementHistory(ElementId(30), EpisodeId(5), EpisodeId(6)); // merged in
  Owner<ElemRec> old;
  table.replaceElement(ElementId(4), &incoming, &old, m_doc, false);
  // The history travels with the content even though the record keeps its id: record 4 now reports
  // origin 30.
  const ElementHistory& now = table.getElemRec(ElementId(4))->history();
  EXPECT_EQ(now.m_originalId, ElementId(30)) << "the record takes over the new record's history";
  EXPECT_EQ(now.m_creationDate, EpisodeId(5));
  EXPECT_EQ(now.m_lastModificationDate, EpisodeId(6));
  ASSERT_TRUE(old);
  EXPECT_EQ(old->history().m_originalId, ElementId(4)) << "and hands its own to the receiver";
  EXPECT_EQ(old->history().m_lastModificationDate, EpisodeId(2));
  // Putting the old record back restores its history too.
  Owner<ElemRec> second;
  // This is the way back that an undo needs: the record received from the first replacement is the
  // incoming one of the second, and origin 4 with creation date 1 returns.
  table.replaceElement(ElementId(4), old.get(), &second, m_doc, false);
  EXPECT_EQ(table.getElemRec(ElementId(4))->history().m_originalId, ElementId(4));
  EXPECT_EQ(table.getElemRec(ElementId(4))->history().m_creationDate, EpisodeId(1));
}

TEST_F(ElemTableTest, UndoingAChangeInALaterEpisodeGivesTheEarlierHistoryBack) {
  TestElem* elem = addElem();
  const ElementId id = elem->id();
  const ElementHistory before = m_doc->getElementHistory(id);
  // Closes the episode in which the element was made. Without this, the change would fall in the
  // same episode and the modification date could not differ.
  m_doc->endEpisode(true);
  beginTransaction();
  // A plain field write leaves no trace by itself; it is the write access on the next line that
  // makes the transaction record the element and update its date.
  static_cast<TestElem*>(m_doc->getElement(id))->m_width = 3.0;
  m_doc->getElement(id)->getGeomStepsForWrite(); // records the element
  endTransaction();
  // Copied, because the undo below alters the history held in the table.
  const ElementHistory changed = m_doc->getElementHistory(id);
  EXPECT_NE(changed.m_lastModificationDate, before.m_lastModificationDate);
  m_doc->getUndoMgrForWrite()->undoTransactionsDriver(1);
  EXPECT_EQ(m_doc->getElementHistory(id).m_lastModificationDate, before.m_lastModificationDate);
  EXPECT_EQ(m_doc->getElementHistory(id).m_originalId, before.m_originalId);
}

// A record owns its graphics, so copying is ruled out at compile time. A move hands over the owned
// objects and empties the source, while id and history stay readable in both.
TEST(ElemRec, MovingHandsOverOwnershipAndLeavesTheSourceEmpty) {
  static_assert(!std::is_copy_constructible_v<ElemRec> && !std::is_copy_assignable_v<ElemRec>);
  ElemRec a(ElementId(3));
  auto* grep = new GRep();
  a.setGRep(grep);
  ElemRec b(std::move(a));
  EXPECT_EQ(b.getGRep(), grep);
  EXPECT_EQ(a.getGRep(), nullptr);
  EXPECT_EQ(a.id(), ElementId(3));
  EXPECT_EQ(a.history().m_originalId, ElementId(3));
  // Setting the object a record already holds keeps it.
  b.setGRep(grep);
  EXPECT_EQ(b.getGRep(), grep);
}

// Deletes and adds records while an iterator stands on the table. Ids 0 to 2999 exist at the
// start; at 0 the walk deletes 0 and 1, so its next stop is 2, and so on in steps of two.
TEST_F(ElemTableTest, WalksSurviveElementsComingAndGoing) {
  ElemTable table;
  const int n = 3000;
  for (int i = 0; i < n; ++i)
    table.addElement(new TestElem(ControlledDocAccess(m_doc)), nullptr, ElementId());
  DocumentHistory history;
  ElemRecIterTestTrue all;
  ElemRecIterAll it(all);
  table.initIter(&it);
  std::vector<int> seen;
  for (; !it.isDone(); it.increment()) {
    // Read before the deletion, which removes the record the iterator stands on.
    int id = it.elementId().asInt();
    seen.push_back(id);
    // Delete the current record and the next one, enough to squeeze the empty slots away
    // under the walk; add one element beyond the end now and then.
    table.deleteElement(ElementId(id), &history, ControlledDocAccess(m_doc), nullptr);
    if (table.getElemRec(ElementId(id + 1)))
      table.deleteElement(ElementId(id + 1), &history, ControlledDocAccess(m_doc), nullptr);
    // True at 0, 500, 1000, 1500, 2000 and 2500, which adds ids 3000 to 3005. The bound on id
    // matters at 3000, itself a multiple of 500, where the additions would otherwise go on.
    if (id % 500 == 0 && id < n)
      table.addElement(new TestElem(ControlledDocAccess(m_doc)), nullptr, ElementId());
  }
  // Every other id, then the six added beyond the end, which the walk meets too.
  std::vector<int> expected;
  for (int i = 0; i < n; i += 2) expected.push_back(i);
  // The added ones are thinned out the same way: 3000 deletes 3001, 3002 deletes 3003 and 3004
  // deletes 3005.
  for (int i : {n, n + 2, n + 4}) expected.push_back(i);
  EXPECT_EQ(seen, expected);
  // Visited or deleted as a neighbour, each record is gone by the end, including those added
  // during the walk.
  EXPECT_EQ(table.getRecordCount(), 0);
}

TEST_F(ElemTableTest, RecordsAreStoredInIdOrderAndReadBack) {
  // Added in descending order, 500 before 300, so that storing has to sort them.
  TestElem* a = addElem(ElementId(500));
  TestElem* b = addElem(ElementId(300));
  a->m_label = AString(L"a");
  b->m_width = 2.5;
  m_doc->addGRep(a->id(), new GRep());
  Owner<ADocument> read = storeAndRead(*m_doc);
  // Compares the whole id list, which also covers the elements the project had from the start.
  EXPECT_EQ(allIds(*read), allIds(*m_doc));
  auto* a2 = dynamic_cast<TestElem*>(read->getElement(ElementId(500)));
  auto* b2 = dynamic_cast<TestElem*>(read->getElement(ElementId(300)));
  ASSERT_TRUE(a2 && b2);
  EXPECT_EQ(a2->m_label, AString(L"a"));
  EXPECT_EQ(b2->m_width, 2.5);
  EXPECT_NE(read->getGRep(ElementId(500)), nullptr);
  // The counter is stored too; a document that lost it could hand out ids already in use.
  EXPECT_EQ(read->getElemTable().identifierSource().last(),
            m_doc->getElemTable().identifierSource().last());
  EXPECT_EQ(read->getElementHistory(ElementId(300)).m_creationDate,
            m_doc->getElementHistory(ElementId(300)).m_creationDate);
}

// Replaces every occurrence of a four-byte value in a stream.
std::string replaceInt(std::string bytes, int32_t from, int32_t to) {
  // The bytes are compared in the machine's own order and at any offset, so the value searched for
  // must be one that does not turn up in the stream by accident. The search resumes after the four
  // new bytes, which keeps it from matching its own replacement.
  char f[4], t[4];
  std::memcpy(f, &from, 4);
  std::memcpy(t, &to, 4);
  for (size_t pos = bytes.find(std::string(f, 4)); pos != std::string::npos;
       pos = bytes.find(std::string(f, 4), pos + 4))
    bytes.replace(pos, 4, t, 4);
  return bytes;
}

TEST_F(ElemTableTest, AStreamWithTwoRecordsOfOneIdIsRefused) {
  // Two neighbouring, unusual ids: renaming 123402 to 123401 in the bytes gives two records with
  // one id, a state that addElement would not produce.
  addElem(ElementId(123401));
  addElem(ElementId(123402));
  std::string bytes = AArchive::store(*m_doc);
  std::string twice = replaceInt(bytes, 123402, 123401);
  // Confirms that the id was found and replaced; otherwise the load below would be given an
  // ordinary stream.
  ASSERT_NE(twice, bytes);
  EXPECT_THROW(AArchive::loadAs<ADocument>(twice), Archive::Exception);
}

// Records of version 1 had no history: stored under a name as long as the real one, then
// renamed in the stream.
struct OldElemRec {
  // Describes only the id, so the stored value has no history field for the loader to read.
  DECLARE_VALUE_CLASS(OldElemRec)
public:
  ElementId m_id;
};
// Seven characters, like ElemRec, so the renaming changes no length or offset in the stream.
IMPLEMENT_VALUE_CLASS_NAMED(OldElemRec, "OldERec")
ADDTable OldElemRec::describe() { return ADDTable(1).field<&OldElemRec::m_id>("m_id"); }

TEST(ElemRec, RecordsOfVersionOneTakeTheirOwnIdAsOrigin) {
  OldElemRec old;
  old.m_id = ElementId(61);
  std::string bytes = AArchive::storeValue(&old, OldElemRec::classInfo());
  size_t at = bytes.find("OldERec");
  ASSERT_NE(at, std::string::npos);
  // Each replacement removes the match at that position, so searching again from the same place
  // moves forward and the loop ends.
  for (; at != std::string::npos; at = bytes.find("OldERec", at)) bytes.replace(at, 7, "ElemRec");
  ElemRec rec;
  AArchive::loadValue(bytes, &rec, ElemRec::classInfo());
  EXPECT_EQ(rec.id(), ElementId(61));
  // The missing history is filled in on loading: the record's id, 61, becomes its origin and both
  // dates are episode 0.
  EXPECT_EQ(rec.history().m_originalId, ElementId(61));
  EXPECT_EQ(rec.history().m_creationDate, EpisodeId(0));
  EXPECT_EQ(rec.history().m_lastModificationDate, EpisodeId(0));
}

TEST(UpgradeElementHistorySet, IdentitiesOrderByEpisodeFirstAndTheSetRoundTrips) {
  // Episode 1 comes before episode 2 although id 5 is greater than id 3; ids matter only within
  // one episode.
  EXPECT_TRUE(CrossDocumentElementId(ElementId(5), EpisodeId(1)) <
              CrossDocumentElementId(ElementId(3), EpisodeId(2)));
  UpgradeElementHistorySet set;
  UpgradeElementHistoryRec rec(
      CrossDocumentElementId(ElementId(8), EpisodeId(EpisodeId::kUpgrade)));
  rec.m_history.m_docVersion = 101;
  UpgradeElementHistoryKey key;
  key.m_intKey = 2;
  key.m_elemIdKey = CrossDocumentElementId(ElementId(4), EpisodeId(0));
  rec.m_history.m_keys.append(key);
  set.m_set.insert(rec);
  set.m_set.insert(UpgradeElementHistoryRec(CrossDocumentElementId(ElementId(9), EpisodeId(0))));
  Owner<UpgradeElementHistorySet> back =
      AArchive::loadAs<UpgradeElementHistorySet>(AArchive::store(set));
  ASSERT_EQ(back->m_set.size(), 2);
  // The lookup goes by the identity in the record, so the contents of the history need the
  // separate comparison below.
  const UpgradeElementHistoryRec* found = back->m_set.find(rec);
  ASSERT_NE(found, nullptr);
  EXPECT_TRUE(found->m_history == rec.m_history);
  // Neither is less than the other, so ordering and equality agree on the reloaded history.
  EXPECT_FALSE(found->m_history < rec.m_history || rec.m_history < found->m_history);
}

TEST_F(ElemTableTest, HistoriesAreSetAndRestoredForUndoAndMerging) {
  TestElem* e = addElem();
  ElementId id = e->id();
  // Takes over the origin, 900, and the creation date, 3, but not the modification date: setting
  // the origin is itself a change to this document, so episode 7 is not adopted.
  setElementHistoryOrigin(m_doc, id, ElementHistory(ElementId(900), EpisodeId(3), EpisodeId(7)));
  const ElementHistory& h = m_doc->getElementHistory(id);
  EXPECT_EQ(h.m_originalId, ElementId(900));
  EXPECT_EQ(h.m_creationDate, EpisodeId(3));
  EXPECT_NE(h.m_lastModificationDate, EpisodeId(7));
  // Restoring, by contrast, does take the given modification date, 8, provided the origin matches
  // the one in place.
  restoreElementHistory(m_doc, id, ElementHistory(ElementId(900), EpisodeId(3), EpisodeId(8)));
  EXPECT_EQ(m_doc->getElementHistory(id).m_lastModificationDate, EpisodeId(8));
  ScopedThrowingCrashHandler crashes;
  // Origin 901 differs from the 900 now held, so this history belongs to another element and
  // restoring it is reported as a crash.
  EXPECT_THROW(
      restoreElementHistory(m_doc, id, ElementHistory(ElementId(901), EpisodeId(3), EpisodeId(8))),
      DbgCrashException);
}

} // namespace
