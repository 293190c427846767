// The journaled dialog: a window of real controls made from its template. Where the user
// would click, the playing journal or the answer source acts; the window procedure keeps
// the journaling protocol around every message.

#include "dialogs/ADialog.h"

#include "dialogs/DialogTemplate.h"
#include "frame/ControlDriver.h"
#include "frame/Controls.h"
#include "frame/MessageQueue.h"
#include "frame/WinApp.h"
#include "journal/JournalMgr.h"
#include "shell/document/MFCDoc.h"
#include "shell/journaling/MFCDialogCore.h"
#include "tarnel/Debug.h"

#include <cstdint>

namespace {
// A source that keeps answering without ever ending the dialog (stepping through messages,
// say) is cut off here, and the dialog is cancelled.
constexpr int kMaxAnswersPerRun = 1000;

uint64_t s_nextSerial = 1;
} // namespace

Arr<ADialog*> ADialog::s_dialogBoxes;

ADialog::ADialog(unsigned templateId, CWnd* parent, bool journaled)
    : m_templateId(templateId), m_pParent(parent), m_serial(s_nextSerial++) {
  s_dialogBoxes.append(this);
  m_pCore.reset(new MFCDialogCore(this, templateId, journaled, JournalDialog::Modeless,
                                  MFCDialogCore::NotModal));
}

ADialog::~ADialog() {
  int index = s_dialogBoxes.find(this);
  if (index >= 0) s_dialogBoxes.removeAt(index);
  CWnd::DestroyWindow();
  m_controls.clear();
  m_pCore.reset();
}

ADialog* ADialog::findDialog(unsigned templateId) {
  for (ADialog* d : s_dialogBoxes)
    if (d->m_templateId == templateId) return d;
  return nullptr;
}

// --- controls ----------------------------------------------------------------------------------

AString ADialog::getControlText(int id) const {
  CWnd* c = getControl(id);
  return c ? c->GetWindowText() : AString();
}

void ADialog::setControlText(int id, const AString& text) {
  if (CWnd* c = getControl(id)) c->SetWindowText(text);
}

void ADialog::showControl(int id, bool show) {
  if (CWnd* c = getControl(id)) c->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void ADialog::enableControl(int id, bool enable) {
  if (CWnd* c = getControl(id)) c->EnableWindow(enable);
}

bool ADialog::isControlOffered(int id) const {
  CWnd* c = getControl(id);
  return c && c->IsWindowVisible() && c->IsWindowEnabled();
}

// --- data exchange ------------------------------------------------------------------------------

bool ADialog::UpdateData(bool saveAndValidate) {
  return runDataExchange(this, saveAndValidate, [this](CDataExchange* dx) { DoDataExchange(dx); });
}

// --- the window ---------------------------------------------------------------------------------

bool ADialog::openWindow() {
  m_controls.clear();
  const DialogTemplate* t = findDialogTemplate(m_templateId);
  CWnd* parent = m_pParent && m_pParent->IsWindow() ? m_pParent : nullptr;
  // The dialog is a top-level window owned by its parent; its controls are its children.
  (void)parent;
  if (!Create(L"#32770", t && t->caption ? t->caption : L"", nullptr, 0, true)) return false;
  createTemplateControls(*this, m_templateId, m_controls);
  m_answersThisRun = 0;
  OnInitDialog();
  return true;
}

bool ADialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

void ADialog::OnOK() {
  if (!UpdateData(true)) return;
  EndDialog(IDOK);
}

void ADialog::OnCancel() { EndDialog(IDCANCEL); }

void ADialog::EndDialog(int code) {
  if (m_inModalRun) {
    if (!m_modalEnded) {
      m_modalEnded = true;
      m_endCode = code;
    }
    EndModalLoop(*this, code);
    return;
  }
  closeWindow();
}

void ADialog::closeWindow() {
  if (!IsWindow()) return;
  CWnd::DestroyWindow();
  m_controls.clear();
  PostNcDestroy();
}

void ADialog::updateDialogControls() {
  for (CWnd* child : getChildrenInTabOrder()) {
    const unsigned id = child->GetDlgCtrlID();
    if (id == 0) continue;
    CCmdUI ui(id);
    if (dispatchOwn(id, CN_UPDATE_COMMAND_UI, &ui) && ui.m_bEnableChanged)
      child->EnableWindow(ui.m_bEnabled);
  }
}

LRESULT ADialog::OnKickIdle(WPARAM, LPARAM) {
  updateDialogControls();
  return 0;
}

bool ADialog::OnCmdMsg(unsigned id, int code, void* extra) {
  if (dispatchOwn(id, code, extra)) return true;
  if (code == CN_UPDATE_COMMAND_UI) {
    // A button is as enabled as its window; Escape and Enter always reach the dialog.
    CWnd* c = getControl(static_cast<int>(id));
    if (extra) static_cast<CCmdUI*>(extra)->Enable(c ? c->IsWindowEnabled() : true);
    return true;
  }
  if (code == CN_COMMAND) {
    onCommand(static_cast<int>(id));
    return true;
  }
  onNotification(static_cast<int>(id), static_cast<unsigned>(code));
  return true;
}

void ADialog::onCommand(int id) {
  if (id == IDOK)
    OnOK();
  else if (id == IDCANCEL)
    OnCancel();
}

LRESULT ADialog::WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) {
  // A click gives its control the focus before it is handled and journaled.
  if (message == WM_COMMAND && HIWORD(wParam) == 0 && LOWORD(wParam) != 0 && lParam != 0)
    if (CWnd* control = GetDlgItem(LOWORD(wParam)))
      SendMessage(WM_NEXTDLGCTL, control->GetSafeHwnd(), 1);
  auto handle = [&]() -> LRESULT {
    switch (message) {
    case WM_NEXTDLGCTL: {
      CWnd* target = lParam ? CWnd::FromHandle(static_cast<HWND>(wParam)) : nullptr;
      if (target) target->SetFocus();
      return 0;
    }
    case WM_KICKIDLE: return OnKickIdle(wParam, lParam);
    case WM_NCACTIVATE: return OnNcActivate(wParam != 0) ? 1 : 0;
    case WM_CLOSE: pressEscape(); return 0;
    default: return CWnd::WindowProc(message, wParam, lParam);
    }
  };
  LRESULT result = m_pCore ? m_pCore->windowMessage(message, wParam, lParam, handle) : handle();
  if (message == WM_KICKIDLE && m_inModalRun && IsWindow())
    return result ? result : modalIdleTurn();
  return result;
}

DialogQuestion ADialog::getQuestion() const {
  DialogQuestion q;
  q.kind = DialogQuestion::Dialog;
  q.id = m_templateId;
  q.dialog = this;
  q.window = const_cast<ADialog*>(this);
  bool textTaken = false;
  for (CWnd* c : getChildrenInTabOrder()) {
    if (!textTaken && dynamic_cast<CEdit*>(c)) {
      q.text = c->GetWindowText();
      textTaken = true;
    }
    auto* b = dynamic_cast<CButton*>(c);
    if (b && b->getKind() == CButton::PushButton && c->IsWindowVisible() && c->IsWindowEnabled())
      q.buttons.append(DialogButton{static_cast<int>(c->GetDlgCtrlID()), c->GetWindowText()});
  }
  return q;
}

void ADialog::pressEscape() {
  CWnd* cancel = getControl(IDCANCEL);
  const bool fromButton = cancel && cancel->IsWindowEnabled() && cancel->IsWindowVisible();
  SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
              fromButton ? static_cast<LPARAM>(cancel->GetSafeHwnd()) : 0);
}

void ADialog::pressAnswer() {
  AnswerSource* source = getAnswerSource();
  const uint64_t serial = m_serial;
  // No answer is taken as Cancel.
  const int answer = source ? source->answer(getQuestion()).value_or(IDCANCEL) : IDCANCEL;
  // The source's actions on the controls may have ended (and deleted) the dialog.
  if (!findBySerial(serial) || !IsWindow()) return;
  // The source's actions are followed by the idle pass a user's next click would follow,
  // so that the button is as enabled as the actions left it.
  updateDialogControls();
  if (answer != IDCANCEL) {
    if (isControlOffered(answer) && dynamic_cast<CButton*>(getControl(answer))) {
      ControlDriver::click(*this, static_cast<unsigned>(answer));
      return;
    }
    dbgWarn(__LINE__, __FILE__, "the answer names no control the dialog offers",
            "the dialog is cancelled");
  }
  pressEscape();
}

LRESULT ADialog::modalIdleTurn() {
  // A playing journal answered this turn when an event played (the result above).
  if (++m_answersThisRun > kMaxAnswersPerRun) {
    dbgWarn(__LINE__, __FILE__, "the answers never ended the dialog", "it is cancelled");
    EndDialog(IDCANCEL);
    return 1;
  }
  pressAnswer();
  return 1;
}

int ADialog::doModal() {
  m_inModalRun = true;
  m_modalEnded = false;
  m_endCode = IDCANCEL;
  int result = IDCANCEL;
  {
    MFCDialogCore::ModalScope modal(*m_pCore);
    struct EndRun {
      ADialog& d;
      ~EndRun() {
        d.m_inModalRun = false;
        d.closeWindow();
      }
    } endRun{*this};
    if (openWindow()) result = m_modalEnded || !IsWindow() ? m_endCode : RunModalLoop(*this);
    if (m_modalEnded) result = m_endCode;
  }
  return result;
}

int ADialog::create(unsigned templateId, CWnd* parent) {
  m_templateId = templateId;
  m_pParent = parent;
  uint64_t serial = m_serial;
  if (!openWindow()) return 0;
  // OnInitDialog may already have closed (and deleted) it.
  if (findBySerial(serial) && IsWindow())
    postQueuedFunction(&ADialog::runPostedAnswer,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(serial)));
  return 1;
}

ADialog* ADialog::findBySerial(uint64_t serial) {
  for (ADialog* d : s_dialogBoxes)
    if (d->m_serial == serial) return d;
  return nullptr;
}

void ADialog::runPostedAnswer(void* serial) {
  answerModeless(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(serial)));
}

void ADialog::answerModeless(uint64_t serial) {
  // While a journal plays, its recorded clicks answer the window.
  if (JournalMgr::isNowPlaying() && !getAnswerSource()) return;
  // A handler may delete the dialog: look it up again before every press.
  for (int asked = 0;; ++asked) {
    ADialog* d = findBySerial(serial);
    if (!d || !d->IsWindow() || d->m_inModalRun) return;
    if (asked < kMaxAnswersPerRun) {
      d->pressAnswer();
      continue;
    }
    dbgWarn(__LINE__, __FILE__, "the answers never ended the dialog", "it is cancelled");
    d->onCommand(IDCANCEL);
    if ((d = findBySerial(serial)) && d->IsWindow()) d->closeWindow();
    return;
  }
}
