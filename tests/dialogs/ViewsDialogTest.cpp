// The Views dialog on a real document: what each mode lists, what each button offers, and
// the changes it makes, each one undo step.

#include "dialogs/viewsdialog.h"
#include "dialogs/NamingDialogs.h"
#include "frame/Controls.h"
#include "model/ADocument.h"
#include "shell/document/MFCDoc.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"
#include "views/Viewport.h"
#include "vospin/ViewDisplayMgr.h"

#include <gtest/gtest.h>

#include <algorithm>

// A DBView whose type is chosen by the constructor, so one class serves as a 3D view, a sheet
// (VT_Drafting) or a family types view in these tests.
class ViewsDlgTestView : public DBView {
  DECLARE_SERIAL(ViewsDlgTestView)
public:
  ViewsDlgTestView() = default;
  ViewsDlgTestView(ADocument* doc, ViewType type)
      : DBView(doc, ElementId(), ElementId()), m_type(type) {}
  ViewType getViewType() const override { return m_type; }
  ViewType m_type = VT_ThreeD;
};
IMPLEMENT_SERIAL(ViewsDlgTestView, DBView)
ADDTable ViewsDlgTestView::describe() { return ADDTable(1); }

namespace {

using D = viewsdialog;

class ViewsDialogTest : public testing::Test {
protected:
  ViewsDialogTest() {
    m_shell.OnNewDocument(UT_Metric);
    m_doc = m_shell.getADocument();
    // Only the views the test makes are listed.
    m_doc->beginUndoTransaction(33041, ElementId(), false);
    // The loop below walks this local copy of the set, so deleting elements does not disturb the
    // iteration.
    const qel::Set<ElementId> existing = m_doc->getAllDBDrawings();
    for (ElementId id : existing) m_doc->deleteElementAndChildren(id);
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  }
  // The destructor body runs before the members are destroyed, so functions still queued run while
  // m_shell and its document exist.
  ~ViewsDialogTest() override { runQueuedFunctions(); }

  // Makes, names and optionally sets to raytraced one view inside a transaction of its own. The
  // tests therefore read the undo count only after their last call of this. The fixture never
  // deletes the returned pointer.
  ViewsDlgTestView* add(const wchar_t* name, ViewType type = VT_ThreeD, bool raytraced = false) {
    m_doc->beginUndoTransaction(33041, ElementId(), false);
    auto* view = new ViewsDlgTestView(m_doc, type);
    m_doc->registerElementForUserChange(view->id());
    view->setName(AString(name));
    if (raytraced) view->getViewDisplayMgrForWrite()->setViewDisplayRenderType(VDRT_Raytraced);
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
    return view;
  }
  // Finds the drawing whose base viewport shows `view`; drawings without a base viewport are
  // skipped. Returns nullptr if none matches, but place() and the delete test use the result
  // unchecked, so they must pass a view that has a drawing.
  DBDrawing* drawingOf(const DBView* view) const {
    for (ElementId id : m_doc->getAllDBDrawings()) {
      auto* d = dynamic_cast<DBDrawing*>(m_doc->getElement(id));
      if (d && d->getBaseViewport() && d->getBaseViewport()->getDBViewId() == view->id()) return d;
    }
    return nullptr;
  }
  /// Places `view` on `sheet` through a viewport of the sheet's drawing.
  void place(const DBView* view, const DBView* sheet) {
    m_doc->beginUndoTransaction(33041, ElementId(), false);
    DBDrawing* drawing = drawingOf(sheet);
    m_doc->registerElementForUserChange(drawing->id());
    auto* viewport = new Viewport(m_doc, drawing->id(), view->id(), ElementId());
    // The viewport names its drawing, and the drawing lists the viewport; both ends are set in the
    // same transaction, after the drawing was registered for change.
    drawing->getViewportsForWrite().append(viewport->id());
    m_doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
  }
  // Reads the rows from top to bottom, so the result also shows the sort order. The cast is
  // unchecked: `q` must be a question of the views dialog, not of the name dialog or a message
  // box.
  static std::vector<AString> listed(const DialogQuestion& q) {
    std::vector<AString> out;
    auto* box = static_cast<CListBox*>(static_cast<const D*>(q.dialog)->getControl(D::kList));
    for (int i = 0; i < box->GetCount(); ++i) out.push_back(box->GetText(i));
    return out;
  }
  static std::vector<int> offered(const DialogQuestion& q) {
    std::vector<int> out;
    for (const DialogButton& b : q.buttons) out.push_back(b.id);
    return out;
  }
  int undoCount() const { return m_doc->getUndoMgr()->getNumUndoItems(); }

  MFCDoc m_shell;
  ADocument* m_doc = nullptr;
};

TEST_F(ViewsDialogTest, EachModeListsItsViewsSortedAndOffersItsButtons) {
  add(L"West");
  add(L"East");
  DBView* sheet = add(L"Sheet A101", VT_Drafting);
  DBView* onSheet = add(L"Level 1");
  place(onSheet, sheet);
  // This view and the raytraced one below are expected in neither mode: of the six views made
  // here, Open mode lists four.
  add(L"Family types", VT_FamilyTypes);
  add(L"Rendered", VT_ThreeD, true);
  struct Row {
    int mode;
    std::vector<const wchar_t*> names;
    std::vector<int> buttons;
  };
  const Row rows[] = {
      {D::kOpenMode,
       {L"East", L"Level 1", L"Sheet A101", L"West"},
       {D::kOpenView, D::kCloseView, D::kCopyView, D::kDeleteView, D::kRenameView, D::kCancel}},
      // Neither the sheet nor the view placed on it.
      {D::kAddToSheetMode, {L"East", L"West"}, {D::kAddViewToSheet, D::kCancel}},
  };
  for (const Row& r : rows) {
    std::vector<AString> names;
    std::vector<int> buttons;
    ScriptedAnswerSource user;
    // Copies the rows and buttons while the question is being asked, because the checks run after
    // doModal has returned.
    user.m_onQuestion = [&](const DialogQuestion& q) {
      names = listed(q);
      buttons = offered(q);
    };
    user.push(D::kCancel);
    ScopedAnswerSource installed(&user);
    D dialog(m_doc, r.mode, nullptr);
    EXPECT_EQ(dialog.doModal(), 0);
    std::vector<AString> expected;
    for (const wchar_t* n : r.names) expected.push_back(AString(n));
    EXPECT_EQ(names, expected) << r.mode;
    // Both button lists are sorted, so only the set of buttons counts. The names stay unsorted,
    // since their order is part of the check.
    std::sort(buttons.begin(), buttons.end());
    std::vector<int> want = r.buttons;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(buttons, want) << r.mode;
  }
  // A sheet cannot be copied: the button is refused and nothing is made.
  const size_t drawings = m_doc->getAllDBDrawings().size();
  ScopedWarnCapture warnings;
  ScriptedAnswerSource user;
  user.select(D::kList, L"Sheet A101").push(D::kCopyView);
  ScopedAnswerSource installed(&user);
  D dialog(m_doc, D::kOpenMode, nullptr);
  // Here the script ends after Copy View and the result is IDCANCEL, whereas the dialog's own
  // Cancel button gave 0 above.
  EXPECT_EQ(dialog.doModal(), IDCANCEL);
  EXPECT_EQ(m_doc->getAllDBDrawings().size(), drawings);
}

TEST_F(ViewsDialogTest, RenameAsksAgainForATakenNameAndRenamesInOneUndoStep) {
  DBView* east = add(L"East");
  add(L"West");
  // Taken after both views were added, so the rename alone must account for the one extra item.
  const int before = undoCount();
  ScriptedAnswerSource user;
  AString caption, startName;
  // The answers are used up in order: the views dialog takes Rename, the name dialog takes West,
  // the message takes OK, and the name dialog, asked again, takes North. That gives the four ids
  // expected in `asked`.
  user.select(D::kList, L"East").push(D::kRenameView);
  user.type(NameDialog::kName, L"West").push(IDOK);
  user.push(IDOK); // "The name entered is already in use."
  user.type(NameDialog::kName, L"North").push(IDOK);
  std::vector<unsigned> asked;
  user.m_onQuestion = [&](const DialogQuestion& q) {
    asked.push_back(q.id);
    // The empty caption lets only the first name dialog through, so startName is the name offered
    // before the user typed West.
    if (q.id == NameDialog::kTemplateId && caption.isEmpty()) {
      caption = static_cast<const NameDialog*>(q.dialog)->GetWindowText();
      startName = static_cast<const NameDialog*>(q.dialog)->getControlText(NameDialog::kName);
    }
  };
  ScopedAnswerSource installed(&user);
  D dialog(m_doc, D::kOpenMode, nullptr);
  EXPECT_EQ(dialog.doModal(), 0);
  EXPECT_EQ(caption, AString(L"Name View"));
  EXPECT_EQ(startName, AString(L"East"));
  EXPECT_EQ(asked, (std::vector<unsigned>{D::kTemplateId, NameDialog::kTemplateId, 10103u,
                                          NameDialog::kTemplateId}));
  AString name;
  east->getName(&name);
  EXPECT_EQ(name, AString(L"North"));
  EXPECT_EQ(undoCount(), before + 1);
  // Index 0 is the latest undo item, here the rename.
  EXPECT_EQ(m_doc->getUndoMgr()->getUndoTransactionNameId(0), D::kNameViewTransaction);
  const ElementId eastId = east->id();
  m_doc->getUndoMgrForWrite()->undoTransactionsDriver(1);
  // The view is fetched again by its id, so the check does not rely on `east` still being the
  // document's element after the undo.
  static_cast<DBView*>(m_doc->getElement(eastId))->getName(&name);
  EXPECT_EQ(name, AString(L"East"));
}

TEST_F(ViewsDialogTest, DeleteRemovesTheDrawingInOneUndoStepNamedDeleteView) {
  DBView* east = add(L"East");
  add(L"West");
  // Kept as an id before the deletion, since neither the view nor its drawing can be asked for it
  // afterwards.
  const ElementId eastDrawing = drawingOf(east)->id();
  const size_t drawings = m_doc->getAllDBDrawings().size();
  {
    ScriptedAnswerSource user;
    user.select(D::kList, L"East").push(D::kDeleteView);
    ScopedAnswerSource installed(&user);
    D dialog(m_doc, D::kOpenMode, nullptr);
    EXPECT_EQ(dialog.doModal(), 0);
  }
  EXPECT_EQ(m_doc->getAllDBDrawings().size(), drawings - 1);
  EXPECT_EQ(m_doc->getElement(eastDrawing), nullptr);
  EXPECT_EQ(m_doc->getUndoMgr()->getUndoTransactionName(0), AString(L"Delete View"));
  // One undone step must bring the count back to its old value, which shows that the deletion was
  // a single transaction.
  m_doc->getUndoMgrForWrite()->undoTransactionsDriver(1);
  EXPECT_EQ(m_doc->getAllDBDrawings().size(), drawings);
}

} // namespace
