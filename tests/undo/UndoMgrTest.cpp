// The undo manager on a real document: its counters, the records each write barrier makes
// (at most one per object and transaction, holding the state from before the change), the
// transaction protocol, the save location, and putting the recorded state back.

#include "model/ADocument.h"
#include "model/ElemTable.h"
#include "model/Element.h"
#include "shell/MFCDoc.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "undo/UndoItem.h"
#include "undo/UndoMgr.h"
#include "undo/UndoMgrInterface.h"
#include "views/LightMgr.h"
#include "vospin/StyleSettings.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class UndoTestElem : public Element {
  DECLARE_SERIAL(UndoTestElem)
public:
  UndoTestElem() = default;
  explicit UndoTestElem(const ControlledDocAccess& access) : Element(access) {}
  void move(const double* const, Arr<Atom>*) override {}

  /// The way elements change: through the write barrier first.
  void setValue(double value) {
    preTouchElement();
    m_value = value;
  }

  double m_value = 1.0;
};

IMPLEMENT_SERIAL(UndoTestElem, Element)
ADDTable UndoTestElem::describe() {
  return ADDTable(1).field<&UndoTestElem::m_value>("m_value");
}

constexpr int kName = 33041;
constexpr int kAddName = 32921;

class UndoMgrTest : public ::testing::Test {
protected:
  UndoMgrTest() : m_shell(std::make_unique<MFCDoc>()) {
    m_shell->OnNewDocument(UT_Metric);
    m_doc = m_shell->getADocument();
    m_undo = dynamic_cast<UndoMgr*>(m_doc->getUndoMgrForWrite());
  }

  /// A new element: inside the open transaction, or in a transaction of its own.
  UndoTestElem* addElem() {
    bool own = !m_undo->isInATransaction();
    if (own) m_doc->beginUndoTransaction(kAddName, ElementId(), false);
    auto* e = new UndoTestElem(ControlledDocAccess(m_doc));
    m_doc->addElement(e);
    if (own) m_doc->endOrAbortUndoTransaction(EoaType(1), kAddName);
    return e;
  }
  UndoTestElem* elem(ElementId id) { return dynamic_cast<UndoTestElem*>(m_doc->getElement(id)); }
  void begin() { m_doc->beginUndoTransaction(kName, ElementId(), false); }
  void end() { m_doc->endOrAbortUndoTransaction(EoaType(1), kName); }
  void abort() { m_doc->endOrAbortUndoTransaction(EoaType(2), kName); }
  /// The element records of the open transaction, as "(R5)"-style tags.
  std::string openTags() const {
    std::string tags;
    for (const UndoItem* item : m_undo->getOpenRecords()) tags += item->undoPrintThis();
    return tags;
  }

  ~UndoMgrTest() override {
    for (const std::string& w : m_warnings.reports()) ADD_FAILURE() << "unexpected warning: " << w;
  }

  ScopedWarnCapture m_warnings;
  std::unique_ptr<MFCDoc> m_shell;
  ADocument* m_doc = nullptr;
  UndoMgr* m_undo = nullptr;
};

TEST(UndoMgrCounts, ANewManagerIsDisabledOnceAndTheSecondCountFollowsItsFlag) {
  std::unique_ptr<UndoMgrInterface> undo(createUndoMgr(nullptr));
  EXPECT_FALSE(undo->isUndoEnabled());
  EXPECT_TRUE(undo->isTransactionClean());
  EXPECT_EQ(undo->getDisableCount(), 1);

  undo->enableUndo(false);
  EXPECT_TRUE(undo->isUndoEnabled());
  undo->disableUndo(true);
  undo->disableUndo(true);
  undo->enableUndo(true);
  EXPECT_FALSE(undo->isUndoEnabled());
  EXPECT_TRUE(undo->isInModScopeUpdate());
  undo->enableUndo(true);
  EXPECT_TRUE(undo->isUndoEnabled());
  EXPECT_FALSE(undo->isInModScopeUpdate());

  ScopedThrowingCrashHandler crash;
  EXPECT_THROW(undo->enableUndo(false), DbgCrashException);
}

TEST(UndoMgrCounts, RegenerationOutsideATransactionWarnsUnlessAllowedOnce) {
  std::unique_ptr<UndoMgrInterface> undo(createUndoMgr(nullptr));
  ScopedWarnCapture warnings;
  undo->allowRegenOutsideUndo();
  undo->callingRegen();
  EXPECT_TRUE(warnings.reports().empty());
  undo->callingRegen();
  ASSERT_EQ(warnings.reports().size(), 1u);
  EXPECT_NE(warnings.reports()[0].find("Calling regen outside of undo transaction!"),
            std::string::npos);
}

TEST_F(UndoMgrTest, TheShellEnablesUndoOfANewDocumentOnce) {
  EXPECT_TRUE(m_undo->isUndoEnabled());
  EXPECT_EQ(m_undo->getDisableCount(), 0);
  EXPECT_EQ(m_undo->getNumUndoItems(), 0);
  EXPECT_TRUE(m_undo->isAtCurrSaveLoc());
}

TEST_F(UndoMgrTest, AnElementIsRecordedOncePerTransactionWithItsStateFromBefore) {
  UndoTestElem* e = addElem();
  ElementId id = e->id();
  int undoable = m_undo->getNumUndoItems();

  begin();
  e->setValue(2.0);
  e->setValue(3.0);
  m_undo->preTouchElement(id);
  EXPECT_EQ(openTags(), "(R" + std::to_string(id.asInt()) + ")");
  const auto* rec = m_undo->getOpenRecords()[0]->asUndoElement();
  ASSERT_TRUE(rec && rec->getSavedRec());
  // A deep copy, not the live element, holding the value before the transaction.
  auto* saved = dynamic_cast<const UndoTestElem*>(rec->getSavedRec()->getElement());
  ASSERT_NE(saved, nullptr);
  EXPECT_NE(saved, e);
  EXPECT_EQ(saved->m_value, 1.0);
  EXPECT_EQ(saved->id(), id);
  end();

  // The next transaction records it again.
  begin();
  e->setValue(4.0);
  EXPECT_EQ(m_undo->getOpenRecords().size(), 1);
  end();
  EXPECT_EQ(m_undo->getNumUndoItems(), undoable + 2);
}

TEST_F(UndoMgrTest, AnAppearanceRecordDoesNotKeepTheModificationRecordAway) {
  ElementId id = addElem()->id();
  std::string tag = std::to_string(id.asInt());
  begin();
  m_undo->preTouchAppearance(id);
  m_undo->preTouchElement(id);
  m_undo->preTouchElement(id);
  EXPECT_EQ(openTags(), "(A" + tag + ")(R" + tag + ")");
  end();
}

TEST_F(UndoMgrTest, ChangesWithinOneTransactionFoldIntoOneRecordOfTheElement) {
  ElementId kept = addElem()->id();
  begin();
  // Modified, then deleted: one deletion record that still holds the state from before.
  elem(kept)->setValue(7.0);
  m_doc->deleteElementAndChildren(kept);
  EXPECT_EQ(openTags(), "(D" + std::to_string(kept.asInt()) + ")");
  // Created, then deleted: nothing at all.
  ElementId passing = addElem()->id();
  m_doc->deleteElementAndChildren(passing);
  EXPECT_EQ(openTags(), "(D" + std::to_string(kept.asInt()) + ")");
  end();

  begin();
  ElementId again = addElem()->id();
  m_doc->deleteElementAndChildren(again);
  EXPECT_TRUE(m_undo->isTransactionClean());
  int undoable = m_undo->getNumUndoItems();
  end();
  EXPECT_EQ(m_undo->getNumUndoItems(), undoable) << "an empty transaction leaves no step";
}

TEST_F(UndoMgrTest, ARecordAndTheDocumentDataAreCopiedOncePerTransaction) {
  auto* lights = getAppInfoAs<LightMgr>(m_doc, AIT_LightMgr);
  ASSERT_NE(lights, nullptr);
  begin();
  lights->setAmbientLight(0.5);
  lights->setAmbientLight(0.7);
  m_doc->setDisplayAccuracy(3);
  m_doc->setDisplayAccuracy(4);
  m_doc->setOwnerFamilyId(ElementId(42));
  Arr<const UndoItem*> open = m_undo->getOpenRecords();
  ASSERT_EQ(open.size(), 2);
  auto* record = dynamic_cast<const UndoAppInfo*>(open[0]);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->getInfoType(), AIT_LightMgr);
  auto* savedLights = dynamic_cast<const LightMgr*>(record->getSavedAppInfo());
  ASSERT_NE(savedLights, nullptr);
  EXPECT_NE(savedLights, lights);
  EXPECT_DOUBLE_EQ(savedLights->getAmbientLight(), 0.2);
  auto* docData = dynamic_cast<const UndoDocItem*>(open[1]);
  ASSERT_NE(docData, nullptr);
  EXPECT_EQ(docData->getSavedUnits().getDisplayAccuracy(), 2);
  EXPECT_EQ(docData->getSavedOwnerFamilyId(), ElementId());
  ASSERT_NE(docData->getSavedStyleSettings(), nullptr);
  EXPECT_NE(docData->getSavedStyleSettings(), &m_doc->getStyleSettings());
  EXPECT_NE(docData->getSavedStyleSettings()->getCategoryTable(), nullptr);
  end();
}

TEST_F(UndoMgrTest, AbortPutsBackWhatTheTransactionChanged) {
  ElementId modified = addElem()->id();
  ElementId deleted = addElem()->id();
  auto* lights = getAppInfoAs<LightMgr>(m_doc, AIT_LightMgr);
  int undoable = m_undo->getNumUndoItems();

  begin();
  elem(modified)->setValue(9.0);
  m_doc->deleteElementAndChildren(deleted);
  ElementId created = addElem()->id();
  lights->setAmbientLight(0.9);
  m_doc->setDisplayAccuracy(5);
  abort();

  ASSERT_NE(elem(modified), nullptr);
  EXPECT_EQ(elem(modified)->m_value, 1.0);
  EXPECT_NE(elem(deleted), nullptr);
  EXPECT_FALSE(m_doc->isElementValid(created));
  auto* restored = getAppInfoAs<LightMgr>(m_doc, AIT_LightMgr);
  ASSERT_NE(restored, nullptr);
  EXPECT_DOUBLE_EQ(restored->getAmbientLight(), 0.2);
  EXPECT_EQ(m_doc->getDisplayAccuracy(), 2);
  EXPECT_EQ(m_undo->getNumUndoItems(), undoable);
  EXPECT_TRUE(m_undo->isTransactionClean());
  EXPECT_TRUE(m_undo->getOpenTransactions().isEmpty());
}

TEST_F(UndoMgrTest, UndoAndRedoSwapTheCommittedStates) {
  ElementId id = addElem()->id();
  int undoable = m_undo->getNumUndoItems();
  begin();
  elem(id)->setValue(5.0);
  ElementId created = addElem()->id();
  end();
  ASSERT_EQ(m_undo->getNumUndoItems(), undoable + 1);
  const Element* createdObject = m_doc->getElement(created);

  m_undo->undoTransactions(1);
  EXPECT_EQ(elem(id)->m_value, 1.0);
  EXPECT_FALSE(m_doc->isElementValid(created));
  EXPECT_EQ(m_undo->getNumUndoItems(), undoable);
  EXPECT_EQ(m_undo->getNumRedoItems(), 1);

  m_undo->redoTransactions(1);
  EXPECT_EQ(elem(id)->m_value, 5.0);
  // The redo puts back the very element object the undo took out.
  EXPECT_EQ(m_doc->getElement(created), createdObject);
  EXPECT_EQ(m_undo->getNumUndoItems(), undoable + 1);

  // A commit after an undo drops what could be redone.
  m_undo->undoTransactions(1);
  begin();
  elem(id)->setValue(6.0);
  end();
  EXPECT_EQ(m_undo->getNumRedoItems(), 0);
  EXPECT_EQ(m_undo->getNumUndoItems(), undoable + 1);
}

TEST_F(UndoMgrTest, TheSaveLocationFollowsUndoAndRedo) {
  ElementId id = addElem()->id();
  begin();
  elem(id)->setValue(2.0);
  end();
  EXPECT_FALSE(m_undo->isAtCurrSaveLoc());
  m_undo->setCurrSaveLoc();
  EXPECT_TRUE(m_undo->isAtCurrSaveLoc());
  EXPECT_FALSE(m_shell->IsModified());

  m_undo->undoTransactions(1);
  EXPECT_FALSE(m_undo->isAtCurrSaveLoc());
  EXPECT_TRUE(m_shell->IsModified());
  m_undo->redoTransactions(1);
  EXPECT_TRUE(m_undo->isAtCurrSaveLoc());
  EXPECT_FALSE(m_shell->IsModified());
}

TEST_F(UndoMgrTest, TransactionsRegisterTheUsersElementsUntilTheyEnd) {
  ElementId id = addElem()->id();
  m_doc->beginUndoTransaction(kName, id, false);
  EXPECT_TRUE(m_undo->isElementRegisteredForUserChange(id));
  EXPECT_TRUE(m_undo->isInATransaction());
  elem(id)->setValue(3.0);
  end();
  EXPECT_FALSE(m_undo->isElementRegisteredForUserChange(id));
  EXPECT_FALSE(m_undo->isInATransaction());
  EXPECT_EQ(m_undo->getUndoTransactionNameId(0), kName);
}

TEST_F(UndoMgrTest, CollectingListsTheElementsRecorded) {
  ElementId a = addElem()->id();
  ElementId b = addElem()->id();
  begin();
  Arr<ElementId> collected;
  m_undo->startCollectingElements(&collected);
  elem(a)->setValue(2.0);
  elem(a)->setValue(3.0);
  elem(b)->setValue(2.0);
  m_undo->finishCollectingElements();
  elem(b)->setValue(4.0);
  end();
  EXPECT_EQ(collected, (Arr<ElementId>{a, b}));
}

TEST_F(UndoMgrTest, AnAbortedInternalTransactionRestoresOnlyWhatChangedInsideIt) {
  ElementId outer = addElem()->id();
  ElementId inner = addElem()->id();
  begin();
  elem(outer)->setValue(2.0);
  m_undo->beginUndoInternalTransaction();
  elem(outer)->setValue(3.0);
  elem(inner)->setValue(3.0);
  m_undo->endOrAbortUndoInternalTransaction(EoaType(2));
  EXPECT_EQ(elem(outer)->m_value, 2.0);
  EXPECT_EQ(elem(inner)->m_value, 1.0);
  abort();
  EXPECT_EQ(elem(outer)->m_value, 1.0);
}

TEST_F(UndoMgrTest, AnEndedInternalTransactionKeepsTheEarlierRecordOfAnElement) {
  ElementId id = addElem()->id();
  begin();
  elem(id)->setValue(2.0);
  m_undo->beginUndoInternalTransaction();
  elem(id)->setValue(3.0);
  m_undo->endOrAbortUndoInternalTransaction(EoaType(1));
  EXPECT_EQ(openTags(), "(R" + std::to_string(id.asInt()) + ")");
  abort();
  EXPECT_EQ(elem(id)->m_value, 1.0);
}

// The document that last began a transaction is forgotten when it goes, so that the
// termination hooks never reach a destroyed document.
TEST(UndoMgrStatics, TheDocumentInTransactionIsClearedWhenThatDocumentGoes) {
  auto first = std::make_unique<MFCDoc>();
  auto second = std::make_unique<MFCDoc>();
  first->OnNewDocument(UT_Metric);
  second->OnNewDocument(UT_Metric);
  first->getADocument()->beginUndoTransaction(kName, ElementId(), false);
  EXPECT_EQ(UndoMgrInterface::s_pCurrentDocumentInTransaction, first->getADocument());

  second.reset();
  EXPECT_EQ(UndoMgrInterface::s_pCurrentDocumentInTransaction, first->getADocument());
  first->getADocument()->endOrAbortUndoTransaction(EoaType(2), kName);
  first.reset();
  EXPECT_EQ(UndoMgrInterface::s_pCurrentDocumentInTransaction, nullptr);
}

} // namespace
