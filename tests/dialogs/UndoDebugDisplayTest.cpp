// Undo's debug display through the dialogs: while debug mode 4 is set, each commit shows
// what it recorded in a message box, the views updated for it and again after it.

#include "shell/UndoShellDocument.h"

#include "tarnel/DebugModeTable.h"

namespace {

TEST_F(UndoShellTest, InDebugMode4EachCommitShowsWhatItRecorded) {
  ElementId id = add();
  openActiveWindow(addView());
  int updates = mfc()->getUpdateAllViewsCount();
  DebugModeTable::ScopedMode show(4, true);
  begin();
  change(id, 2.0);
  end();
  // The views are updated for the display and again after the message box.
  EXPECT_GE(mfc()->getUpdateAllViewsCount(), updates + 2);
  EXPECT_EQ(elem(id)->m_value, 2.0);
}

} // namespace
