// Copy View of the Views dialog on a document with the exchange registered: the copy is a
// second view on a camera of its own, placed where the original's is, in one undo step.

#include "dialogs/viewsdialog.h"
#include "frame/AnswerSource.h"
#include "model/ADocument.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/ADDTable.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"
#include "views/Viewer.h"

#include <gtest/gtest.h>

#include <array>

class CopyViewTestView : public DBView {
  DECLARE_SERIAL(CopyViewTestView)
public:
  CopyViewTestView() = default;
  explicit CopyViewTestView(ADocument* doc) : DBView(doc, ElementId(), ElementId()) {}
  ViewType getViewType() const override { return VT_ThreeD; }
};
IMPLEMENT_SERIAL(CopyViewTestView, DBView)
ADDTable CopyViewTestView::describe() { return ADDTable(1); }

namespace {

using Point = std::array<double, 3>;

// Returned by value as an array, so one comparison covers all three coordinates, exactly and
// without a tolerance.
Point eyeOf(const Viewer& camera) {
  Point p{};
  camera.getEyePos(p.data());
  return p;
}
Point targetOf(const Viewer& camera) {
  Point p{};
  camera.getTargetPos(p.data());
  return p;
}

TEST(CopyView, TheCopyLooksFromTheOriginalsPlaceThroughACameraOfItsOwn) {
  MFCDoc shell;
  shell.OnNewDocument(UT_Metric);
  ADocument* doc = shell.getADocument();
  doc->beginUndoTransaction(33041, ElementId(), false);
  auto* view = new CopyViewTestView(doc);
  view->setName(AString(L"South East"));
  view->setNamed(true);
  const Point eye{12.5, -7.25, 3.0}, target{1.0, 2.0, 0.5};
  Viewer* camera = view->getViewer();
  ASSERT_TRUE(camera);
  camera->setEyePos(eye.data());
  camera->setTargetPos(target.data());
  doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  // Ids are kept because the elements are looked up again after the dialog and after the undo. The
  // counts are taken once the setup transaction has ended, so the later differences come from the
  // dialog alone.
  const ElementId original = view->id(), originalCamera = camera->id();
  const qel::Set<ElementId> viewsBefore = doc->getAllDBViews();
  const size_t drawingsBefore = doc->getAllDBDrawings().size();
  const int steps = doc->getUndoMgr()->getNumUndoItems();

  // The script picks the row named South East before pushing Copy View, so that the button has a
  // view to act on. It must be installed before doModal, which takes its answers from it instead
  // of a person.
  ScriptedAnswerSource user;
  user.select(viewsdialog::kList, L"South East").push(viewsdialog::kCopyView);
  ScopedAnswerSource installed(&user);
  viewsdialog dialog(doc, viewsdialog::kOpenMode, nullptr);
  dialog.doModal();
  runQueuedFunctions();

  // The dialog hands back no id, so the new view is found as the one not in viewsBefore. If none
  // was made, copyId stays invalid and the assertion below stops the test before it is used.
  ElementId copyId;
  for (ElementId id : doc->getAllDBViews())
    if (!viewsBefore.contains(id)) copyId = id;
  ASSERT_TRUE(copyId.isValid()) << "a view was made";
  auto* copy = dynamic_cast<DBView*>(doc->getElement(copyId));
  ASSERT_TRUE(copy);
  EXPECT_NE(copy->getName(), AString(L"South East")) << "the copy has a name of its own";
  const Viewer* copiedCamera = copy->getViewer();
  ASSERT_TRUE(copiedCamera);
  EXPECT_NE(copiedCamera->id(), originalCamera);
  EXPECT_EQ(copiedCamera->getDBViewId(), copyId);
  EXPECT_EQ(eyeOf(*copiedCamera), eye);
  EXPECT_EQ(targetOf(*copiedCamera), target);
  EXPECT_EQ(doc->getAllDBDrawings().size(), drawingsBefore + 1) << "the copy has its own drawing";
  EXPECT_EQ(dynamic_cast<DBView*>(doc->getElement(original))->getViewer()->id(), originalCamera);
  EXPECT_EQ(doc->getUndoMgr()->getNumUndoItems(), steps + 1);

  // Undoing a single step must take away the view and its drawing together, which shows that the
  // whole copy was made in one transaction; the original's camera has to keep its place
  // throughout.
  doc->getUndoMgrForWrite()->undoTransactionsDriver(1);
  EXPECT_EQ(doc->getAllDBViews(), viewsBefore);
  EXPECT_FALSE(doc->getElement(copyId));
  EXPECT_EQ(doc->getAllDBDrawings().size(), drawingsBefore);
  EXPECT_EQ(eyeOf(*dynamic_cast<DBView*>(doc->getElement(original))->getViewer()), eye);
}

} // namespace
