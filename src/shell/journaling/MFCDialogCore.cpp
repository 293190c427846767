// The journaling core of a window. While a journal records, the notifications of the
// window's controls go to one pending control event per control until one of them is worth
// a line; the event is then handed to the window, which opens it around its own handling of
// the message. While a journal plays, the cores inside modal loops form a stack linked
// through their modal parents: a replayed event meant for a modal dialog finds it on top,
// and the events recorded inside the dialog play from its idle turns.

#include "shell/journaling/MFCDialogCore.h"

#include "frame/Wnd.h"
#include "journal/JournalFile.h"
#include "journal/JournalMgr.h"
#include "shell/journaling/JournalControl.h"
#include "tarnel/Debug.h"

MFCDialogCore* MFCDialogCore::s_pModalTop = nullptr;

MFCDialogCore::MFCDialogCore(CWnd* window, unsigned dialogId, bool journaled,
                             JournalDialog::DialogType type, Modality modality)
    : m_dialogId(dialogId), m_pWindow(window), m_windowType(type), m_modality(modality),
      m_journaled(journaled) {}

MFCDialogCore::~MFCDialogCore() {
  m_handlers.clear();
  if (m_modality != InModal) return;
  // A window torn down inside its modal loop must not leave the stack pointing at it.
  if (s_pModalTop == this) {
    s_pModalTop = m_pModalParent;
  } else {
    for (MFCDialogCore* c = s_pModalTop; c; c = c->m_pModalParent)
      if (c->m_pModalParent == this) c->m_pModalParent = m_pModalParent;
  }
}

// --- recording ---------------------------------------------------------------------------------

std::unique_ptr<JournalControl> MFCDialogCore::fyiDialogMessage(unsigned message, WPARAM wParam,
                                                                LPARAM lParam) {
  // Menus and accelerators send no control window; id 0 is no control.
  if (message != WM_COMMAND || LOWORD(wParam) == 0 || lParam == 0) return nullptr;
  return fieldCommandMessage(LOWORD(wParam), HIWORD(wParam), static_cast<HWND>(lParam));
}

std::unique_ptr<JournalControl>
MFCDialogCore::fieldCommandMessage(unsigned controlId, unsigned notifyCode, HWND control) {
  if (controlId == 0 || control == 0) return nullptr;
  int index = -1;
  JournalControl* handler = accessControlHandler(controlId, index);
  if (!handler || !handler->fieldCommand(this, notifyCode, control)) return nullptr;
  return takeHandler(index);
}

std::unique_ptr<JournalControl> MFCDialogCore::fieldCharMessage(unsigned controlId,
                                                                unsigned character,
                                                                unsigned repeatCount,
                                                                unsigned flags) {
  if (controlId == 0) return nullptr;
  int index = -1;
  JournalControl* handler = accessControlHandler(controlId, index);
  if (!handler || !handler->fieldChar(this, character, repeatCount, flags)) return nullptr;
  return takeHandler(index);
}

std::unique_ptr<JournalControl> MFCDialogCore::takeHandler(int index) {
  std::unique_ptr<JournalControl> event = std::move(m_handlers[static_cast<size_t>(index)]);
  m_handlers.erase(m_handlers.begin() + index);
  return event;
}

JournalControl* MFCDialogCore::accessControlHandler(unsigned controlId, int& index) {
  index = -1;
  JournalFile* recording = JournalMgr::recordingFile();
  if (!m_journaled || !recording) return nullptr;
  for (size_t i = 0; i < m_handlers.size(); ++i) {
    JournalControl* handler = m_handlers[i].get();
    if (handler->getControlId() != controlId) continue;
    // A handler made for a journal that has been closed since would write into it.
    if (handler->getFileSerial() == recording->getFileSerial()) {
      index = static_cast<int>(i);
      return handler;
    }
    m_handlers.erase(m_handlers.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  JournalControl* handler = JournalControl::recordForDialogItem(this, controlId);
  if (!handler) return nullptr;
  m_handlers.emplace_back(handler);
  index = static_cast<int>(m_handlers.size()) - 1;
  return handler;
}

LRESULT MFCDialogCore::windowMessage(unsigned message, WPARAM wParam, LPARAM lParam,
                                     const std::function<LRESULT()>& handle) {
  const bool isDialog =
      m_windowType != JournalDialog::ToolBar && m_windowType != JournalDialog::View;
  std::unique_ptr<JournalControl> event;
  if (m_journaled) {
    if (isDialog)
      event = fyiDialogMessage(message, wParam, lParam);
    else if (message == WM_COMMAND && lParam != 0)
      event = fieldCommandMessage(LOWORD(wParam), HIWORD(wParam), static_cast<HWND>(lParam));
  }
  // The event is open one level deeper while the window handles the message, whatever the
  // handler opens meanwhile; it ends, and the depth comes back, on every path.
  struct Bracket {
    JournalControl* event;
    int depth = 0;
    explicit Bracket(JournalControl* e) : event(e) {
      if (!event) return;
      depth = ++journalEventDepth;
      event->begin(depth);
    }
    ~Bracket() {
      if (!event) return;
      event->end(depth);
      --journalEventDepth;
    }
  } bracket(event.get());
  LRESULT result = handle ? handle() : 0;
  if (isDialog && message == WM_KICKIDLE && JournalMgr::isNowPlaying() && fyiKickIdle() &&
      result == 0)
    result = 1;
  return result;
}

// --- modal loops and playback --------------------------------------------------------------------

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
  if (m_modality == InModal) {
    if (m_pModalParent || s_pModalTop == this)
      dbgCrash(__LINE__, __FILE__, "a window is put on the modal stack twice");
    m_pModalParent = s_pModalTop;
    s_pModalTop = this;
  }
  JournalFile* playing = JournalMgr::playingFile();
  m_pModalEvent = playing ? playing->getPlayingEvent() : nullptr;
}

void MFCDialogCore::popModalStack() {
  JournalFile* playing = JournalMgr::playingFile();
  if (playing && m_pModalEvent) playing->setPlayingEvent(m_pModalEvent);
  m_pModalEvent = nullptr;
  if (m_modality == InModal) {
    if (s_pModalTop != this)
      dbgCrash(__LINE__, __FILE__, "a modal window ends that is not the innermost one");
    s_pModalTop = m_pModalParent;
    m_pModalParent = nullptr;
  }
}

bool MFCDialogCore::fyiKickIdle() {
  JournalFile* playing = JournalMgr::playingFile();
  if (!m_pModalEvent || !m_journaled || !playing || playing->isAborted()) return false;
  bool pending = false;
  for (int i = m_pModalEvent->pendingStart(); i < m_pModalEvent->childCount() && !pending; ++i) {
    JournalEvent* c = m_pModalEvent->child(i);
    pending = c->isPending() && !c->isHint();
  }
  // With nothing left to play the file reports that the journal does not complete the
  // dialog; the abort then unwinds through the modal loop.
  playing->playPendingChildren(m_pModalEvent);
  playing->checkAbort();
  return pending;
}

void MFCDialogCore::fyiDialogHandledMessage(MFCDialogCore* core, unsigned message, WPARAM, LPARAM) {
  if (core && message == WM_KICKIDLE && JournalMgr::isNowPlaying()) core->fyiKickIdle();
}

LRESULT MFCDialogCore::replayMessage(unsigned message, WPARAM wParam, LPARAM lParam) {
  if (!m_pWindow || !m_pWindow->IsWindow()) return 0;
  // A modal window's loop is where the message must arrive, so that the replay returns
  // before the dialog's handler ends it.
  if (m_modality == InModal || m_windowType == JournalDialog::Page)
    return m_pWindow->PostMessage(message, wParam, lParam) ? 1 : 0;
  return m_pWindow->SendMessage(message, wParam, lParam);
}
