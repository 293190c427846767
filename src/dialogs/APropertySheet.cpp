// Property sheets and pages: the sheet is a dialog of tabs and buttons, each page a child
// window with its template's controls; a page's activation after the first is journaled.

#include "dialogs/APropertySheet.h"

#include "dialogs/DialogTemplate.h"
#include "dialogs/JournalControls.h"
#include "frame/Controls.h"
#include "frame/MessageQueue.h"
#include "journal/JournalEvent.h"
#include "shell/journaling/MFCDialogCore.h"
#include "tarnel/Debug.h"

namespace {
// The tab control's text buffer holds 100 characters with the terminator.
constexpr size_t kTitleBuffer = 100;

// A title of 99 characters is kept whole, while one of 100 is cut to 99 to leave room for the
// terminator.
AString cutTitle(const AString& title) {
  const std::wstring& t = title.wstr();
  return t.size() < kTitleBuffer ? title : AString(t.substr(0, kTitleBuffer - 1));
}
} // namespace

// The template id 0 is passed because the sheet builds its own controls in OnInitDialog. The base
// constructor must have made the core already, since the body uses it at once.
APropertySheet::APropertySheet(unsigned captionId, CWnd* parent, unsigned firstPage, bool journaled)
    : ADialog(0, parent, journaled), m_captionId(captionId), m_firstPage(firstPage) {
  journalCore()->windowType(JournalDialog::Modal);
}

// The pages belong to the caller, so they are not deleted. Clearing their sheet pointer keeps a
// page that is destroyed later from reaching back into a sheet that is gone.
APropertySheet::~APropertySheet() {
  // The pages' windows go before the sheet's.
  for (APropertyPage* page : m_pages) {
    page->CWnd::DestroyWindow();
    page->m_controls.clear();
    page->m_pSheet = nullptr;
  }
}

// Searches the live dialogs for the one owning this very core. The cast then rules out a dialog
// that is not a sheet.
APropertySheet* APropertySheet::ofCore(MFCDialogCore* core) {
  if (!core) return nullptr;
  for (ADialog* d : ADialog::dialogBoxes())
    if (d->journalCore() == core)
      if (auto* sheet = dynamic_cast<APropertySheet*>(d)) return sheet;
  return nullptr;
}

// Before the sheet opens the page is merely listed, and OnInitDialog makes its window and tab
// later. On an open sheet both are made now. The sheet keeps a plain pointer, so the page must
// stay alive or leave through its destructor.
void APropertySheet::addPage(APropertyPage* page) {
  m_pages.append(page);
  page->m_pSheet = this;
  if (IsWindow()) {
    page->createPage(this);
    if (auto* tabs = dynamic_cast<CTabCtrl*>(GetDlgItem(AFX_IDC_TAB_CONTROL)))
      tabs->InsertItem(page->GetWindowText());
  }
}

// Null for an index out of range. Others rely on this: an active index of -1 means no active page,
// and stepping past either end of a wizard finds nothing.
APropertyPage* APropertySheet::getPage(int index) const {
  return index >= 0 && index < m_pages.size() ? m_pages[index] : nullptr;
}

APropertyPage* APropertySheet::getActivePage() const { return getPage(m_activeIndex); }

// Must be called before the sheet opens, because OnInitDialog chooses the buttons by this flag.
unsigned APropertySheet::setWizardMode() {
  m_flags |= PSH_WIZARD;
  return m_flags;
}

void APropertySheet::getPageTitle(int index, AString* title) const {
  auto* tabs = dynamic_cast<CTabCtrl*>(GetDlgItem(AFX_IDC_TAB_CONTROL));
  DBG_ASSERT_MSG(tabs && index >= 0 && index < tabs->GetItemCount(), "the tab's title can be read");
  *title = cutTitle(tabs->GetItemText(index));
}

// The tab control has to exist before the pages add their tabs, and the pages need their windows
// before one of them can be activated.
bool APropertySheet::OnInitDialog() {
  SetWindowText(AString::loadString(static_cast<int>(m_captionId)));
  auto add = [&](std::unique_ptr<CWnd> w, const wchar_t* cls, const wchar_t* text, unsigned id) {
    w->Create(cls, text, this, id);
    // The sheet keeps ownership here, while the rest of the code finds these controls by id.
    m_frameControls.push_back(std::move(w));
  };
  add(std::make_unique<CTabCtrl>(), L"SysTabControl32", L"", AFX_IDC_TAB_CONTROL);
  if (isWizard()) {
    add(std::make_unique<CButton>(), L"Button", L"< &Back", ID_WIZBACK);
    add(std::make_unique<CButton>(), L"Button", L"&Next >", ID_WIZNEXT);
    add(std::make_unique<CButton>(), L"Button", L"Finish", ID_WIZFINISH);
    add(std::make_unique<CButton>(), L"Button", L"Cancel", IDCANCEL);
  } else {
    add(std::make_unique<CButton>(), L"Button", L"OK", IDOK);
    add(std::make_unique<CButton>(), L"Button", L"Cancel", IDCANCEL);
    add(std::make_unique<CButton>(), L"Button", L"&Apply", ID_APPLY_NOW);
  }
  auto* tabs = static_cast<CTabCtrl*>(GetDlgItem(AFX_IDC_TAB_CONTROL));
  // Tabs are added in page order, because setActivePage uses one index for both the page and its
  // tab.
  for (APropertyPage* page : m_pages) {
    page->createPage(this);
    tabs->InsertItem(page->GetWindowText());
  }
  // Armed again at each opening, just before the first page is activated, so that this activation
  // is not journaled.
  m_firstActivationPending = true;
  setActivePage(static_cast<int>(m_firstPage));
  return true;
}

// Returns false and leaves the active page as it was when the index is out of range, the page has
// no window, or the old page refuses to be left.
bool APropertySheet::setActivePage(int index) {
  APropertyPage* page = getPage(index);
  if (!page || !page->IsWindow()) return false;
  if (APropertyPage* old = getActivePage(); old && old != page) {
    // By default this reads the old page's controls back, so a refused value keeps that page
    // active. Choosing the page that is already active skips this check but still runs
    // OnSetActive.
    if (!old->OnKillActive()) return false;
    old->ShowWindow(SW_HIDE);
  }
  // Set before OnSetActive, so that a page asking the sheet for the active page during its
  // activation finds itself.
  m_activeIndex = index;
  if (auto* tabs = dynamic_cast<CTabCtrl*>(GetDlgItem(AFX_IDC_TAB_CONTROL))) tabs->SetCurSel(index);
  page->ShowWindow(SW_SHOW);
  page->OnSetActive();
  return true;
}

void APropertySheet::onPageSetActive(APropertyPage* page) {
  if (m_firstActivationPending) {
    m_firstActivationPending = false;
    return;
  }
  // Null means there is nothing to journal for this page, and the depth is then left untouched.
  std::unique_ptr<JournalPropPage> event = JournalPropPage::record(page);
  if (!event) return;
  ++journalEventDepth;
  // The destructor lowers the depth again on leaving the function, even by an exception. From
  // depth 2 the event begins and ends at 3, and the depth is then 2 again.
  struct Depth {
    ~Depth() { --journalEventDepth; }
  } depth;
  event->begin(journalEventDepth);
  event->end(journalEventDepth);
}

// The sheet's own messages are answered here and do not reach ADialog::WindowProc, while the rest
// go on to it.
LRESULT APropertySheet::WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case PSM_SETCURSEL: return setActivePage(static_cast<int>(wParam)) ? 1 : 0;
  case PSM_SETWIZBUTTONS: applyWizardButtons(static_cast<unsigned>(lParam)); return 0;
  case PSM_PRESSBUTTON: pressButton(static_cast<unsigned>(wParam)); return 0;
  case PSM_GETTABCONTROL: {
    CWnd* tabs = GetDlgItem(AFX_IDC_TAB_CONTROL);
    return tabs ? static_cast<LRESULT>(tabs->GetSafeHwnd()) : 0;
  }
  default: return ADialog::WindowProc(message, wParam, lParam);
  }
}

// Sets all three states at once, so a flag left out disables its button. Flags of 0x3 enable Back
// and Next and disable Finish. A sheet that is not a wizard lacks these controls, and nothing
// happens.
void APropertySheet::applyWizardButtons(unsigned flags) {
  if (CWnd* back = GetDlgItem(ID_WIZBACK)) back->EnableWindow((flags & PSWIZB_BACK) != 0);
  if (CWnd* next = GetDlgItem(ID_WIZNEXT)) next->EnableWindow((flags & PSWIZB_NEXT) != 0);
  if (CWnd* finish = GetDlgItem(ID_WIZFINISH)) finish->EnableWindow((flags & PSWIZB_FINISH) != 0);
}

// Goes straight to onCommand with the matching id, so a page's press has the effect of the button.
// Numbers without a case, such as 4, are ignored.
void APropertySheet::pressButton(unsigned button) {
  switch (button) {
  case PSBTN_BACK: onCommand(static_cast<int>(ID_WIZBACK)); break;
  case PSBTN_NEXT: onCommand(static_cast<int>(ID_WIZNEXT)); break;
  case PSBTN_FINISH: onCommand(static_cast<int>(ID_WIZFINISH)); break;
  case PSBTN_OK: onCommand(IDOK); break;
  case PSBTN_CANCEL: onCommand(IDCANCEL); break;
  default: break;
  }
}

void APropertySheet::onCommand(int id) {
  switch (id) {
  case IDOK:
  case ID_WIZFINISH:
    // Each page that has a window is read back, not just the active one. The first refusal returns
    // and keeps the sheet open, though pages before it have already stored their values.
    for (APropertyPage* page : m_pages)
      if (page->IsWindow() && !page->UpdateData(true)) return;
    // The end code is the button's id, so a finished wizard ends with ID_WIZFINISH and not IDOK. A
    // caller must test for the one that fits.
    EndDialog(id);
    return;
  case ID_APPLY_NOW:
    // Only the active page is read back, and the sheet stays open whatever the result.
    if (APropertyPage* page = getActivePage()) page->UpdateData(true);
    return;
  // On the last page the next index has no page, so setActivePage returns false and the page
  // stays. Back on the first page does the same with -1.
  case ID_WIZNEXT: setActivePage(m_activeIndex + 1); return;
  case ID_WIZBACK: setActivePage(m_activeIndex - 1); return;
  default: ADialog::onCommand(id);
  }
}

void APropertySheet::onNotification(int id, unsigned code) {
  // The code arrives as unsigned and is cast back to int for the comparison, since the tab
  // control's notification codes are negative.
  if (static_cast<unsigned>(id) != AFX_IDC_TAB_CONTROL || static_cast<int>(code) != TCN_SELCHANGE)
    return;
  auto* tabs = static_cast<CTabCtrl*>(GetDlgItem(AFX_IDC_TAB_CONTROL));
  setActivePage(tabs->GetCurSel());
}

// --- pages ---------------------------------------------------------------------------------------

APropertyPage::APropertyPage(unsigned templateId, unsigned captionId, bool journaled)
    : m_templateId(templateId), m_captionId(captionId) {
  // The core exists from construction, before the page has a window, so messages during window
  // creation already pass through it.
  m_pCore.reset(
      new MFCDialogCore(this, templateId, journaled, JournalDialog::Page, MFCDialogCore::NotModal));
}

APropertyPage::APropertyPage() = default;

// The sheet pointer is null when the sheet went first, and then there is no list to leave. The
// window is destroyed before the controls and the core, because WindowProc may still use the core
// until then.
APropertyPage::~APropertyPage() {
  // A page that goes before its sheet leaves it.
  if (m_pSheet) {
    const int index = m_pSheet->m_pages.find(this);
    if (index >= 0) m_pSheet->m_pages.removeAt(index);
    if (m_pSheet->m_activeIndex >= m_pSheet->m_pages.size()) m_pSheet->m_activeIndex = -1;
  }
  CWnd::DestroyWindow();
  m_controls.clear();
  m_pCore.reset();
}

// May be called again for a page that already has its window, and then succeeds without making
// anything twice.
bool APropertyPage::createPage(APropertySheet* sheet) {
  m_pSheet = sheet;
  if (IsWindow()) return true;
  if (!Create(L"#32770", AString::loadString(static_cast<int>(m_captionId)), sheet, m_templateId,
              false))
    return false;
  createTemplateControls(*this, m_templateId, m_controls);
  // Comes after the controls are made, since the base version fills them from the fields. Its
  // result does not affect the success of createPage.
  OnInitDialog();
  return true;
}

bool APropertyPage::UpdateData(bool saveAndValidate) {
  return runDataExchange(this, saveAndValidate, [this](CDataExchange* dx) { DoDataExchange(dx); });
}

// An override must call this version, or the activation is not reported to the sheet and so not
// journaled.
bool APropertyPage::OnSetActive() {
  DBG_ASSERT_MSG(m_pSheet != nullptr, "a page is active only in its sheet");
  m_pSheet->onPageSetActive(this);
  return true;
}

void APropertyPage::setWizardButtons(unsigned flags) {
  // Posted rather than sent, so the buttons change when the message loop next runs, after the
  // current activation has finished. The flags travel in lParam, where the sheet's WindowProc
  // reads them.
  if (m_pSheet) m_pSheet->PostMessage(PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags));
}

// Empty when the page has no sheet, or when the sheet has no Next button because it is not a
// wizard.
AString APropertyPage::getNextText() const {
  CWnd* next = m_pSheet ? m_pSheet->GetDlgItem(ID_WIZNEXT) : nullptr;
  return next ? next->GetWindowText() : AString();
}

void APropertyPage::setNextText(const AString& text) {
  if (CWnd* next = m_pSheet ? m_pSheet->GetDlgItem(ID_WIZNEXT) : nullptr) next->SetWindowText(text);
}

void APropertyPage::pressButton(unsigned button) {
  // Sent, not posted, so the press has been handled when this returns. The sheet may by then show
  // another page or have been ended.
  if (m_pSheet) m_pSheet->SendMessage(PSM_PRESSBUTTON, button, 0);
}

// The id is looked up on the sheet, not on the page, so this reaches the sheet's buttons and not
// the page's own controls.
void APropertyPage::enableButton(bool enable, unsigned controlId) {
  if (CWnd* c = m_pSheet ? m_pSheet->GetDlgItem(controlId) : nullptr) c->EnableWindow(enable);
}

// Unlike a dialog bar, a page reports commands and notifications as handled even for an id it has
// no control for. Only an update request for such an id returns false.
bool APropertyPage::OnCmdMsg(unsigned id, int code, void* extra) {
  if (dispatchOwn(id, code, extra)) return true;
  if (code == CN_UPDATE_COMMAND_UI) {
    CWnd* c = GetDlgItem(id);
    if (extra) static_cast<CCmdUI*>(extra)->Enable(c ? c->IsWindowEnabled() : false);
    return c != nullptr;
  }
  if (code == CN_COMMAND)
    onCommand(static_cast<int>(id));
  else
    onNotification(static_cast<int>(id), static_cast<unsigned>(code));
  return true;
}

LRESULT APropertyPage::WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) {
  auto handle = [&]() -> LRESULT { return CWnd::WindowProc(message, wParam, lParam); };
  // A page made by the default constructor has no core, and its messages go directly to CWnd.
  return m_pCore ? m_pCore->windowMessage(message, wParam, lParam, handle) : handle();
}
