// The Views dialog. Items carry their drawing's id; the selected view is always found
// again through the drawing's base viewport, so a refilled list never holds a stale view.

#include "dialogs/viewsdialog.h"

#include "canvas/Canvas.h"
#include "dialogs/DialogTemplate.h"
#include "dialogs/NamingDialogs.h"
#include "dialogs/StdMessage.h"
#include "frame/Controls.h"
#include "model/ADocument.h"
#include "shell/browser/MFCTreeView.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"
#include "views/Viewport.h"
#include "vospin/ViewDisplayMgr.h"

#include <unordered_set>

namespace {
constexpr unsigned kOnlyOpenView = 38577;
constexpr unsigned kNameInUse = 10103;

const bool s_template = [] {
  using K = DialogControlTemplate;
  using D = viewsdialog;
  registerDialogTemplate(DialogTemplate{D::kTemplateId,
                                        {{D::kList, K::ListBox, L"", LBS_SORT},
                                         {D::kOpenView, K::Button, L"&Open View"},
                                         {D::kCloseView, K::Button, L"&Close View"},
                                         {D::kCopyView, K::Button, L"Cop&y View"},
                                         {D::kDeleteView, K::Button, L"&Delete View"},
                                         {D::kRenameView, K::Button, L"&Rename View"},
                                         {D::kAddViewToSheet, K::Button, L"&Add View to Sheet"},
                                         {D::kCancel, K::Button, L"Cancel", WS_GROUP}},
                                        L"Views"});
  return true;
}();

// For ids that must name a drawing, such as those from getAllDBDrawings(). selectedDrawing() does
// its own cast, because there null is a valid answer.
DBDrawing* drawingOf(ADocument* doc, ElementId id) {
  auto* drawing = dynamic_cast<DBDrawing*>(doc->getElement(id));
  DBG_ASSERT_MSG(drawing, "every drawing id names a drawing");
  return drawing;
}

// The strict counterpart of selectedView(): here a missing viewport or view breaks a rule of the
// model, while there it gives null.
DBView* baseViewOf(const DBDrawing* drawing) {
  Viewport* base = drawing->getBaseViewport();
  DBG_ASSERT_MSG(base, "a drawing has its base viewport");
  DBView* view = base->getDBView();
  DBG_ASSERT_MSG(view, "the base viewport shows a view");
  return view;
}

// fillList() leaves these views out, and opening or placing a view tests for them again. A
// raytraced view of another type does not count.
bool isRaytraced3dView(const DBView* view) {
  const ViewDisplayMgr* display = view->getViewDisplayMgr();
  DBG_ASSERT_MSG(display, "a view has its display settings");
  return view->getViewType() == VT_ThreeD && display->getViewDisplayRenderType() == VDRT_Raytraced;
}

// Every view some sheet shows: one walk over the sheets' viewports, so that mode 2 costs
// the number of viewports, not that number for every drawing listed.
std::unordered_set<int32_t> viewsOnSheets(ADocument* doc) {
  std::unordered_set<int32_t> placed;
  for (ElementId id : doc->getAllDBDrawings()) {
    DBDrawing* sheet = drawingOf(doc, id);
    // A drawing with a drafting viewport is what this dialog treats as a sheet; the others are
    // skipped.
    if (!sheet->getDraftingViewport()) continue;
    for (ElementId viewportId : sheet->getViewports()) {
      Viewport* viewport = sheet->getViewport(viewportId);
      DBG_ASSERT_MSG(viewport, "each viewport of a sheet is a viewport");
      // A view shown in several viewports is entered once.
      placed.insert(viewport->getDBViewId().asInt());
    }
  }
  return placed;
}
} // namespace

viewsdialog::viewsdialog(ADocument* doc, int mode, CWnd* parent)
    : ADialog(kTemplateId, parent), m_pDoc(doc), m_mode(mode) {
  // Only the update handlers are registered here, which enable or grey the buttons; the commands
  // themselves run through onCommand(int).
  const auto openMode = [this](CCmdUI& ui) { ui.Enable(m_mode == kOpenMode && hasCurrentItem()); };
  for (int id : {static_cast<int>(kOpenView), static_cast<int>(kCloseView),
                 static_cast<int>(kDeleteView), static_cast<int>(kRenameView)})
    onCommand(id, {}, openMode);
  onCommand(kCopyView, {}, [this](CCmdUI& ui) {
    // The view is looked up only in mode 1 with a current row. Without a view, or with a drafting
    // view, Copy is greyed.
    const DBView* view = m_mode == kOpenMode && hasCurrentItem() ? selectedView() : nullptr;
    ui.Enable(view && view->getViewType() != VT_Drafting);
  });
  onCommand(kAddViewToSheet, {},
            [this](CCmdUI& ui) { ui.Enable(m_mode == kAddToSheetMode && hasCurrentItem()); });
  onCommand(kCancel, {}, [](CCmdUI& ui) { ui.Enable(true); });
}

viewsdialog::~viewsdialog() = default;

CListBox* viewsdialog::list() const { return dynamic_cast<CListBox*>(getControl(kList)); }

bool viewsdialog::OnInitDialog() {
  // The base class initialises first, then the list is filled. The buttons come last, because
  // their state depends on the current row.
  const bool ok = ADialog::OnInitDialog();
  fillList();
  updateDialogControls();
  return ok;
}

void viewsdialog::fillList() {
  DBG_ASSERT_MSG(m_pDoc, "the dialog has a document");
  CListBox* box = list();
  if (!box) return;
  box->ResetContent();
  std::unordered_set<int32_t> placed;
  if (m_mode == kAddToSheetMode) placed = viewsOnSheets(m_pDoc);
  for (ElementId id : m_pDoc->getAllDBDrawings()) {
    DBDrawing* drawing = drawingOf(m_pDoc, id);
    if (m_mode == kAddToSheetMode) {
      // Mode 2 lists neither the sheets themselves nor views that already stand on one. The two
      // tests after this block hold in both modes.
      if (drawing->getDraftingViewport()) continue;
      if (placed.count(baseViewOf(drawing)->id().asInt())) continue;
    }
    DBView* view = baseViewOf(drawing);
    if (view->getViewType() == VT_FamilyTypes) continue;
    if (isRaytraced3dView(view)) continue;
    AString name;
    drawing->getName(&name);
    // The list box sorts (LBS_SORT), so a name need not land in the last row. AddString() returns
    // the row it took, and the id is stored there.
    const int row = box->AddString(name);
    DBG_ASSERT_MSG(row >= 0, "the list takes the view");
    // Going through uint32_t keeps a negative id from being sign-extended in a wider item value:
    // -1 is stored as 0xFFFFFFFF, and the reverse casts in listedDrawings() and selectedDrawing()
    // turn it back into -1.
    box->SetItemData(row, static_cast<uintptr_t>(static_cast<uint32_t>(id.asInt())));
  }
  // The first row is preselected, so the buttons of the mode are usable at once. An empty list has
  // no current row and leaves just Cancel enabled.
  if (box->GetCount() > 0) box->SetCurSel(0);
}

std::vector<ElementId> viewsdialog::listedDrawings() const {
  std::vector<ElementId> out;
  if (CListBox* box = list())
    for (int row = 0; row < box->GetCount(); ++row)
      out.push_back(ElementId(static_cast<int32_t>(static_cast<uint32_t>(box->GetItemData(row)))));
  return out;
}

bool viewsdialog::hasCurrentItem() const {
  CListBox* box = list();
  // GetCurSel() is negative when no row is selected.
  return box && box->GetCurSel() >= 0;
}

DBDrawing* viewsdialog::selectedDrawing() const {
  CListBox* box = list();
  if (!box || box->GetCurSel() < 0) return nullptr;
  const ElementId id(
      static_cast<int32_t>(static_cast<uint32_t>(box->GetItemData(box->GetCurSel()))));
  // Looked up by id on each call instead of keeping a pointer; an element that is not a drawing
  // gives null.
  return dynamic_cast<DBDrawing*>(m_pDoc->getElement(id));
}

DBView* viewsdialog::selectedView() const {
  DBDrawing* drawing = selectedDrawing();
  Viewport* base = drawing ? drawing->getBaseViewport() : nullptr;
  return base ? base->getDBView() : nullptr;
}

void viewsdialog::onCommand(int id) {
  switch (id) {
  case kOpenView: OnOpenView(); return;
  case kCloseView: OnCloseView(); return;
  case kCopyView: OnCopyView(); return;
  case kDeleteView: OnDeleteView(); return;
  case kRenameView: OnRenameView(); return;
  case kAddViewToSheet: OnAddViewToSheet(); return;
  case kCancel: EndDialog(0); return;
  default: ADialog::onCommand(id);
  }
}

void viewsdialog::onNotification(int id, unsigned code) {
  if (id != kList || code != LBN_DBLCLK) return;
  // A double click does the main action of the mode: Open in mode 1, Add View to Sheet otherwise.
  if (m_mode == kOpenMode)
    OnOpenView();
  else
    OnAddViewToSheet();
}

void viewsdialog::OnOpenView() {
  DBView* view = selectedView();
  DBG_ASSERT_MSG(view, "a view is selected");
  // The dialog stays open, so that another view can be chosen.
  if (isRaytraced3dView(view)) return;
  m_pDoc->gotoDBView(view->id(), false, true);
  EndDialog(0);
}

void viewsdialog::OnCloseView() {
  // Without a selected drawing nothing is closed but the dialog.
  if (DBDrawing* drawing = selectedDrawing()) drawing->closeAllCanvases();
  EndDialog(0);
}

void viewsdialog::OnDeleteView() {
  DBDrawing* drawing = selectedDrawing();
  if (!drawing) return;
  qel::Set<ElementId> open;
  m_pDoc->getOpenDBDrawings(&open);
  // The last open drawing may not be deleted. With only A open, deleting A is refused but deleting
  // B is allowed; with A and B open, either may go.
  if (open.size() == 1 && open.contains(drawing->id())) {
    stdMessageBox(kOnlyOpenView);
    return;
  }
  // Taken while the drawing still exists, so that the deletion works from the id.
  const ElementId id = drawing->id();
  m_pDoc->beginUndoTransaction(kDeleteViewTransaction, ElementId(), false);
  // The canvases close before the element goes, so that none is left showing a deleted drawing.
  drawing->closeAllCanvases();
  m_pDoc->deleteElementAndChildren(id);
  fillList();
  m_pDoc->endOrAbortUndoTransaction(EoaType::kEnd, kDeleteViewTransaction);
  EndDialog(0);
}

void viewsdialog::OnCopyView() {
  DBView* view = selectedView();
  DBG_ASSERT_MSG(view && m_pDoc, "a view of the document is selected");
  MFCTreeView::makeCopyOfDBView(view->id(), m_pDoc, true, true, 0, 0);
  // The refilled list has its first row current, not the copy.
  fillList();
  EndDialog(0);
}

void viewsdialog::OnRenameView() {
  DBView* view = selectedView();
  DBG_ASSERT_MSG(view && view->getViewer(), "the selected view has its viewer");
  AString name;
  view->getName(&name);
  const std::wstring command = AString::loadString(kNameViewTransaction).wstr();
  // The caption is the part after the first line break: "Name a view\nRename" gives "Rename". A
  // string without a break gives an empty caption.
  const size_t cut = command.find(L'\n');
  NameDialog ask(this);
  ask.m_caption = AString(cut == std::wstring::npos ? std::wstring() : command.substr(cut + 1));
  ask.m_name = name;
  // Asks until the name is free. The same NameDialog is used in each round, and cancelling returns
  // to this dialog with nothing changed.
  for (;;) {
    if (ask.doModal() != IDOK) return;
    if (!view->isDuplicateName(m_pDoc, ask.m_name, false)) break;
    stdMessageBox(kNameInUse);
  }
  // Begun only once a name is accepted, so cancelling leaves no transaction open.
  m_pDoc->beginUndoTransaction(kNameViewTransaction, ElementId(), false);
  m_pDoc->registerElementForUserChange(view->id());
  view->setNamed(true);
  view->renameView(ask.m_name, true);
  m_pDoc->endOrAbortUndoTransaction(EoaType::kEnd, kNameViewTransaction);
  fillList();
  EndDialog(0);
}

void viewsdialog::OnAddViewToSheet() {
  DBView* view = selectedView();
  DBG_ASSERT_MSG(view && view->getViewType() != VT_Drafting, "a view that is no sheet is selected");
  if (isRaytraced3dView(view)) return;
  // In mode 2 setCanvas() must be called before a view is added; the constructor leaves the canvas
  // null.
  DBG_ASSERT_MSG(m_pCanvas, "a canvas takes the view");
  m_pCanvas->placeDBView(view->id());
  EndDialog(0);
}
