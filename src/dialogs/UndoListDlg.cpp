// The Undo and Redo drop-down list. The popup lists the undo manager's step names, most
// recent first; the entries 0 to k are always the ones selected, so what the mouse picks is
// how many steps go at once. The steps run as one journaled multi-step undo.

#include "dialogs/UndoListDlg.h"

#include "dialogs/DialogTemplate.h"
#include "model/ADocument.h"
#include "undo/UndoMgrInterface.h"

#include <algorithm>

namespace {
constexpr unsigned kMouseMove = 0x0200, kButtonDown = 0x0201, kButtonUp = 0x0202;
constexpr unsigned kUpKey = 0x26, kDownKey = 0x28;
constexpr unsigned kStatusFormat = 33055, kUndoes = 33056, kRedoes = 33057, kActions = 33058,
                   kAction = 33059, kCancelText = 33048;

// The int16_t cast keeps the sign. With the mouse captured, a point left of or above the list has
// negative coordinates: a low word of 0xFFFB must read as -5, not as 65531.
int pointX(LPARAM lParam) { return static_cast<int16_t>(lParam & 0xFFFF); }
int pointY(LPARAM lParam) { return static_cast<int16_t>((lParam >> 16) & 0xFFFF); }

// Initialising this constant runs the registration before any dialog of this kind is opened. The
// factory's name must match the one in the template's Custom entry.
const bool s_template = [] {
  using K = DialogControlTemplate;
  registerDialogControlFactory(L"UndoListBox", [] { return std::make_unique<UndoListBox>(); });
  registerDialogTemplate(DialogTemplate{
      UndoListDlg::kTemplateId,
      {{UndoListDlg::kList, K::Custom, L"", LBS_MULTIPLESEL, L"UndoListBox", {0, 0, 180, 160}},
       {UndoListDlg::kStatus, K::Edit, L"", ES_READONLY, nullptr, {0, 162, 180, 180}}},
      L"",
      0,
      182,
      182});
  return true;
}();
} // namespace

bool UndoListDlg::s_open = false;

// --- the list -----------------------------------------------------------------------------------

LRESULT UndoListBox::WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) {
  // Handled messages return 0 and never reach CListBox, so its own multiple-selection behaviour
  // cannot break the rule that the entries 0 to k are selected. Without an owner the box acts as a
  // plain list.
  if (m_pOwner) switch (message) {
    case kMouseMove: m_pOwner->onListMouseMove(pointX(lParam), pointY(lParam)); return 0;
    case kButtonDown: m_pOwner->onListButtonDown(pointX(lParam), pointY(lParam)); return 0;
    case kButtonUp: m_pOwner->onListButtonUp(pointX(lParam), pointY(lParam)); return 0;
    case WM_KEYDOWN:
      if (wParam == kUpKey || wParam == kDownKey) {
        m_pOwner->onListKey(static_cast<unsigned>(wParam));
        return 0;
      }
      break;
    default: break;
    }
  return CListBox::WindowProc(message, wParam, lParam);
}

// --- the popup ------------------------------------------------------------------------------------

UndoListDlg* UndoListDlg::openUnderButton(ADocument* doc, bool undo, CToolBar* toolbar,
                                          int buttonIndex, const CRect& buttonOnScreen,
                                          CWnd* parent) {
  if (s_open || !doc) return nullptr;
  auto* popup = new UndoListDlg(doc, undo, toolbar, buttonIndex, parent);
  // Set before the window exists, so that a close during create already deletes the popup through
  // PostNcDestroy.
  popup->m_ownsItself = true;
  if (!popup->create(kTemplateId, parent)) {
    delete popup;
    return nullptr;
  }
  // Its answer may already have closed (and deleted) it.
  for (ADialog* d : ADialog::dialogBoxes())
    if (d == popup) {
      if (popup->m_firstShow && popup->isWindowOpen()) popup->placeUnderButton(buttonOnScreen);
      return popup;
    }
  return nullptr;
}

void UndoListDlg::closeForDocument(const ADocument* doc) {
  for (ADialog* d : ADialog::dialogBoxes()) {
    auto* popup = dynamic_cast<UndoListDlg*>(d);
    if (!popup || popup->m_pDoc != doc) continue;
    // Cleared before closing, so that an OnOK arriving on the way out finds no undo manager and
    // performs nothing.
    popup->m_pDoc = nullptr;
    popup->closeWindow();
    return;
  }
}

UndoListDlg::UndoListDlg(ADocument* doc, bool undo, CToolBar* toolbar, int buttonIndex,
                         CWnd* parent)
    : ADialog(kTemplateId, parent, false), m_pDoc(doc), m_undo(undo), m_pToolbar(toolbar),
      m_buttonIndex(buttonIndex) {
  // The flag lasts as long as the object, not the window: openUnderButton refuses a second list
  // until the destructor has run.
  s_open = true;
}

UndoListDlg::~UndoListDlg() { s_open = false; }

UndoListBox* UndoListDlg::list() const { return dynamic_cast<UndoListBox*>(getControl(kList)); }

bool UndoListDlg::OnInitDialog() {
  ADialog::OnInitDialog();
  UndoListBox* box = list();
  if (box) box->setOwner(this);
  const UndoMgrInterface* undo = m_pDoc ? m_pDoc->getUndoMgr() : nullptr;
  m_count = undo ? (m_undo ? undo->getNumUndoItems() : undo->getNumRedoItems()) : 0;
  // With nothing to list, the index stays at -1: the status shows the cancel text and OK only
  // closes the popup.
  if (!box || m_count == 0) {
    m_count = 0;
    showStatus();
    return true;
  }
  for (int i = 0; i < m_count; ++i)
    box->AddString(m_undo ? undo->getUndoTransactionName(i) : undo->getRedoTransactionName(i));
  // The most recent step starts selected, so OK without any mouse movement performs exactly one
  // step.
  selectIndex(0, false);
  return true;
}

void UndoListDlg::placeUnderButton(const CRect& button) {
  if (!m_firstShow) return;
  m_firstShow = false;
  const CRect& now = GetWindowRect();
  CRect placed;
  placed.left = button.left + 2;
  placed.top = button.bottom + 3;
  // Only the position changes and the size is kept. A button with left 100 and bottom 40 puts the
  // popup's corner at 102, 43.
  placed.right = placed.left + now.Width();
  placed.bottom = placed.top + now.Height();
  MoveWindow(placed);
}

// The index counts from zero and the text from one: index 0 reports 1 with the singular word,
// index 2 reports 3 with the plural.
void UndoListDlg::showStatus() {
  AString text;
  if (m_currentIndex >= 0)
    text =
        AString::format(AString::loadString(kStatusFormat).c_str(),
                        AString::loadString(m_undo ? kUndoes : kRedoes).c_str(), m_currentIndex + 1,
                        AString::loadString(m_currentIndex == 0 ? kAction : kActions).c_str());
  else
    text = AString::loadString(kCancelText);
  setControlText(kStatus, text);
}

void UndoListDlg::selectIndex(int k, bool perform) {
  // With five entries, 9 becomes 4 and -7 becomes -1. With none, every k becomes -1.
  k = std::max(-1, std::min(k, m_count - 1));
  if (UndoListBox* box = list()) {
    for (int i = 0; i < box->GetCount(); ++i) box->SetSel(i, i <= k);
    box->SetCaretIndex(-1);
  }
  m_currentIndex = k;
  showStatus();
  // This must stay last: OnOK closes the window, which may delete the popup.
  if (perform) OnOK();
}

int UndoListDlg::itemFromPoint(int x, int y) const {
  const UndoListBox* box = list();
  if (!box) return -1;
  const int width = box->GetWindowRect().Width(), height = box->GetWindowRect().Height();
  // For a list 180 wide and 160 high, x counts from 1 to 209 and y from -30 to 189.
  if (x <= 0 || x >= width + kSlack || y < -kSlack || y >= height + kSlack) return -1;
  // Points above the list take row 0 explicitly, since -20 / 16 would give -1. Inside it, y = 35
  // gives row 2.
  const int row = y < 0 ? 0 : y / UndoListBox::kItemHeight;
  // A point below the last entry picks that entry; an empty list gives -1.
  return std::min(row, box->GetCount() - 1);
}

void UndoListDlg::onListMouseMove(int x, int y) { selectIndex(itemFromPoint(x, y), false); }

void UndoListDlg::onListButtonDown(int x, int y) {
  // Capture keeps moves and the release coming here when the mouse leaves the list; onListButtonUp
  // ends it.
  if (UndoListBox* box = list()) box->SetCapture();
  const int item = itemFromPoint(x, y);
  // A press outside the list closes the popup doing nothing.
  selectIndex(item, item < 0);
}

void UndoListDlg::onListButtonUp(int x, int y) {
  // Released first, because the selection below performs the steps and may delete the popup.
  CWnd::ReleaseCapture();
  selectIndex(itemFromPoint(x, y), true);
}

void UndoListDlg::onListKey(unsigned key) {
  // Up shortens the selection and Down extends it. Up from index 0 selects nothing; Down on the
  // last entry stays there.
  selectIndex(m_currentIndex + (key == kUpKey ? -1 : 1), false);
}

void UndoListDlg::onNotification(int id, unsigned code) {
  if (id == kList && code == LBN_SELCHANGE) {
    if (UndoListBox* box = list()) selectIndex(box->GetCaretIndex(), false);
    return;
  }
  // A click on the status text.
  if (id == kStatus && code == EN_SETFOCUS) OnCancel();
}

void UndoListDlg::onCommand(int id) {
  if (id == IDOK)
    OnOK();
  else if (id == IDCANCEL)
    OnCancel();
}

void UndoListDlg::OnOK() {
  // Guards against re-entry: if performing the steps costs the popup its activation, OnCancel sees
  // the same flag and does not close it halfway.
  if (m_performing) return;
  m_performing = true;
  // Taken before the index is reset: index 2 means three steps, and -1 means none.
  const int count = m_currentIndex + 1;
  m_currentIndex = -1;
  // The list was made when the popup opened: it may have gone stale since (a transaction
  // opened, a failure dialog up). The steps run only while there is something to undo or
  // redo, and never more of them than there are now.
  UndoMgrInterface* undo = m_pDoc ? m_pDoc->getUndoMgrForWrite() : nullptr;
  if (count > 0 && undo && !undo->isInATransaction() &&
      (m_undo ? undo->isUndoValid() : undo->isRedoValid())) {
    const int available = m_undo ? undo->getNumUndoItems() : undo->getNumRedoItems();
    // If five steps were picked but only three remain, three are performed.
    undo->performMultiUndo(m_undo, std::min(count, available));
  }
  m_performing = false;
  closeWindow();
}

void UndoListDlg::OnCancel() {
  if (m_performing) return;
  closeWindow();
}

bool UndoListDlg::OnNcActivate(bool active) {
  // A further deactivation while the popup is closing must not start a second OnCancel.
  if (m_inHandler) return true;
  if (!active) {
    // Closing may delete the list (it owns itself): nothing of it is touched afterwards.
    m_inHandler = true;
    OnCancel();
    return true;
  }
  return true;
}

void UndoListDlg::PostNcDestroy() {
  // A popup constructed directly stays with its maker. No member may be touched after the delete.
  if (m_ownsItself) delete this;
}
