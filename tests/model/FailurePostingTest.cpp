// Posting failures to a document's failure record: the three levels, duplicates, callbacks
// that merge or are withdrawn, refusals while undo is off, and that every callback handed
// over is destroyed exactly once whatever becomes of it.

#include "model/ADocumentFailure.h"

#include "model/ADocWarnings.h"
#include "model/BasicWarning.h"
#include "model/EditTestSupport.h"
#include "model/MessageIds.h"
#include "undo/UndoMgrInterface.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Messages that post() uses when a posting names none; the level itself goes to postError as two
// flags.
constexpr unsigned kError = msg::kCircularDependencies;
constexpr unsigned kAlert = msg::kElementsLoseReferences;
constexpr unsigned kWarning = msg::kRoofAboveMaxHeight;
// Two kinds that differ, so a test can choose between fixes that merge, A with A, and fixes that
// do not, A with B.
constexpr FailureCallbackType kKindA = static_cast<FailureCallbackType>(50);
constexpr FailureCallbackType kKindB = static_cast<FailureCallbackType>(51);

// Becomes postError's first two arguments: Error is false, false; Alert is true, false; Plain is
// true, true.
enum Level { Error, Alert, Plain };

/// Which callbacks a posting carries.
enum Callbacks {
  None,
  FixA,      ///< a fix callback of kind A (merges with A)
  FixB,      ///< a fix callback of kind B
  Ignore,    ///< an ignore callback
  FixAIgnore ///< both
};

// The trailing defaults let a table row stop early: {Error, 3, FixA, 0, 700} is an error on
// element 3 with the usual message and a kind A fix captioned 700, and {Alert, 1, None} has no
// caption.
struct Posting {
  Level level;
  // Id of the element referred to. Two alerts alike down to this id are listed once, so the rows
  // change it to get a second entry.
  int ref;
  Callbacks callbacks;
  unsigned message = 0; // 0: the level's usual message
  int fixCaption = 0;
};

/// The record after a posting: its result, what is listed, what is stored.
struct State {
  // The Err as an integer; the rows expect 1 for errors and 0 for alerts and plain warnings.
  int result;
  bool error;
  int alerts;
  int warnings;
  int fixKind; ///< -1: no fix callback stored
  bool ignoreStored;
  int fixCaption;
};

// after[i] is the state expected right after postings[i], so both lists must have the same length.
struct Sequence {
  const char* name;
  std::vector<Posting> postings;
  std::vector<State> after;
};

// Holds one failure record on the fixture's document, with post() feeding it and state() reading
// it back. GoogleTest builds a new fixture for each test, so the record carries over between rows
// or sequences but not between tests.
class PostingTest : public EditTest {
protected:
  PostingTest() : m_failure(m_doc) {}

  // The callbacks are handed over with the call: they are destroyed even when the posting is
  // refused or they are withdrawn, so nothing here may delete or reuse them.
  Err post(const Posting& p) {
    FailureCB* fix = nullptr;
    WarningCB* ignore = nullptr;
    if (p.callbacks == FixA || p.callbacks == FixAIgnore) fix = new TallyCB(kKindA);
    if (p.callbacks == FixB) fix = new TallyCB(kKindB);
    if (p.callbacks == Ignore || p.callbacks == FixAIgnore)
      ignore = new TallyWarningCB(new BasicWarning(ElementId(p.ref), RoofAboveMaxHeight));
    unsigned message = p.message          ? p.message
                       : p.level == Error ? kError
                       : p.level == Alert ? kAlert
                                          : kWarning;
    Arr<GeomRef> refs{GeomRef(ElementId(p.ref), -1, false, GeomRef::NoPoint)};
    return m_failure.postError(p.level != Error, p.level == Plain, message, AString(), refs,
                               static_cast<unsigned>(p.fixCaption), fix, ignore, 0);
  }

  State state(Err result) const {
    int fixKind = m_failure.getFixCB() ? static_cast<int>(m_failure.getFixCB()->getId()) : -1;
    return State{static_cast<int>(result),
                 !m_failure.getCurrent().isEmpty(),
                 m_failure.getAlerts().size(),
                 m_failure.getWarnings().size(),
                 fixKind,
                 m_failure.getIgnoreCB() != nullptr,
                 m_failure.getFixCaptionId()};
  }

  ADocumentFailure m_failure;
};

// One text for the whole state makes a mismatch show all values side by side. The comparison uses
// this text, so a State member left out here would go unchecked.
std::string describe(const State& s) {
  return "result " + std::to_string(s.result) + ", error " + std::to_string(s.error) + ", alerts " +
         std::to_string(s.alerts) + ", warnings " + std::to_string(s.warnings) + ", fix kind " +
         std::to_string(s.fixKind) + ", ignore " + std::to_string(s.ignoreStored) +
         ", fix caption " + std::to_string(s.fixCaption);
}

TEST_F(PostingTest, SequencesOfPostingsLeaveTheRecordAsTheLevelsSay) {
  const int A = kKindA;
  const int B = kKindB;
  // States read as result, error, alerts, warnings, fix kind, ignore stored, fix caption. So {0,
  // false, 1, 1, A, false, 700} is success with one alert and one plain warning listed and a kind
  // A fix captioned 700 stored.
  const std::vector<Sequence> sequences = {
      {"an alert posted twice alike is listed once; with another reference twice",
       {{Alert, 1, None}, {Alert, 1, None}, {Alert, 2, None}},
       {{0, false, 1, 0, -1, false, 0},
        {0, false, 1, 0, -1, false, 0},
        {0, false, 2, 0, -1, false, 0}}},
      {"the first error drops the alerts and warnings posted before it",
       {{Alert, 1, None}, {Plain, 2, None}, {Error, 3, FixA, 0, 700}},
       {{0, false, 1, 0, -1, false, 0},
        {0, false, 1, 1, -1, false, 0},
        {1, true, 0, 0, A, false, 700}}},
      {"a second error that cannot merge keeps the first and withdraws its fix",
       {{Error, 1, FixA, 0, 700}, {Error, 2, FixB, 0, 701}},
       {{1, true, 0, 0, A, false, 700}, {1, true, 0, 0, -1, false, 0}}},
      {"a second error whose fix merges keeps the first and its fix",
       {{Error, 1, FixA, 0, 700}, {Error, 2, FixA, 0, 701}},
       {{1, true, 0, 0, A, false, 700}, {1, true, 0, 0, A, false, 700}}},
      {"an alert after an error is not recorded and withdraws the error's fix",
       {{Error, 1, FixA, 0, 700}, {Alert, 2, None}},
       {{1, true, 0, 0, A, false, 700}, {0, true, 0, 0, -1, false, 0}}},
      {"the first alert keeps its callbacks; a second alert withdraws them",
       {{Alert, 1, FixAIgnore, 0, 700}, {Alert, 2, FixB}},
       {{0, false, 1, 0, A, true, 700}, {0, false, 2, 0, -1, false, 0}}},
      {"a merging alert keeps the stored fix",
       {{Alert, 1, FixA, 0, 700}, {Alert, 2, FixA}},
       {{0, false, 1, 0, A, false, 700}, {0, false, 2, 0, A, false, 700}}},
      {"a plain warning after an alert keeps the alert's callbacks and drops its own",
       {{Alert, 1, FixA, 0, 700}, {Plain, 2, FixB}},
       {{0, false, 1, 0, A, false, 700}, {0, false, 1, 1, A, false, 700}}},
      {"ignore callbacks of plain warnings merge into one",
       {{Plain, 1, Ignore}, {Plain, 2, Ignore}},
       {{0, false, 0, 1, -1, true, 0}, {0, false, 0, 2, -1, true, 0}}},
      {"a second plain warning with a fix that does not merge withdraws the callbacks",
       {{Plain, 1, FixA, 0, 700}, {Plain, 2, FixB}},
       {{0, false, 0, 1, A, false, 700}, {0, false, 0, 2, -1, false, 0}}},
      {"a second plain warning without a fix keeps the stored fix",
       {{Plain, 1, FixA, 0, 700}, {Plain, 2, None}},
       {{0, false, 0, 1, A, false, 700}, {0, false, 0, 2, A, false, 700}}},
      {"the first alert after plain warnings takes the callbacks over",
       {{Plain, 1, FixA, 0, 700}, {Alert, 2, FixB, 0, 701}},
       {{0, false, 0, 1, A, false, 700}, {0, false, 1, 1, B, false, 701}}},
  };
  for (const Sequence& seq : sequences) {
    SCOPED_TRACE(seq.name);
    // Starts the count afresh, so the check at the end speaks for this sequence alone.
    CallbackTally::instance().reset();
    ASSERT_EQ(seq.postings.size(), seq.after.size());
    for (size_t i = 0; i < seq.postings.size(); ++i) {
      SCOPED_TRACE("after posting " + std::to_string(i + 1));
      State got = state(post(seq.postings[i]));
      const State& want = seq.after[i];
      EXPECT_EQ(describe(got), describe(want));
    }
    // Callbacks still stored are released here; the tally is read afterwards, since until then a
    // kept fix would count as not destroyed. The next sequence also relies on finding the record
    // empty.
    m_failure.clearDocFailureInfo();
    EXPECT_TRUE(m_failure.noError());
    EXPECT_TRUE(CallbackTally::instance().eachDestroyedOnce())
        << CallbackTally::instance().made() << " callbacks made";
  }
}

TEST_F(PostingTest, MergedDeleteCallbacksCollectTheElementsOfBothErrors) {
  // Ids 1, 2, 1 and then 3, 2 merge to 1, 2, 3: repeats within one callback and between the two
  // are dropped.
  m_failure.postError(
      false, false, kError, AString(), Arr<GeomRef>(), 0,
      new DeleteElementsCB(Arr<ElementId>{ElementId(1), ElementId(2), ElementId(1)}), nullptr, 0);
  EXPECT_EQ(m_failure.postError(false, false, kError, AString(), Arr<GeomRef>(), 0,
                                new DeleteElementsCB(Arr<ElementId>{ElementId(3), ElementId(2)}),
                                nullptr, 0),
            ErrFailure);
  auto* fix = dynamic_cast<const DeleteElementsCB*>(m_failure.getFixCB());
  ASSERT_NE(fix, nullptr);
  EXPECT_EQ(fix->getIds(), (Arr<ElementId>{ElementId(1), ElementId(2), ElementId(3)}));
}

TEST_F(PostingTest, WhileUndoIsOffOnlyPlainWarningsAreTaken) {
  undo()->disableUndo(false);
  EXPECT_EQ(post({Error, 1, FixAIgnore}), ErrFailure);
  EXPECT_EQ(post({Alert, 1, FixA}), ErrFailure);
  EXPECT_TRUE(m_failure.noError());
  // Two callbacks from FixAIgnore and one from FixA.
  EXPECT_EQ(CallbackTally::instance().made(), 3);
  EXPECT_TRUE(CallbackTally::instance().eachDestroyedOnce()) << "refused callbacks are freed";
  EXPECT_EQ(post({Plain, 1, None}), ErrSuccess);
  EXPECT_EQ(m_failure.getWarnings().size(), 1);
  undo()->enableUndo(false);
  // The two refused postings account for the lower bound; further reports are allowed.
  EXPECT_GE(m_warnings.reports().size(), 2u);
}

TEST_F(PostingTest, AMessageThatComesOutEmptyIsReplacedByTheGenericOne) {
  post({Alert, 1, None, 99999});
  ASSERT_EQ(m_failure.getAlerts().size(), 1);
  EXPECT_EQ(m_failure.getAlerts()[0].m_text, AString(L"A generic error has occured."));
  // Replacing the text does not change the id, which stays the one posted.
  EXPECT_EQ(m_failure.getAlerts()[0].m_messageId, 99999u);
  // With an argument the message is formatted with it.
  m_failure.postError(true, true, 10716, AString(L"12"), Arr<GeomRef>(), 0, nullptr, nullptr, 0);
  EXPECT_EQ(m_failure.getWarnings()[0].m_text, AString(L"-12"));
}

TEST_F(PostingTest, LevelsAndTheCursorFollowTheMostSevereFailure) {
  struct Row {
    std::vector<Level> posted;
    bool error, alertsMost, warningsOnly;
    // Expected to be -1 unless an alert or an error is present.
    int cursor;
  };
  // At most one of the three flags holds: in the last row the error drops the alert, so alertsMost
  // is false although an alert was posted first.
  const std::vector<Row> rows = {
      {{}, false, false, false, -1},
      {{Plain}, false, false, true, -1},
      {{Plain, Alert}, false, true, false, 267},
      {{Alert, Error}, true, false, false, 267},
  };
  for (const Row& row : rows) {
    // The record outlives a row, so failures of the row before would otherwise raise the level.
    m_failure.clearDocFailureInfo();
    for (Level l : row.posted) post({l, 1, None});
    EXPECT_EQ(m_failure.atErrorLevel(false, false), row.error);
    EXPECT_EQ(m_failure.atErrorLevel(true, false), row.alertsMost);
    EXPECT_EQ(m_failure.atErrorLevel(true, true), row.warningsOnly);
    EXPECT_EQ(m_failure.getCursor(), row.cursor);
  }
}

TEST_F(PostingTest, AssertingOnlyWarningsStopsAtAnAlert) {
  // Must be in place before the assertion fires, as it turns the crash into the DbgCrashException
  // expected below.
  ScopedThrowingCrashHandler crashes;
  post({Plain, 1, None});
  EXPECT_NO_THROW(m_failure.assertOnlyWarnings());
  post({Alert, 2, None});
  EXPECT_THROW(m_failure.assertOnlyWarnings(), DbgCrashException);
}

} // namespace
