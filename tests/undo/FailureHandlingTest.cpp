// What happens to posted failures when a transaction ends, and what the termination hook
// does to a document's work before the program stops.

#include "canvas/ModScope.h"
#include "model/ADocWarnings.h"
#include "model/ADocument.h"
#include "model/ADocumentFailure.h"
#include "model/DocHook.h"
#include "model/Element.h"
#include "model/FailureCallback.h"
#include "shell/MFCDoc.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "tarnel/DebugModeTable.h"
#include "undo/UndoMgr.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class FailureTestElem : public Element {
  DECLARE_SERIAL(FailureTestElem)
public:
  FailureTestElem() = default;
  explicit FailureTestElem(const ControlledDocAccess& access) : Element(access) {}
  void move(const double* const, Arr<Atom>*) override {}
  void setValue(double v) {
    preTouchElement();
    m_value = v;
  }
  double m_value = 1.0;
};
IMPLEMENT_SERIAL(FailureTestElem, Element)
ADDTable FailureTestElem::describe() {
  return ADDTable(1).field<&FailureTestElem::m_value>("m_value");
}

/// A warning about one element, the same as another about the same element.
class TestWarning : public PostedWarning {
  DECLARE_SERIAL(TestWarning)
public:
  TestWarning() = default;
  explicit TestWarning(ElementId id) : m_id(id) {}
  bool shouldDelete(const qel::Closure1<ElementId, bool>& isGone) const override {
    return isGone(m_id);
  }
  bool isSame(const PostedWarning* other) const override {
    auto* w = dynamic_cast<const TestWarning*>(other);
    return w && w->m_id == m_id;
  }
  PostedWarning* copy() const override { return new TestWarning(m_id); }
  Err postWarning(const ControlledDocAccess&) override { return ErrSuccess; }
  bool isStillValid(const ControlledDocAccess&) const override { return m_valid; }

  ElementId m_id;
  bool m_valid = true;
};
IMPLEMENT_SERIAL(TestWarning, PostedWarning)
ADDTable TestWarning::describe() {
  return ADDTable(1).field<&TestWarning::m_id>("m_id").field<&TestWarning::m_valid>("m_valid");
}

constexpr int kName = 33041;
// "There is a circular chain of dependencies among the highlighted elements."
constexpr unsigned kErrorMessage = 38690;
// "Elements cannot be copied because they will lose their references"
constexpr unsigned kAlertMessage = 10965;

class FailureTest : public ::testing::Test {
protected:
  FailureTest() : m_shell(std::make_unique<MFCDoc>()) {
    m_shell->OnNewDocument(UT_Metric);
    m_doc = m_shell->getADocument();
    m_undo = dynamic_cast<UndoMgr*>(m_doc->getUndoMgrForWrite());
    m_failure = std::make_unique<ADocumentFailure>(m_doc);
  }
  FailureTestElem* addElem() {
    m_doc->beginUndoTransaction(kName, ElementId(), false);
    auto* e = new FailureTestElem(ControlledDocAccess(m_doc));
    m_doc->addElement(e);
    m_doc->endOrAbortUndoTransaction(EoaType(1), kName);
    return e;
  }
  static Arr<GeomRef> refTo(ElementId id) {
    return Arr<GeomRef>{GeomRef(id, -1, false, GeomRef::Point(2))};
  }

  ScopedWarnCapture m_warnings;
  std::unique_ptr<MFCDoc> m_shell;
  ADocument* m_doc = nullptr;
  UndoMgr* m_undo = nullptr;
  std::unique_ptr<ADocumentFailure> m_failure;
};

TEST_F(FailureTest, PostingsSortIntoLevelsWithoutDuplicates) {
  EXPECT_EQ(m_failure->postError(true, false, kAlertMessage, AString(), refTo(ElementId(1)), 0,
                                 nullptr, nullptr, 0),
            ErrSuccess);
  m_failure->postError(true, false, kAlertMessage, AString(), refTo(ElementId(1)), 0, nullptr,
                       nullptr, 0);
  m_failure->postError(true, false, kAlertMessage, AString(), refTo(ElementId(2)), 0, nullptr,
                       nullptr, 0);
  EXPECT_EQ(m_failure->getAlerts().size(), 2) << "an equal alert is listed once";
  EXPECT_TRUE(m_failure->atErrorLevel(true, false));
  EXPECT_EQ(m_failure->getCursor(), 267);

  // The first error drops the alerts; a second error keeps the first.
  EXPECT_EQ(m_failure->postError(false, false, kErrorMessage, AString(), refTo(ElementId(3)), 0,
                                 nullptr, nullptr, 0),
            ErrFailure);
  m_failure->postError(false, false, kAlertMessage, AString(), refTo(ElementId(4)), 0, nullptr,
                       nullptr, 0);
  EXPECT_TRUE(m_failure->getAlerts().isEmpty());
  EXPECT_EQ(m_failure->getCurrent().m_messageId, kErrorMessage);
  m_failure->clearDocFailureInfo();
  EXPECT_TRUE(m_failure->noError());
  EXPECT_EQ(m_failure->getCursor(), -1);
}

TEST_F(FailureTest, TwoErrorsWithDeleteCallbacksMergeTheirElements) {
  m_failure->postError(false, false, kErrorMessage, AString(), refTo(ElementId(1)), 0,
                       new DeleteElementsCB(ElementId(1)), nullptr, 0);
  EXPECT_EQ(m_failure->postError(false, false, kErrorMessage, AString(), refTo(ElementId(2)), 0,
                                 new DeleteElementsCB(Arr<ElementId>{ElementId(1), ElementId(2)}),
                                 nullptr, 0),
            ErrFailure);
  auto* fix = dynamic_cast<const DeleteElementsCB*>(m_failure->getFixCB());
  ASSERT_NE(fix, nullptr);
  EXPECT_EQ(fix->getIds(), (Arr<ElementId>{ElementId(1), ElementId(2)}));
}

TEST_F(FailureTest, AnErrorPostedDuringATransactionRollsItBack) {
  FailureTestElem* e = addElem();
  ElementId id = e->id();
  int undoable = m_undo->getNumUndoItems();
  m_doc->beginUndoTransaction(kName, ElementId(), false);
  e->setValue(5.0);
  m_doc->postError(false, false, kErrorMessage, qel::Set<ElementId>{id}, 0, nullptr, nullptr, 0);
  EXPECT_EQ(m_doc->endOrAbortUndoTransaction(EoaType(1), kName), 0);
  auto* now = dynamic_cast<FailureTestElem*>(m_doc->getElement(id));
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->m_value, 1.0);
  EXPECT_EQ(m_undo->getNumUndoItems(), undoable);
  EXPECT_EQ(m_doc->getDocFailureCursor(), -1) << "the record is empty after the transaction";
}

// Alerts and warnings wait for the user's answer; no dialog answers yet, which counts as
// cancelling: the transaction is rolled back and the request reported as changed.
TEST_F(FailureTest, AnAlertThatNobodyAnswersAbortsTheTransaction) {
  FailureTestElem* e = addElem();
  ElementId id = e->id();
  m_doc->beginUndoTransaction(kName, ElementId(), false);
  e->setValue(5.0);
  m_doc->postError(true, false, kAlertMessage, qel::Set<ElementId>{id}, 0, nullptr, nullptr, 0);
  EXPECT_EQ(m_doc->endOrAbortUndoTransaction(EoaType(1), kName), 1);
  EXPECT_EQ(dynamic_cast<FailureTestElem*>(m_doc->getElement(id))->m_value, 1.0);
  EXPECT_FALSE(m_undo->isInATransaction());
}

TEST_F(FailureTest, PostingAnErrorWhileUndoIsOffIsRefused) {
  m_doc->getUndoMgrForWrite()->disableUndo(false);
  EXPECT_EQ(m_doc->postError(false, false, kErrorMessage, qel::Set<ElementId>{}, 0,
                             new DeleteElementsCB(ElementId(1)), nullptr, 0),
            ErrFailure);
  EXPECT_EQ(m_doc->postError(true, true, kAlertMessage, qel::Set<ElementId>{}, 0, nullptr,
                             nullptr, 0),
            ErrSuccess)
      << "plain warnings are still taken";
  m_doc->getUndoMgrForWrite()->enableUndo(false);
  m_doc->clearDocFailureInfo();
}

TEST_F(FailureTest, IgnoredWarningsAreKeptOnceAndFollowTheirElements) {
  ADocWarnings* warnings = getAppInfoAs<ADocWarnings>(m_doc, AIT_ADocWarnings);
  ASSERT_NE(warnings, nullptr);
  ElementId a = addElem()->id();
  ElementId b = addElem()->id();
  m_doc->beginUndoTransaction(kName, ElementId(), false);
  // The ignore callback stores its warnings in the document, each once.
  WarningCB ignore(new TestWarning(a), FCT_BasicWarning);
  WarningCB more(new TestWarning(b), FCT_BasicWarning);
  EXPECT_EQ(ignore.mergeCallback(&more), ErrSuccess);
  EXPECT_EQ(ignore.getWarnings().size(), 2);
  ADocument* doc = m_doc;
  ignore(doc);
  ignore(doc);
  EXPECT_EQ(warnings->getWarnings().size(), 2);
  TestWarning probe(a);
  EXPECT_TRUE(warnings->isWarningPosted(&probe));

  m_doc->deleteElementAndChildren(a);
  EXPECT_FALSE(warnings->isWarningPosted(&probe));
  EXPECT_EQ(warnings->getWarnings().size(), 1);
  dynamic_cast<TestWarning*>(warnings->getWarnings()[0])->m_valid = false;
  warnings->removeInvalidWarnings(ControlledDocAccess(m_doc));
  EXPECT_TRUE(warnings->getWarnings().isEmpty());
  m_doc->endOrAbortUndoTransaction(EoaType(2), kName);
  // The abort puts the record back as it was.
  EXPECT_TRUE(getAppInfoAs<ADocWarnings>(m_doc, AIT_ADocWarnings)->getWarnings().isEmpty());
  EXPECT_TRUE(m_doc->isElementValid(a));
}

class DocHookTest : public FailureTest {
protected:
  int terminate(bool flag = true) {
    DocHook hook(m_doc);
    bool out = true;
    m_lastOut = out;
    int result = hook.handleTerminateProgram(Hook::kSeverityFatal, flag, &out);
    m_lastOut = out;
    return result;
  }
  bool m_lastOut = true;
};

TEST_F(DocHookTest, ADocumentAtItsSaveLocationNeedsNoRecoveryCopy) {
  m_undo->setCurrSaveLoc();
  EXPECT_EQ(terminate(), -1);
  EXPECT_TRUE(m_lastOut);
}

TEST_F(DocHookTest, TheChangeUnderWayIsRolledBackAndARecoveryCopyOffered) {
  FailureTestElem* e = addElem();
  ElementId id = e->id();
  m_undo->setCurrSaveLoc();
  m_doc->beginUndoTransaction(kName, ElementId(), false);
  e->setValue(4.0);
  // The transaction had recorded something: only it is rolled back, and the document is
  // back at its saved state.
  EXPECT_EQ(terminate(), -1);
  EXPECT_EQ(dynamic_cast<FailureTestElem*>(m_doc->getElement(id))->m_value, 1.0);
  EXPECT_FALSE(m_undo->isInATransaction());

  // With nothing open, the last committed transaction is undone; unsaved work is offered a
  // recovery copy (the dialog has no answer, so nothing is saved).
  m_doc->beginUndoTransaction(kName, ElementId(), false);
  dynamic_cast<FailureTestElem*>(m_doc->getElement(id))->setValue(6.0);
  m_doc->endOrAbortUndoTransaction(EoaType(1), kName);
  m_doc->beginUndoTransaction(kName, ElementId(), false);
  dynamic_cast<FailureTestElem*>(m_doc->getElement(id))->setValue(7.0);
  m_doc->endOrAbortUndoTransaction(EoaType(1), kName);
  EXPECT_EQ(terminate(), -1);
  EXPECT_FALSE(m_lastOut);
  EXPECT_EQ(dynamic_cast<FailureTestElem*>(m_doc->getElement(id))->m_value, 6.0);
}

TEST_F(DocHookTest, TheHookStaysOutOfTheWayWhenToldOrInDebugMode19) {
  FailureTestElem* e = addElem();
  m_doc->beginUndoTransaction(kName, ElementId(), false);
  e->setValue(4.0);
  EXPECT_EQ(terminate(false), 0);
  {
    DebugModeTable::ScopedMode mode(19, true);
    EXPECT_EQ(terminate(), 0);
  }
  EXPECT_EQ(e->m_value, 4.0);
  EXPECT_TRUE(m_undo->isInATransaction());
  m_doc->endOrAbortUndoTransaction(EoaType(2), kName);
}

TEST(DocHookAlone, ADocumentWithoutShellCanOfferNoRecoveryCopy) {
  ScopedWarnCapture warnings;
  ADocument* doc = ADocument::createADocument(nullptr, UT_Metric);
  doc->getUndoMgrForWrite()->enableUndo(false);
  doc->beginUndoTransaction(kName, ElementId(), false);
  doc->setDisplayAccuracy(4);
  doc->endOrAbortUndoTransaction(EoaType(1), kName);
  doc->beginUndoTransaction(kName, ElementId(), false);
  doc->setDisplayAccuracy(5);
  doc->endOrAbortUndoTransaction(EoaType(1), kName);
  DocHook hook(doc);
  bool out = true;
  EXPECT_EQ(hook.handleTerminateProgram(Hook::kSeverityFatal, true, &out), -2);
  EXPECT_FALSE(out);
  EXPECT_EQ(doc->getDisplayAccuracy(), 4);
  ADocument::destroyADocument(doc);
}

} // namespace
