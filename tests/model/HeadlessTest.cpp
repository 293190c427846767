// Without the layers above it the document model answers as a program without them would:
// a failure's dialog cancels at once, there are no views, windows or selection to reach,
// and no journal plays.

#include "model/ADocument.h"
#include "model/ADocumentFailure.h"
#include "model/EditTestSupport.h"
#include "model/JournalGates.h"
#include "model/MessageIds.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "vospin/GFilter.h"

#include <gtest/gtest.h>

namespace {

constexpr int kName = 1;
constexpr unsigned kError = msg::kCircularDependencies;
constexpr unsigned kPlain = msg::kRoofAboveMaxHeight;

class HeadlessTest : public EditTest {
public:
  HeadlessTest() : m_a(addDep()->id()), m_steps(undoSteps()) {}

  DepElem* a() const { return dynamic_cast<DepElem*>(m_doc->getElement(m_a)); }
  void changeA() {
    a()->setFamilyId(ElementId());
    a()->m_width = 5.0;
  }

  ElementId m_a;
  int m_steps;
};

// Nobody answers: whatever was posted, the dialog cancels and the change is rolled back,
// and the fix never runs.
TEST_F(HeadlessTest, APostedFailureCancelsTheTransaction) {
  struct Case {
    const char* name;
    bool warning;
    bool plain;
    unsigned message;
    int result; ///< endOrAbortUndoTransaction's: an error aborts without asking anyone
  } cases[] = {
      {.name = "an error", .warning = false, .plain = false, .message = kError, .result = 0},
      {.name = "an alert", .warning = true, .plain = false, .message = kError, .result = 1},
      {.name = "a plain warning", .warning = true, .plain = true, .message = kPlain, .result = 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double before = a()->m_width;
    TallyCB::s_runs = 0;
    m_doc->beginUndoTransaction(kName, ElementId(), false);
    changeA();
    m_doc->postError(c.warning, c.plain, c.message, qel::Set<ElementId>{m_a}, 0, new TallyCB(),
                     nullptr, 0);
    EXPECT_EQ(m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kName), c.result);
    EXPECT_EQ(a()->m_width, before);
    EXPECT_EQ(undoSteps(), m_steps);
    EXPECT_EQ(TallyCB::s_runs, 0);
    EXPECT_FALSE(undo()->isInATransaction());
    EXPECT_FALSE(m_doc->isInFailureMode());
  }
  EXPECT_TRUE(CallbackTally::instance().eachDestroyedOnce());
}

TEST_F(HeadlessTest, TheReviewOfIgnoredWarningsHasNobodyToShowThemTo) {
  ADocumentFailure record(m_doc);
  record.postError(true, true, kPlain, AString(), Arr<GeomRef>(), 0, nullptr, nullptr, 0);
  EXPECT_EQ(record.displayDocWarning(), ErrFailure);
  EXPECT_FALSE(m_doc->isInFailureMode());
}

TEST_F(HeadlessTest, ThereAreNoViewsWindowsOrSelection) {
  EXPECT_TRUE(m_doc->getAllDBViews().isEmpty());
  EXPECT_TRUE(m_doc->getAllDBDrawings().isEmpty());
  EXPECT_EQ(m_doc->getDefDBView(m_a), ElementId());
  EXPECT_EQ(m_doc->getOrCreateDBView(GFilter()), ElementId());
  qel::Set<ElementId> open;
  m_doc->getOpenDBViews(open);
  EXPECT_TRUE(open.isEmpty());
  Arr<CanvasBase*> canvases;
  m_doc->getCanvases(canvases);
  EXPECT_TRUE(canvases.isEmpty());
  m_doc->onStylesChanged();
  m_doc->deleteDBView(m_a);
  EXPECT_EQ(a()->getSpecificDBView(), nullptr);
  // A view asked for by id is a broken invariant, as it is for an id that is not a view's.
  ScopedThrowingCrashHandler crashes;
  EXPECT_THROW(m_doc->gotoDBView(m_a, false, true), DbgCrashException);
  EXPECT_THROW(m_doc->getAllDBViewsForWrite(), DbgCrashException);
  m_doc->setDBViewIdForNextWindow(m_a);
  EXPECT_THROW(m_doc->getViewDataTypeForNextWindow(), DbgCrashException);
}

TEST_F(HeadlessTest, AFixThatDeletesRunsWithoutASelection) {
  DeleteElementsCB fix(Arr<ElementId>{m_a});
  m_doc->beginUndoTransaction(kName, ElementId(), false);
  ADocument* doc = m_doc;
  EXPECT_EQ(fix(doc), ErrSuccess);
  m_doc->endOrAbortUndoTransaction(EoaType::kEnd, kName);
  EXPECT_FALSE(m_doc->isElementValid(m_a));
}

TEST(HeadlessJournal, NoJournalPlaysAndEveryGateIsOpen) {
  EXPECT_EQ(JournalGates::get(), nullptr);
  EXPECT_FALSE(JournalGates::isPlaying());
  EXPECT_FALSE(JournalGates::filePlayingIsOlderThan(AString(L"9.999")));
  JournalMute mute(true);
}

} // namespace
