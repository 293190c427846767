/// \file MFCDialogCore.h
/// The journaling core that every journaled window owns (dialogs, dialog bars, property
/// sheets and pages, view windows): its control events while a journal records, and the
/// stack of windows inside a modal loop through which a playing journal finds them again.
#pragma once

#include "frame/FrameMessages.h"
#include "shell/journaling/JournalDialog.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CWnd;
class JournalControl;
class JournalEvent;

/// How an owner uses its core:
///  - construct it with the window (dialog id, journaled, window type as its kind needs);
///  - run every message of the window through `windowMessage`, which records the control
///    event a message gives around the framework's handling of it, and lets the events
///    recorded inside a modal dialog play from its idle turn (`WM_KICKIDLE`);
///  - bracket its modal loop with a `ModalScope`, so that the window is on the modal stack
///    exactly while the loop runs, also when a playback abort is thrown through it;
///  - deliver replayed messages with `replayMessage`.
/// Control events come from the factory that `JournalControl::setDialogItemFactory`
/// installs; with none, nothing is recorded.
class MFCDialogCore {
public:
  enum Modality : int32_t {
    NotModal = 0, ///< not inside a modal loop
    InModal = 1,  ///< inside doModal
  };
  /// The id of a view window's core, which names no resource.
  static constexpr unsigned kViewDialogId = 100003;

  MFCDialogCore(CWnd* window, unsigned dialogId, bool journaled, JournalDialog::DialogType type,
                Modality modality);
  /// For an owner that is not a window of the framework (yet): no window, no controls.
  MFCDialogCore(unsigned dialogId, bool journaled, JournalDialog::DialogType type,
                Modality modality)
      : MFCDialogCore(nullptr, dialogId, journaled, type, modality) {}
  /// Deletes the pending control events; a core destroyed while on the modal stack takes
  /// itself off it.
  virtual ~MFCDialogCore();
  MFCDialogCore(const MFCDialogCore&) = delete;
  MFCDialogCore& operator=(const MFCDialogCore&) = delete;

  unsigned dialogId() const { return m_dialogId; }
  CWnd* dialogWindow() const { return m_pWindow; }
  void setDialogWindow(CWnd* window) { m_pWindow = window; }
  JournalDialog::DialogType windowType() const { return m_windowType; }
  void windowType(JournalDialog::DialogType type) { m_windowType = type; }
  Modality modality() const { return m_modality; }
  void setModality(Modality modality) { m_modality = modality; }
  bool journalingEnabled() const { return m_journaled; }
  MFCDialogCore* modalParent() const { return m_pModalParent; }
  void modalParent(MFCDialogCore* parent) { m_pModalParent = parent; }
  /// The event being played when the window's modal loop began (null when not playing).
  JournalEvent* modalEvent() const { return m_pModalEvent; }

  // --- recording ---------------------------------------------------------------------------
  /// A message of a dialog, sheet or page: only a WM_COMMAND from a control (a non-zero id
  /// and the control's window) can give a control event; anything else gives null.
  std::unique_ptr<JournalControl> fyiDialogMessage(unsigned message, WPARAM wParam, LPARAM lParam);
  /// A control's command notification (dialog bars and view windows call it directly): the
  /// control's event when it records this notification, handed over to the caller, who
  /// begins and ends it; otherwise null, and the event stays pending for the next one.
  std::unique_ptr<JournalControl> fieldCommandMessage(unsigned controlId, unsigned notifyCode,
                                                      HWND control);
  /// The same for a character typed into a control.
  std::unique_ptr<JournalControl> fieldCharMessage(unsigned controlId, unsigned character,
                                                   unsigned repeatCount, unsigned flags);
  /// The pending event of the control (made when there is none) and its index; null when
  /// nothing records, journaling is off, or the factory makes none. Still owned by the core.
  JournalControl* accessControlHandler(unsigned controlId, int& index);
  /// The pending control events, in the order they were made.
  int pendingHandlerCount() const { return static_cast<int>(m_handlers.size()); }

  /// The owner's handling of one message: the control event it gives (if any) is open one
  /// journal level deeper while `handle` runs and is ended afterwards, on every path;
  /// dialogs, sheets and pages also play their pending events on WM_KICKIDLE. Returns what
  /// `handle` returns (or, on a kick-idle turn where it answers 0, whether an event played).
  LRESULT windowMessage(unsigned message, WPARAM wParam, LPARAM lParam,
                        const std::function<LRESULT()>& handle);

  // --- modal loops and playback --------------------------------------------------------------
  /// Just before the owner's modal loop: Modal, inside the loop, on top of the stack.
  void fyiBeginModal();
  /// Just after it: off the stack, not modal, Modeless (a sheet is Modeless after a run).
  void fyiEndModal();
  /// Begins the modal state for its lifetime and ends it on every path, so that an abort
  /// thrown through the loop leaves no window on the stack.
  class ModalScope {
  public:
    explicit ModalScope(MFCDialogCore& core) : m_core(core) { m_core.fyiBeginModal(); }
    ~ModalScope() { m_core.fyiEndModal(); }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

  private:
    MFCDialogCore& m_core;
  };
  /// The modal loop's idle turn while a journal plays: plays the next pending event
  /// recorded inside this window's modal loop. True when one was there to play.
  bool fyiKickIdle();
  /// For a window procedure that keeps no core of its own: WM_KICKIDLE during playback
  /// goes to the core's `fyiKickIdle`.
  static void fyiDialogHandledMessage(MFCDialogCore* core, unsigned message, WPARAM wParam,
                                      LPARAM lParam);
  /// Delivers a replayed message: posted to a window inside a modal loop or to a property
  /// page (the call returns at once), sent to any other (the window's answer). 0 without a
  /// live window.
  LRESULT replayMessage(unsigned message, WPARAM wParam, LPARAM lParam);

  /// The innermost window inside a modal loop, or null.
  static MFCDialogCore* s_pModalTop;
  static MFCDialogCore* modalStackTop() { return s_pModalTop; }
  static void modalStackTop(MFCDialogCore* core) { s_pModalTop = core; }

protected:
  void pushModalStack();
  void popModalStack();

private:
  std::unique_ptr<JournalControl> takeHandler(int index);

  unsigned m_dialogId;
  CWnd* m_pWindow;
  JournalDialog::DialogType m_windowType;
  Modality m_modality;
  bool m_journaled;
  JournalEvent* m_pModalEvent = nullptr;
  std::vector<std::unique_ptr<JournalControl>> m_handlers;
  MFCDialogCore* m_pModalParent = nullptr;
};
