/// \file MFCDialogCore.h
/// The journaling core that every journaled window owns, here with the stack of windows
/// inside a modal loop, whose top tells the rest of the program that a modal dialog is open.
#pragma once

#include "shell/JournalDialog.h"

#include <cstdint>

/// The core keeps what its window is (template id, window type) and, while the window runs
/// a modal loop, its place on the process-wide modal stack. Recording and playing the
/// window's control events come with the journal.
class MFCDialogCore {
public:
  enum Modality : int32_t {
    NotModal = 0, ///< not inside a modal loop
    InModal = 1,  ///< inside doModal
  };

  MFCDialogCore(unsigned dialogId, bool journaled, JournalDialog::DialogType type,
                Modality modality);
  /// A core destroyed while on the modal stack takes itself off it.
  virtual ~MFCDialogCore();
  MFCDialogCore(const MFCDialogCore&) = delete;
  MFCDialogCore& operator=(const MFCDialogCore&) = delete;

  unsigned dialogId() const { return m_dialogId; }
  JournalDialog::DialogType windowType() const { return m_windowType; }
  void windowType(JournalDialog::DialogType type) { m_windowType = type; }
  Modality modality() const { return m_modality; }
  void setModality(Modality modality) { m_modality = modality; }
  bool journalingEnabled() const { return m_journaled; }
  MFCDialogCore* modalParent() const { return m_pModalParent; }
  void modalParent(MFCDialogCore* parent) { m_pModalParent = parent; }

  /// Just before the owner's modal loop: Modal, inside the loop, on top of the stack.
  void fyiBeginModal();
  /// Just after it: off the stack, Modeless, not modal.
  void fyiEndModal();

  /// The innermost window inside a modal loop, or null.
  static MFCDialogCore* s_pModalTop;
  static MFCDialogCore* modalStackTop() { return s_pModalTop; }
  static void modalStackTop(MFCDialogCore* core) { s_pModalTop = core; }

protected:
  void pushModalStack();
  void popModalStack();

private:
  unsigned m_dialogId;
  JournalDialog::DialogType m_windowType;
  Modality m_modality;
  bool m_journaled;
  MFCDialogCore* m_pModalParent = nullptr;
};
