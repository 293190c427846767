#include "model/DocumentHistory.h"

#include "model/ElementHistory.h"
#include "model/EpisodeCorrespondence.h"

#include "tarnel/AArchive.h"
#include "tarnel/Debug.h"
#include "tarnel/ElementId.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

static void PrintTo(EpisodeId e, std::ostream* os) { *os << "EpisodeId(" << e.asInteger() << ")"; }

namespace {

/// The element records of a document as far as its history sees them: the walk that
/// closing an episode asks, and the stamps that adding, changing and deleting leave.
class Records {
public:
  explicit Records(DocumentHistory& history) : m_history(history) {}

  void add(int id) {
    const EpisodeId now = m_history.currentEpisodeId();
    m_recs[id] = ElementHistory(ElementId(id), now, now);
  }
  void change(int id) { m_recs.at(id).m_lastModificationDate = m_history.currentEpisodeId(); }
  void erase(int id) {
    m_history.noteElementDeletion(m_recs.at(id));
    m_recs.erase(id);
  }
  /// What the document does when it is saved or merged.
  void endEpisode() {
    m_history.endEpisode([this](EpisodeId c) {
      ++m_walks;
      for (const auto& [id, h] : m_recs)
        if (h.m_creationDate == c || h.m_lastModificationDate == c) return true;
      return false;
    });
  }
  int walks() const { return m_walks; }

private:
  DocumentHistory& m_history;
  std::map<int, ElementHistory> m_recs;
  int m_walks = 0;
};

std::string storeHistory(const DocumentHistory& h) { return AArchive::store(h); }
Owner<DocumentHistory> loadHistory(const std::string& bytes) {
  return AArchive::loadAs<DocumentHistory>(bytes);
}

} // namespace

TEST(DocumentHistory, ANewHistoryHasNoEpisodeUntilTheCurrentOneIsAskedFor) {
  DocumentHistory h;
  EXPECT_EQ(h.getEpisodeCount(), 0);
  EXPECT_EQ(h.firstEpisodeId(), EpisodeId(-1));
  EXPECT_TRUE(h.firstEpisodeGuid().isEmpty());
  EXPECT_EQ(h.currentEpisodeIndex(false), -1);
  EXPECT_EQ(h.getEpisodeCount(), 0) << "looking without opening opens nothing";

  EXPECT_EQ(h.currentEpisodeId(), EpisodeId(0));
  EXPECT_EQ(h.getEpisodeCount(), 1);
  EXPECT_EQ(h.firstEpisodeId(), EpisodeId(0));
  EXPECT_EQ(h.firstEpisodeGuid(), h.getEpisode(0).getGuid());
  // Further requests, also through the const twin, stay in the open episode.
  EXPECT_EQ(h.currentEpisodeId(), EpisodeId(0));
  EXPECT_EQ(h.markCurrentEpisodeUsed(), EpisodeId(0));
  const DocumentHistory& readOnly = h;
  EXPECT_EQ(readOnly.currentEpisode().getGuid(), h.getEpisode(0).getGuid());
  EXPECT_EQ(h.getEpisodeCount(), 1);
}

TEST(DocumentHistory, ClosingKeepsAnEpisodeWithTracesAndTheNextRequestOpensANewOne) {
  DocumentHistory h;
  Records recs(h);
  recs.add(0);
  recs.endEpisode();
  ASSERT_EQ(h.getEpisodeCount(), 1);
  const AString firstGuid = h.currentEpisodeGuid();
  EXPECT_EQ(h.currentEpisodeIndex(false), 0) << "a closed episode is still the current one";

  // Saving again without a change adds nothing and names the same current episode.
  recs.endEpisode();
  EXPECT_EQ(recs.walks(), 1) << "closing a closed history does nothing";
  EXPECT_EQ(h.getEpisodeCount(), 1);
  EXPECT_EQ(h.currentEpisodeGuid(), firstGuid);

  // The first change after the save opens the second episode; the first stays first.
  recs.change(0);
  EXPECT_EQ(h.getEpisodeCount(), 2);
  EXPECT_EQ(h.currentEpisodeIndex(false), 1);
  EXPECT_NE(h.getEpisode(1).getGuid(), firstGuid);
  EXPECT_EQ(h.firstEpisodeGuid(), firstGuid);
  recs.endEpisode();
  EXPECT_EQ(h.getEpisodeCount(), 2);
  EXPECT_EQ(h.currentEpisodeGuid(), h.getEpisode(1).getGuid());
}

TEST(DocumentHistory, AnEpisodeThatLeftNoTraceIsRemovedWhenItCloses) {
  {
    SCOPED_TRACE("the first episode: the first-episode id goes with it");
    DocumentHistory h;
    Records recs(h);
    recs.add(0);
    recs.add(1);
    recs.erase(1);
    recs.erase(0);
    recs.endEpisode();
    EXPECT_EQ(h.getEpisodeCount(), 0);
    EXPECT_EQ(h.firstEpisodeId(), EpisodeId(-1));
    // The id is forgotten, not left to name whatever comes to stand at its index.
    h.setEpisodeCount(1);
    EXPECT_EQ(h.firstEpisodeId(), EpisodeId(-1));
    // The next episode opened becomes the first.
    EXPECT_EQ(h.currentEpisodeId(), EpisodeId(1));
    EXPECT_EQ(h.firstEpisodeId(), EpisodeId(1));
  }
  {
    SCOPED_TRACE("a later episode: the first stays");
    DocumentHistory h;
    Records recs(h);
    recs.add(0);
    recs.endEpisode();
    recs.add(1); // opens episode 1
    recs.erase(1);
    recs.endEpisode();
    EXPECT_EQ(h.getEpisodeCount(), 1);
    EXPECT_EQ(h.firstEpisodeId(), EpisodeId(0));
  }
}

TEST(DocumentHistory, DeletingAnOlderElementKeepsTheEpisodeWithoutAskingTheRecords) {
  DocumentHistory h;
  Records recs(h);
  recs.add(0);
  recs.add(1);
  recs.endEpisode();
  const int walksBefore = recs.walks();

  // No record names episode 1 afterwards, but the deletion is a change to keep.
  recs.erase(0);
  EXPECT_EQ(h.getEpisodeCount(), 2);
  recs.endEpisode();
  EXPECT_EQ(h.getEpisodeCount(), 2);
  EXPECT_EQ(recs.walks(), walksBefore) << "a used episode is kept without the walk";

  // An element the upgrade made counts as older than any episode.
  h.currentEpisodeId();
  EXPECT_EQ(h.noteElementDeletion(ElementHistory(ElementId(9), EpisodeId(-2), EpisodeId(-2))),
            EpisodeId(2));
  recs.endEpisode();
  EXPECT_EQ(h.getEpisodeCount(), 3);

  // Being used ends with the episode: the next one, left without a trace, goes again.
  h.currentEpisodeId();
  recs.endEpisode();
  EXPECT_EQ(h.getEpisodeCount(), 3);
}

TEST(DocumentHistory, NoteElementDeletionOpensTheEpisodeItReports) {
  DocumentHistory h;
  // Deleting an element of this very episode marks nothing: closing drops the episode.
  const EpisodeId opened =
      h.noteElementDeletion(ElementHistory(ElementId(0), EpisodeId(0), EpisodeId(0)));
  EXPECT_EQ(opened, EpisodeId(0));
  h.endEpisode([](EpisodeId) { return false; });
  EXPECT_EQ(h.getEpisodeCount(), 0);
}

TEST(DocumentHistory, CurrentGuidWithoutAnyEpisodeWarnsAndOpensAClosedOne) {
  DocumentHistory h;
  ScopedWarnCapture warnings;
  const AString guid = h.currentEpisodeGuid();
  ASSERT_EQ(warnings.reports().size(), 1u);
  EXPECT_NE(warnings.reports()[0].find("Why no episode?"), std::string::npos);
  ASSERT_EQ(h.getEpisodeCount(), 1);
  EXPECT_EQ(guid, h.getEpisode(0).getGuid());
  EXPECT_EQ(h.firstEpisodeGuid(), guid);

  // The episode is closed: asking again neither warns nor opens, a change opens another.
  EXPECT_EQ(h.currentEpisodeGuid(), guid);
  EXPECT_EQ(warnings.reports().size(), 1u);
  EXPECT_EQ(h.currentEpisodeId(), EpisodeId(1));
}

TEST(DocumentHistory, FirstEpisodeIdReadsInvalidWhenOutOfRangeOrCleared) {
  DocumentHistory h;
  h.resetFirstEpisode();
  EXPECT_EQ(h.firstEpisodeId(), EpisodeId(-1)) << "0 with no episodes";
  EXPECT_TRUE(h.firstEpisodeGuid().isEmpty());

  h.setEpisodeCount(3);
  EXPECT_EQ(h.firstEpisodeId(), EpisodeId(0));
  EXPECT_EQ(h.firstEpisodeGuid(), h.getEpisode(0).getGuid());

  h.getEpisodeForWrite(0).clear();
  EXPECT_EQ(h.firstEpisodeId(), EpisodeId(-1)) << "names an empty GUID";
  EXPECT_TRUE(h.firstEpisodeGuid().isEmpty());

  // An invalid first episode lets the next episode opened become the first.
  EXPECT_EQ(h.currentEpisodeId(), EpisodeId(3));
  EXPECT_EQ(h.firstEpisodeId(), EpisodeId(3));
  h.setEpisodeCount(2);
  EXPECT_EQ(h.firstEpisodeId(), EpisodeId(-1)) << "beyond the list";
}

TEST(DocumentHistory, CurrentEpisodeIsTheLastOneThatStillHasAGuid) {
  DocumentHistory h;
  h.currentEpisodeId(); // episode 0 open
  h.setEpisodeCount(3); // as a merge appends: 1 and 2
  h.getEpisodeForWrite(2).clear();
  h.getEpisodeForWrite(1).clear();
  EXPECT_EQ(h.currentEpisodeIndex(false), 0);
  EXPECT_EQ(h.currentEpisodeId(), EpisodeId(0));

  // Dropping the unused current episode must not take the cleared entries after it, whose
  // places the merge's undo record keeps.
  h.endEpisode([](EpisodeId) { return false; });
  EXPECT_EQ(h.getEpisodeCount(), 3);
  EXPECT_EQ(h.currentEpisodeId(), EpisodeId(3)) << "closed: a new episode at the end";
}

TEST(DocumentHistory, HasEpisodeMatchesExactlyTheGuidsOfValidEpisodes) {
  DocumentHistory h;
  h.setEpisodeCount(3);
  const AString cleared = h.getEpisode(1).getGuid();
  h.getEpisodeForWrite(1).clear();

  EXPECT_TRUE(h.hasEpisode(h.getEpisode(0).getGuid()));
  EXPECT_TRUE(h.hasEpisode(h.getEpisode(2).getGuid()));
  EXPECT_FALSE(h.hasEpisode(cleared));
  EXPECT_FALSE(h.hasEpisode(AString()));
  EXPECT_FALSE(h.hasEpisode(Episode().getGuid()));
  const AString g0 = h.getEpisode(0).getGuid();
  EXPECT_FALSE(h.hasEpisode(g0.left(g0.getLength() - 1))) << "GUIDs compare exactly";
  EXPECT_FALSE(h.hasEpisode(g0 + AString(L" ")));
}

TEST(DocumentHistory, SetEpisodeCountTruncatesOrExtendsWithNewGuids) {
  DocumentHistory h;
  h.setEpisodeCount(2);
  const AString g0 = h.getEpisode(0).getGuid();
  h.setEpisodeCount(4);
  ASSERT_EQ(h.getEpisodeCount(), 4);
  EXPECT_EQ(h.getEpisode(0).getGuid(), g0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(h.getEpisode(i).isValid());
    for (int j = 0; j < i; ++j) EXPECT_NE(h.getEpisode(i).getGuid(), h.getEpisode(j).getGuid());
  }
  h.setEpisodeCount(1);
  ASSERT_EQ(h.getEpisodeCount(), 1);
  EXPECT_EQ(h.getEpisode(0).getGuid(), g0);
  h.setEpisodeCount(0);
  EXPECT_EQ(h.getEpisodeCount(), 0);

  ScopedThrowingCrashHandler crash;
  EXPECT_THROW(h.setEpisodeCount(-1), DbgCrashException);
  EXPECT_THROW(h.getEpisode(0), DbgCrashException);
}

TEST(DocumentHistory, AProjectMadeFromATemplateStartsItsOwnFirstEpisode) {
  DocumentHistory h;
  Records recs(h);
  recs.add(0); // the template's content
  recs.endEpisode();
  const AString templateGuid = h.firstEpisodeGuid();

  h.clearFirstEpisode();
  EXPECT_EQ(h.firstEpisodeId(), EpisodeId(-1));
  EXPECT_EQ(h.markCurrentEpisodeUsed(), EpisodeId(1));
  EXPECT_EQ(h.firstEpisodeId(), EpisodeId(1));
  // Used: kept although nothing was changed yet.
  recs.endEpisode();
  ASSERT_EQ(h.getEpisodeCount(), 2);
  EXPECT_NE(h.firstEpisodeGuid(), templateGuid);
  EXPECT_TRUE(h.hasEpisode(templateGuid));

  h.resetFirstEpisode();
  EXPECT_EQ(h.firstEpisodeId(), EpisodeId(0));
  EXPECT_EQ(h.firstEpisodeGuid(), templateGuid);
}

TEST(DocumentHistory, AppendEpisodesFromBringsEachSideTheOthersOwnEpisodes) {
  // Two copies of one project with two shared episodes; the active copy has one of its
  // own, the other copy two.
  DocumentHistory active;
  active.setEpisodeCount(2);
  DocumentHistory other(active);
  active.setEpisodeCount(3);
  other.setEpisodeCount(4);
  const AString activeOwn = active.getEpisode(2).getGuid();
  const AString otherOwn2 = other.getEpisode(2).getGuid();
  const AString otherOwn3 = other.getEpisode(3).getGuid();

  EpisodeCorrespondence corr(active, other);
  active.appendEpisodesFrom(true, other, corr);
  ASSERT_EQ(active.getEpisodeCount(), 5);
  EXPECT_EQ(active.getEpisode(3).getGuid(), otherOwn2);
  EXPECT_EQ(active.getEpisode(4).getGuid(), otherOwn3);
  EXPECT_EQ(corr.m_activeToOther.lookup(EpisodeId(3), EpisodeId()), EpisodeId(2));
  EXPECT_EQ(corr.m_activeToOther.lookup(EpisodeId(4), EpisodeId()), EpisodeId(3));
  EXPECT_EQ(corr.m_otherToActive.lookup(EpisodeId(2), EpisodeId()), EpisodeId(3));
  EXPECT_EQ(corr.m_otherToActive.lookup(EpisodeId(3), EpisodeId()), EpisodeId(4));

  // The other way round, the set is of the active copy's own episodes and the pair is
  // still written (active, other).
  other.appendEpisodesFrom(false, active, corr);
  ASSERT_EQ(other.getEpisodeCount(), 5);
  EXPECT_EQ(other.getEpisode(4).getGuid(), activeOwn);
  EXPECT_EQ(corr.m_activeToOther.lookup(EpisodeId(2), EpisodeId()), EpisodeId(4));
  EXPECT_EQ(corr.m_otherToActive.lookup(EpisodeId(4), EpisodeId()), EpisodeId(2));

  // Both now know every episode; a fresh correspondence finds nothing left to bring.
  EpisodeCorrespondence after(active, other);
  EXPECT_TRUE(after.m_onlyActive.isEmpty());
  EXPECT_TRUE(after.m_onlyOther.isEmpty());
  EXPECT_EQ(after.m_activeToOther.size(), 6); // -2 and five episodes

  // Both were closed: their next episodes open after everything appended.
  EXPECT_EQ(active.currentEpisodeId(), EpisodeId(5));
}

TEST(DocumentHistory, AppendEpisodesFromSkipsIndicesTheOtherHistoryDoesNotHave) {
  DocumentHistory active, other;
  other.setEpisodeCount(2);
  EpisodeCorrespondence corr;
  corr.m_onlyOther = {EpisodeId(-2), EpisodeId(1), EpisodeId(2), EpisodeId(7)};
  active.appendEpisodesFrom(true, other, corr);
  ASSERT_EQ(active.getEpisodeCount(), 1);
  EXPECT_EQ(active.getEpisode(0).getGuid(), other.getEpisode(1).getGuid());
  EXPECT_EQ(corr.m_activeToOther.size(), 2); // -2 and (0, 1)
  EXPECT_EQ(corr.m_activeToOther.lookup(EpisodeId(0), EpisodeId()), EpisodeId(1));

  // Nothing to take: nothing changes.
  EpisodeCorrespondence none;
  active.appendEpisodesFrom(false, other, none);
  EXPECT_EQ(active.getEpisodeCount(), 1);
  EXPECT_EQ(none.m_activeToOther.size(), 1);
}

TEST(DocumentHistory, AHistoryReadBackIsClosedSoTheNextChangeOpensANewEpisode) {
  DocumentHistory h;
  Records recs(h);
  recs.add(0);
  recs.endEpisode();
  recs.add(1);
  h.markCurrentEpisodeUsed();
  ASSERT_EQ(h.getEpisodeCount(), 2);
  // Stored while episode 1 is open and used.
  Owner<DocumentHistory> read = loadHistory(storeHistory(h));
  ASSERT_TRUE(read);
  ASSERT_EQ(read->getEpisodeCount(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(read->getEpisode(i).getGuid(), h.getEpisode(i).getGuid());
  EXPECT_EQ(read->firstEpisodeId(), EpisodeId(0));
  EXPECT_EQ(read->currentEpisodeIndex(false), 1);

  // Closed: a request opens a third episode with a GUID unlike every stored one.
  EXPECT_EQ(read->currentEpisodeId(), EpisodeId(2));
  EXPECT_FALSE(h.hasEpisode(read->getEpisode(2).getGuid()));
  // Not used: left without a trace, it goes again.
  read->endEpisode([](EpisodeId) { return false; });
  EXPECT_EQ(read->getEpisodeCount(), 2);
}

TEST(DocumentHistory, StoredFirstEpisodeIdThatDoesNotFitReadsInvalid) {
  DocumentHistory h;
  h.setEpisodeCount(2);
  h.currentEpisodeId(); // first = 2
  h.setEpisodeCount(2); // the first episode is gone again, its id stays stored
  Owner<DocumentHistory> read = loadHistory(storeHistory(h));
  EXPECT_EQ(read->firstEpisodeId(), EpisodeId(-1));
  EXPECT_TRUE(read->firstEpisodeGuid().isEmpty());
}

TEST(DocumentHistory, TruncatedStoredHistoriesAreRefused) {
  DocumentHistory h;
  h.setEpisodeCount(2);
  h.resetFirstEpisode();
  const std::string bytes = storeHistory(h);
  for (size_t n = 0; n < bytes.size(); ++n)
    EXPECT_THROW(loadHistory(bytes.substr(0, n)), Archive::Exception) << n << " bytes";
}
