// What a posted failure does to the undo side of a transaction: an error, or an alert that
// nobody answers, turns the end into an abort, and the transaction's records put back what
// it changed, leaving no step behind.

#include "undo/UndoTestDocument.h"

namespace {

// "There is a circular chain of dependencies among the highlighted elements."
constexpr unsigned kErrorMessage = 38690;
// "Elements cannot be copied because they will lose their references"
constexpr unsigned kAlertMessage = 10965;

using FailureTest = UndoDocTest;

TEST_F(FailureTest, AFailureThatAbortsRollsTheTransactionBack) {
  for (bool warning : {false, true}) {
    SCOPED_TRACE(warning ? "an unanswered alert" : "an error");
    ElementId changed = add();
    int undoable = m_undo->getNumUndoItems();
    begin();
    change(changed, 5.0);
    ElementId created = add();
    m_doc->postError(warning, false, warning ? kAlertMessage : kErrorMessage,
                     qel::Set<ElementId>{changed}, 0, nullptr, nullptr, 0);
    end();
    takeWarnings(); // the failure handling's own reports
    ASSERT_NE(elem(changed), nullptr);
    EXPECT_EQ(elem(changed)->m_value, 1.0);
    EXPECT_FALSE(m_doc->isElementValid(created));
    EXPECT_EQ(m_undo->getNumUndoItems(), undoable);
    EXPECT_FALSE(m_undo->isInATransaction());
    EXPECT_TRUE(m_undo->isTransactionClean());
  }
}

} // namespace
