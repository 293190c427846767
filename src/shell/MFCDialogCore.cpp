// The modal stack of journaled windows. Each core inside a modal loop links to the one
// below it; the top is what the program asks when it must not open a modeless window.

#include "shell/MFCDialogCore.h"

#include "tarnel/Debug.h"

MFCDialogCore* MFCDialogCore::s_pModalTop = nullptr;

MFCDialogCore::MFCDialogCore(unsigned dialogId, bool journaled, JournalDialog::DialogType type,
                             Modality modality)
    : m_dialogId(dialogId), m_windowType(type), m_modality(modality), m_journaled(journaled) {}

MFCDialogCore::~MFCDialogCore() {
  // A window torn down inside its modal loop (an exception through it) must not leave a
  // dangling top behind.
  if (m_modality == InModal) popModalStack();
}

void MFCDialogCore::fyiBeginModal() {
  m_windowType = JournalDialog::Modal;
  m_modality = InModal;
  pushModalStack();
}

void MFCDialogCore::fyiEndModal() {
  popModalStack();
  m_modality = NotModal;
  m_windowType = JournalDialog::Modeless;
}

void MFCDialogCore::pushModalStack() {
  m_pModalParent = s_pModalTop;
  s_pModalTop = this;
}

void MFCDialogCore::popModalStack() {
  if (s_pModalTop != this) {
    // Loops end innermost first; anything else would leave the stack pointing at a window
    // that has gone.
    dbgWarn(__LINE__, __FILE__, "modal windows ended out of order");
    for (MFCDialogCore* c = s_pModalTop; c; c = c->m_pModalParent)
      if (c->m_pModalParent == this) c->m_pModalParent = m_pModalParent;
  } else {
    s_pModalTop = m_pModalParent;
  }
  m_pModalParent = nullptr;
}
