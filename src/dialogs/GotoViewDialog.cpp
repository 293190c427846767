// The Go To View dialog and the look-up of a view suited to a work plane.

#include "dialogs/GotoViewDialog.h"

#include "canvas/CanvasBase.h"
#include "dialogs/DialogTemplate.h"
#include "frame/Controls.h"
#include "model/ADocument.h"
#include "tarnel/Debug.h"
#include "views/DBView.h"
#include "views/ViewCanvasLink.h"
#include "vospin/GFilter.h"

namespace {

// The initializer runs during static initialization, so the template is registered before a dialog
// is constructed with kTemplateId. The bool exists just to give the lambda something to
// initialize.
const bool s_template = [] {
  using K = DialogControlTemplate;
  using G = GotoViewDialog;
  registerDialogTemplate(DialogTemplate{
      G::kTemplateId,
      {{G::kMainMessage, K::Edit, L"", ES_READONLY, nullptr, {10, 10, 290, 50}},
       {G::kList, K::ListBox, L"", WS_GROUP | LBS_SORT, nullptr, {10, 55, 290, 155}},
       {G::kSecondaryMessage, K::Edit, L"", ES_READONLY, nullptr, {10, 165, 290, 195}},
       {G::kSecondList, K::ListBox, L"", WS_GROUP | LBS_SORT, nullptr, {10, 200, 290, 300}},
       {G::kOpenView, K::Button, L"Open View", WS_GROUP, nullptr, {120, 310, 200, 335}},
       {G::kCancel, K::Button, L"Cancel", 0, nullptr, {210, 310, 290, 335}}},
      L"Go To View",
      0,
      300,
      345});
  return true;
}();

// Null both for an invalid id and for an element that is not a view, so callers need one test.
const DBView* dbViewOf(const ADocument* doc, ElementId id) {
  return id.isValid() ? dynamic_cast<const DBView*>(doc->getElement(id)) : nullptr;
}

// A null filter accepts nothing. That is how an absent second group drops out of the active-view
// test without a case of its own.
bool accepts(const GFilter* filter, const DBView* view) {
  if (!filter || !view) return false;
  double dir[3] = {0, 0, 0};
  // The view direction is the one value needed here; the other outputs are passed as null.
  view->getViewFrameInfo(nullptr, nullptr, dir, nullptr, nullptr);
  const Vec3 direction{dir[0], dir[1], dir[2]};
  return filter->isGoodView(view->getViewType(), &direction);
}

} // namespace

GotoViewDialog::GotoViewDialog(ADocument* doc, Owner<GFilter>* firstFilter,
                               const AString* firstMessage, Owner<GFilter>* secondFilter,
                               const AString* secondMessage, const AString* onlySecondMessage,
                               CWnd* parent)
    : ADialog(kTemplateId, parent), m_pDoc(doc) {
  if (firstFilter) m_firstFilter = std::move(*firstFilter);
  if (secondFilter) m_secondFilter = std::move(*secondFilter);
  if (firstMessage) m_firstMessage = *firstMessage;
  if (secondMessage) m_secondMessage = *secondMessage;
  if (onlySecondMessage) m_onlySecondMessage = *onlySecondMessage;
  // Open View is enabled while either list has a selection, the same condition that openSelected()
  // checks again before it acts.
  CCmdTarget::onCommand(
      kOpenView, [this](unsigned) { openSelected(); },
      [this](CCmdUI& ui) { ui.Enable(getSelectedView().isValid()); });
}

GotoViewDialog::~GotoViewDialog() = default;

// Returns whether at least one view was added, which OnInitDialog uses to pick the messages and
// the layout. The list is emptied first, so a second call on the same list replaces the earlier
// rows.
bool GotoViewDialog::fillViewList(const GFilter* filter, CListBox* list) {
  list->ResetContent();
  bool any = false;
  for (ElementId id : m_pDoc->getAllDBViews()) {
    const DBView* view = dbViewOf(m_pDoc, id);
    if (!view || view->getViewDataType() != VDT_ModelView || !accepts(filter, view)) continue;
    AString title;
    view->getTitleFormatted(&title);
    const int row = list->AddString(title);
    DBG_ASSERT_MSG(row >= 0, "the view list takes every view");
    // The list is sorted, so the id must go to the row AddString returned and not to a running
    // count. It is widened through intptr_t and narrowed the same way in getSelectedView(), which
    // keeps the sign.
    list->SetItemData(row, static_cast<uintptr_t>(static_cast<intptr_t>(id.asInt())));
    any = true;
  }
  return any;
}

bool GotoViewDialog::OnInitDialog() {
  const bool result = ADialog::OnInitDialog();
  auto* first = dynamic_cast<CListBox*>(getControl(kList));
  auto* second = dynamic_cast<CListBox*>(getControl(kSecondList));
  const bool firstFound = fillViewList(m_firstFilter.get(), first);
  bool secondFound = false;
  // When the first group is empty the second goes into the first list, so a single group is shown
  // in kList and the second list can be hidden. The reset inside fillViewList loses nothing then,
  // as that list has no rows.
  if (m_secondFilter) secondFound = fillViewList(m_secondFilter.get(), firstFound ? second : first);
  if (firstFound) {
    setControlText(kMainMessage, m_firstMessage);
    setControlText(kSecondaryMessage, m_secondMessage);
    m_oneList = !secondFound;
  } else if (secondFound) {
    setControlText(kMainMessage, m_onlySecondMessage);
    m_oneList = true;
  } else {
    // No view qualifies, so the dialog ends at once. The chosen view stays invalid, and
    // switchToAppropriateViewUI reports that as cancelled.
    EndDialog(IDCANCEL);
    return result;
  }
  if (m_oneList) makeOneListLayout();
  if (first->GetCount() > 0) first->SetCurSel(0);
  return result;
}

// Hides the second message and list, moves both buttons up into the freed space and shortens the
// dialog by the same amount.
void GotoViewDialog::makeOneListLayout() {
  CWnd* text = getControl(kSecondaryMessage);
  CWnd* list = getControl(kSecondList);
  CWnd* open = getControl(kOpenView);
  CWnd* cancel = getControl(kCancel);
  DBG_ASSERT_MSG(open && cancel, "the Go To View dialog has its buttons");
  for (CWnd* c : {text, list}) {
    if (!c) continue;
    c->ShowWindow(SW_HIDE);
    c->EnableWindow(false);
  }
  // The height from the top of the second message to the bottom of the second list. In the
  // template's units that is 300 - 165 = 135: the buttons' top goes from 310 to 175 and the
  // dialog's height from 345 to 210. It is 0 when either control is missing, and nothing moves.
  const int shift = text && list ? list->GetWindowRect().bottom - text->GetWindowRect().top : 0;
  for (CWnd* button : {open, cancel}) {
    CRect r = button->GetWindowRect();
    r.top -= shift;
    r.bottom -= shift;
    button->MoveWindow(r);
  }
  CRect me = GetWindowRect();
  me.bottom -= shift;
  MoveWindow(me);
}

ElementId GotoViewDialog::getSelectedView() const {
  for (int id : {kList, kSecondList}) {
    auto* list = dynamic_cast<CListBox*>(getControl(id));
    if (list && list->GetCurSel() >= 0)
      return ElementId(
          static_cast<int>(static_cast<intptr_t>(list->GetItemData(list->GetCurSel()))));
  }
  return ElementId();
}

// Reached from the Open View button and from a double click. With no selection the dialog stays
// open; otherwise the choice is stored before the dialog ends, because the caller reads it after
// doModal().
void GotoViewDialog::openSelected() {
  const ElementId view = getSelectedView();
  if (!view.isValid()) return;
  m_pDoc->gotoDBView(view, false, true);
  m_chosenView = view;
  EndDialog(IDOK);
}

void GotoViewDialog::onCommand(int id) {
  // The Cancel button has its own control id; mapping it to IDCANCEL lets the base class treat it
  // as the standard cancel command.
  if (id == kCancel) id = IDCANCEL;
  ADialog::onCommand(id);
}

void GotoViewDialog::onNotification(int id, unsigned code) {
  if (id != kList && id != kSecondList) return;
  if (code == LBN_SELCHANGE) {
    // One view at a time: a selection in one list clears the other's.
    auto* other = dynamic_cast<CListBox*>(getControl(id == kList ? kSecondList : kList));
    auto* self = dynamic_cast<CListBox*>(getControl(id));
    // The other list is cleared just when this one really has a selection, so a change that leaves
    // this list without one does not drop the user's choice in the other.
    if (other && self && self->GetCurSel() >= 0) other->SetCurSel(-1);
  } else if (code == LBN_DBLCLK) {
    openSelected();
  }
}

// --- the look-up ----------------------------------------------------------------------------------

ElementId switchToAppropriateViewUI(ADocument* doc, Owner<GFilter>* firstFilter,
                                    const AString* firstMessage, Owner<GFilter>* secondFilter,
                                    const AString* secondMessage, const AString* onlySecondMessage,
                                    bool* cancelled) {
  // The active window counts only when it shows this document: another document's view of
  // the same id is not this document's.
  ElementId active;
  if (CanvasBase* canvas = viewCanvasLink().getActiveCanvas();
      canvas && viewCanvasLink().getADocument(canvas) == doc)
    active = viewCanvasLink().getDBViewId(canvas);
  const DBView* activeView = dbViewOf(doc, active);
  // This test must come before the dialog is constructed, because the constructor moves the
  // filters out of the caller's owners.
  if (activeView) {
    const GFilter* second = secondFilter ? secondFilter->get() : nullptr;
    if (accepts(firstFilter ? firstFilter->get() : nullptr, activeView) ||
        accepts(second, activeView)) {
      if (cancelled) *cancelled = false;
      return active;
    }
  }
  GotoViewDialog dialog(doc, firstFilter, firstMessage, secondFilter, secondMessage,
                        onlySecondMessage, nullptr);
  dialog.doModal();
  // The chosen view decides, not the result of doModal(): it is set in openSelected() alone, so a
  // valid id means that a view was opened.
  if (dialog.getChosenView().isValid()) {
    if (cancelled) *cancelled = false;
    return dialog.getChosenView();
  }
  if (cancelled) *cancelled = true;
  // The id returned here can be valid although the view does not suit, so a caller has to look at
  // `cancelled` and not at the id alone.
  return activeView ? active : ElementId();
}

ElementId switchToAppropriateViewUI(ADocument* doc, const double direction[3], bool parallelOnly,
                                    bool* cancelled) {
  const Vec3 dir{direction[0], direction[1], direction[2]};
  Owner<GFilter> first(new GFilter);
  first->addDirCondition(GCT_ViewDirection, GCC_LinesUp, dir, false);
  // fillViewList lists model views only, but the active view is tested by the filters alone, so
  // the condition on drafting views has to be part of both filters.
  first->addCondition(GCT_ViewType, GCC_Differs, VT_Drafting);
  // Stays empty when parallelOnly is set. The address is passed on all the same: the look-up then
  // gets a null filter, which accepts nothing, and the dialog skips the second group.
  Owner<GFilter> second;
  if (!parallelOnly) {
    second.reset(new GFilter);
    second->addDirCondition(GCT_ViewDirection, GCC_LinesUp, dir, true);
    second->addDirCondition(GCT_ViewDirection, GCC_Differs, dir, true);
    second->addCondition(GCT_ViewType, GCC_Differs, VT_Drafting);
  }
  const AString firstMessage = AString::loadString(38597);
  const AString secondMessage = AString::loadString(38598);
  const AString onlySecond = AString::loadString(38599);
  return switchToAppropriateViewUI(doc, &first, &firstMessage, &second, &secondMessage, &onlySecond,
                                   cancelled);
}
