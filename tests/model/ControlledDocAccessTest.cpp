// The access tokens: what an unbound token answers and refuses, what a bound one does to
// its document, the read-only token, posting failures, and binding on reading.

#include "model/ControlledDocAccess.h"

#include "model/ADocWarnings.h"
#include "model/ADocumentFailure.h"
#include "model/TestElements.h"
#include "regen/GeomRef.h"
#include "tarnel/ADDTable.h"
#include "undo/UndoMgrInterface.h"
#include "vospin/GRep.h"

#include <gtest/gtest.h>

namespace {

using TokenTest = DocumentTest;

/// A fix callback that counts its deletions.
class CountedCB : public FailureCB {
public:
  // The counter belongs to the test and must outlive the callback, which writes to it on
  // destruction.
  explicit CountedCB(int* deleted) : FailureCB(FailureCallbackType(0)), m_deleted(deleted) {}
  ~CountedCB() override { ++*m_deleted; }
  Err operator()(ADocument* const&) override { return ErrSuccess; }

private:
  int* m_deleted;
};

TEST(ControlledDocAccess, AnUnboundTokenAnswersWithoutADocument) {
  ControlledDocAccess token;
  // An unbound token matches the null document, so compare can be used to ask whether a token is
  // bound.
  EXPECT_TRUE(token.compare(nullptr));
  EXPECT_EQ(token.getAppInfo(AIT_DBViewInfo), nullptr);
  EXPECT_FALSE(token.isInMerge());
  EXPECT_FALSE(token.isElementRegisteredForUserChange(ElementId(1)));
  EXPECT_EQ(token.getDocWarnings(), nullptr);
  // Announcing or registering a change through an unbound token does nothing, so elements that are
  // not yet in a document can run the same code as those that are.
  token.preTouchElement(ElementId(1));
  token.registerElementForUserChange(ElementId(1));
  token.registerElementsForUserChange(Arr<ElementId>{ElementId(1)});
  token.registerElementsForUserChange(qel::Set<ElementId>{ElementId(1)});
  // The test keeps ownership, because an unbound token has nowhere to put the representation and
  // does not take it. If it did, the object would be freed twice.
  Owner<GRep> grep(new GRep());
  token.addGRep(ElementId(1), grep.get());
  // Atoms of elements that have no id yet may be marked: nothing happens.
  token.markAtomTouched(AtomType::Finish, ElementId(), -1);
  token.markAtomFixed(Atom(AtomType::Finish, ElementId(), -1));
  EXPECT_TRUE(token.compare(nullptr));
}

TEST(ControlledDocAccess, AnUnboundTokenRefusesWhatNeedsADocument) {
  ControlledDocAccess token;
  ControlledConstDocAccess constToken;
  ScopedThrowingCrashHandler crashes;
  // The id decides the outcome: the invalid id was ignored in the test above, but 3 names an
  // element that must be in some document, so a missing document is an error.
  EXPECT_THROW(token.markAtomTouched(AtomType::Finish, ElementId(3), -1), DbgCrashException);
  EXPECT_THROW(token.markAtomFixed(Atom(AtomType::Finish, ElementId(3), -1)), DbgCrashException);
  EXPECT_THROW(token.getElement(ElementId(3)), DbgCrashException);
  EXPECT_THROW(constToken.getElement(ElementId(3)), DbgCrashException);
  EXPECT_THROW(token.currentEpisodeId(), DbgCrashException);
}

// Posting takes over the callback whatever the result. The count rises by one with each failed
// call, in both the element set and the reference form, so the caller must not delete it.
TEST(ControlledDocAccess, PostingWithoutADocumentFailsAndFreesTheCallbacks) {
  ControlledDocAccess token;
  int deleted = 0;
  EXPECT_EQ(token.postError(true, true, 38675, qel::Set<ElementId>{ElementId(1)}, 0,
                            new CountedCB(&deleted), nullptr, 0),
            ErrFailure);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(
      token.postError(false, false, 38675, Arr<GeomRef>(), 0, new CountedCB(&deleted), nullptr, 0),
      ErrFailure);
  EXPECT_EQ(deleted, 2);
}

TEST_F(TokenTest, AReadOnlyTokenOfATokenReadsTheSameDocument) {
  TestElem* elem = addElem();
  ControlledDocAccess token(m_doc);
  ControlledConstDocAccess readOnly(token);
  EXPECT_EQ(readOnly.getElement(elem->id()), elem);
  EXPECT_EQ(readOnly.getAppInfo(AIT_DBViewInfo), token.getAppInfo(AIT_DBViewInfo));
  EXPECT_EQ(&readOnly.getAUnits(), &m_doc->getAUnits());
  EXPECT_EQ(&readOnly.getStyleSettings(), &m_doc->getStyleSettings());
  EXPECT_EQ(readOnly.getUnitsType(), UT_Metric);
  // In a bound token an unknown id gives null, whereas an unbound token refuses the same question
  // through the crash handler.
  EXPECT_EQ(readOnly.getElement(ElementId(123456)), nullptr);
  ControlledConstDocAccess unbound;
  unbound = readOnly;
  EXPECT_EQ(unbound.getElement(elem->id()), elem);
  // Clearing the document makes the assigned token unbound again, and look-ups return to answering
  // null.
  unbound.setDoc(nullptr);
  EXPECT_EQ(unbound.getAppInfo(AIT_DBViewInfo), nullptr);
}

TEST_F(TokenTest, ABoundTokenChangesItsDocument) {
  TestElem* elem = addElem();
  ElementId id = elem->id();
  ControlledDocAccess token(m_doc);
  EXPECT_TRUE(token.compare(m_doc));
  EXPECT_FALSE(token.compare(nullptr));
  beginTransaction();
  // The touch is made inside a transaction, and the helper returns the ids recorded while the call
  // ran: exactly this one element.
  EXPECT_EQ(recorded([&] { token.preTouchElement(id); }), Arr<ElementId>{id});
  token.registerElementForUserChange(id);
  EXPECT_TRUE(token.isElementRegisteredForUserChange(id));
  endTransaction();
  // Steps left by adding and touching the element are cleared, so the pending atom found next
  // comes from the token's own mark.
  m_doc->clearRegenSteps();
  token.markAtomTouched(AtomType::ElementParam, id, 5);
  EXPECT_TRUE(isAtomPending(Atom(AtomType::ElementParam, id, 5)));
  // With a bound token the document takes the representation, so it is made with a plain new and
  // not freed here, unlike in the unbound case.
  auto* grep = new GRep();
  token.addGRep(id, grep);
  EXPECT_EQ(m_doc->getGRep(id), grep);
  EXPECT_EQ(token.getDocWarnings(), AppInfo::getAppInfo(m_doc, AIT_ADocWarnings));
  EXPECT_EQ(token.currentEpisodeId(), m_doc->currentEpisodeId());
}

// The token inside an element is not carried over as it was: after reading it refers to the new
// document, so the element finds itself there rather than its counterpart in the old one.
TEST_F(TokenTest, AnElementIsBoundToTheDocumentItIsReadInto) {
  TestElem* elem = addElem();
  Owner<ADocument> read = storeAndRead(*m_doc);
  Element* back = read->getElement(elem->id());
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->getControlledDocAccess().compare(read.get()));
  EXPECT_EQ(back->getControlledDocAccess().getElement(elem->id()), back);
}

TEST(ControlledDocAccess, StoredFormsNameTheDocument) {
  for (const ARuntimeClass* cls :
       {&ControlledConstDocAccess::classInfo(), &ControlledDocAccess::classInfo(),
        &AppInfoControlledDocAccess::classInfo()}) {
    ASSERT_EQ(cls->table()->entries().size(), 1u) << cls->name();
    EXPECT_STREQ(cls->table()->entries()[0].name(), "m_pDoc");
    // The document is stored as a reference, not as owned content: a token only names the document
    // it sits in, so storing an element does not store its document again inside it.
    EXPECT_EQ(cls->table()->entries()[0].pointerKind(), PointerKind::Reference);
  }
  EXPECT_EQ(ControlledConstDocAccess::classInfo().table()->version(), 1u);
  EXPECT_EQ(ControlledDocAccess::classInfo().table()->version(), 1u);
  EXPECT_EQ(AppInfoControlledDocAccess::classInfo().table()->version(), 2u);
  EXPECT_EQ(AppInfoControlledDocAccess().m_pDoc, nullptr);
}

} // namespace
