// The headless dialog: its window is a list of controls made from the template, and the
// answer source stands where the user's clicks would come from.

#include "dialogs/ADialog.h"

#include "dialogs/DialogTemplate.h"
#include "shell/MFCDialogCore.h"
#include "shell/MFCDoc.h"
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
  m_pCore.reset(new MFCDialogCore(templateId, journaled, JournalDialog::Modeless,
                                  MFCDialogCore::NotModal));
}

ADialog::~ADialog() {
  int index = s_dialogBoxes.find(this);
  if (index >= 0) s_dialogBoxes.removeAt(index);
}

// --- controls ----------------------------------------------------------------------------------

ADialog::Control* ADialog::findControl(int id) {
  for (Control& c : m_controls)
    if (c.id == id) return &c;
  return nullptr;
}

const ADialog::Control* ADialog::getControl(int id) const {
  return const_cast<ADialog*>(this)->findControl(id);
}

AString ADialog::getControlText(int id) const {
  const Control* c = getControl(id);
  return c ? c->text : AString();
}

void ADialog::setControlText(int id, const AString& text) {
  if (Control* c = findControl(id)) c->text = text;
}

void ADialog::showControl(int id, bool show) {
  if (Control* c = findControl(id)) c->visible = show;
}

void ADialog::enableControl(int id, bool enable) {
  if (Control* c = findControl(id)) c->enabled = enable;
}

bool ADialog::isControlOffered(int id) const {
  const Control* c = getControl(id);
  return c && c->visible && c->enabled;
}

// --- the window ---------------------------------------------------------------------------------

void ADialog::openWindow() {
  m_controls.clear();
  if (const DialogTemplate* t = findDialogTemplate(m_templateId))
    for (const DialogControlTemplate& c : t->controls) m_controls.push_back(Control{c.id, AString(c.text)});
  m_windowOpen = true;
  OnInitDialog();
}

bool ADialog::OnInitDialog() { return true; }

void ADialog::OnOK() { EndDialog(IDOK); }
void ADialog::OnCancel() { EndDialog(IDCANCEL); }

void ADialog::EndDialog(int code) {
  if (m_inModalRun) {
    m_modalEnded = true;
    m_endCode = code;
    return;
  }
  DestroyWindow();
}

void ADialog::DestroyWindow() {
  if (!m_windowOpen) return;
  m_windowOpen = false;
  PostNcDestroy();
}

void ADialog::onCommand(int id) {
  if (id == IDOK)
    OnOK();
  else if (id == IDCANCEL)
    OnCancel();
}

DialogQuestion ADialog::getQuestion() const {
  DialogQuestion q;
  q.kind = DialogQuestion::Dialog;
  q.id = m_templateId;
  q.dialog = this;
  bool textTaken = false;
  const DialogTemplate* t = findDialogTemplate(m_templateId);
  for (const Control& c : m_controls) {
    bool isButton = true, isEdit = false;
    if (t)
      for (const DialogControlTemplate& ct : t->controls)
        if (ct.id == c.id) {
          isButton = ct.kind == DialogControlTemplate::Button;
          isEdit = ct.kind == DialogControlTemplate::Edit;
        }
    if (isEdit && !textTaken) {
      q.text = c.text;
      textTaken = true;
    }
    if (isButton && c.visible && c.enabled) q.buttons.append(DialogButton{c.id, c.text});
  }
  return q;
}

void ADialog::pressAnswer() {
  AnswerSource* source = getAnswerSource();
  std::optional<int> answer = source ? source->answer(getQuestion()) : std::nullopt;
  int press = IDCANCEL;
  if (answer) {
    // Escape always works; anything else must be a control the user could press.
    if (*answer == IDCANCEL || isControlOffered(*answer))
      press = *answer;
    else
      dbgWarn(__LINE__, __FILE__, "the answer names no control the dialog offers",
              "the dialog is cancelled");
  }
  onCommand(press);
}

int ADialog::doModal() {
  m_inModalRun = true;
  m_modalEnded = false;
  m_endCode = IDCANCEL;
  m_pCore->fyiBeginModal();
  // The modal state ends with the loop, also when a handler throws.
  struct EndModal {
    ADialog& d;
    ~EndModal() {
      d.m_pCore->fyiEndModal();
      d.m_inModalRun = false;
      d.m_windowOpen = false;
    }
  } endModal{*this};
  openWindow();
  for (int asked = 0; !m_modalEnded; ++asked) {
    if (asked < kMaxAnswersPerRun) {
      pressAnswer();
      continue;
    }
    dbgWarn(__LINE__, __FILE__, "the answers never ended the dialog", "it is cancelled");
    onCommand(IDCANCEL);
    if (!m_modalEnded) EndDialog(IDCANCEL);
  }
  return m_endCode;
}

int ADialog::create(unsigned templateId, CWnd* parent) {
  m_templateId = templateId;
  m_pParent = parent;
  uint64_t serial = m_serial;
  openWindow();
  // OnInitDialog may already have closed (and deleted) it.
  if (findBySerial(serial) && m_windowOpen)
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
  // A handler may delete the dialog: look it up again before every press.
  for (int asked = 0;; ++asked) {
    ADialog* d = findBySerial(serial);
    if (!d || !d->m_windowOpen || d->m_inModalRun) return;
    if (asked < kMaxAnswersPerRun) {
      d->pressAnswer();
      continue;
    }
    dbgWarn(__LINE__, __FILE__, "the answers never ended the dialog", "it is cancelled");
    d->onCommand(IDCANCEL);
    if ((d = findBySerial(serial)) && d->m_windowOpen) d->DestroyWindow();
    return;
  }
}
