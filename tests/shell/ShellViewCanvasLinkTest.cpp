// What the views ask of the headless shell's windows: frame titles and commands.

#include "shell/view/ShellViewCanvasLink.h"
#include "canvas/CanvasBase.h"
#include "model/ADocument.h"
#include "shell/document/MFCDoc.h"
#include "shell/view/CView.h"
#include "tarnel/ADDTable.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"

#include <gtest/gtest.h>

namespace {

// Opens two windows on two views of one document and watches what reaches them through the link. A
// rename inside a transaction has to raise the title counter of both windows, while a command
// given to one view has to arrive at that view's window alone. The views are created in a
// transaction of their own, and each id is handed to the document just before the window that is
// to show it is added.
class LinkTestView : public DBView {
  DECLARE_SERIAL(LinkTestView)
public:
  LinkTestView() = default;
  explicit LinkTestView(ADocument* doc) : DBView(doc, ElementId(), ElementId()) {}
  ViewType getViewType() const override { return VT_ThreeD; }
};
IMPLEMENT_SERIAL(LinkTestView, DBView)
ADDTable LinkTestView::describe() { return ADDTable(1); }

TEST(ShellViewCanvasLink, RenamesUpdateEveryFrameTitleAndAddViewGoesToTheViewsWindow) {
  ShellViewCanvasLink& link = registerShellViewCanvasLink();
  MFCDoc shell;
  shell.OnNewDocument(UT_Metric);
  ADocument* doc = shell.getADocument();
  doc->beginUndoTransaction(33041, ElementId(), false);
  auto* view = new LinkTestView(doc);
  auto* other = new LinkTestView(doc);
  doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  doc->setDBViewIdForNextWindow(view->id());
  CView* window = shell.addView(Owner<CView>(new MFCView(&shell)));
  doc->setDBViewIdForNextWindow(other->id());
  CView* otherWindow = shell.addView(Owner<CView>(new MFCView(&shell)));
  // Opening the windows may already have updated titles, so the rename is measured as a difference
  // from these counts.
  int before = window->getFrameTitleUpdates(), otherBefore = otherWindow->getFrameTitleUpdates();

  doc->beginUndoTransaction(33041, ElementId(), false);
  doc->registerElementForUserChange(view->id());
  EXPECT_EQ(view->renameView(AString("Plan"), true), ErrSuccess);
  doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  EXPECT_EQ(window->getFrameTitleUpdates(), before + 1);
  EXPECT_EQ(otherWindow->getFrameTitleUpdates(), otherBefore + 1) << "every frame of the document";

  // The view is given 33330 and its window receives 33132, so the test pins the translated id as
  // well as the target.
  EXPECT_TRUE(view->onCommand(nullptr, nullptr, 33330, nullptr, nullptr));
  EXPECT_EQ(link.getSentCommands(window), std::vector<int>{33132});
  EXPECT_TRUE(link.getSentCommands(otherWindow).empty());
  // The link stays registered: it is the process's, which the shell's other tests use.
}

} // namespace
