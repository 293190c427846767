/// \file JournalControl.h
/// The event of an action on one control of a journaled window, as the window's journaling
/// core sees it: pending until the control's notification is worth a journal line.
#pragma once

#include "frame/FrameMessages.h"
#include "journal/JournalEvent.h"

#include <cstdint>

class MFCDialogCore;

/// A control event. The window's core keeps one pending per control id and hands each
/// notification to it; the kinds of control (check box, edit box, list, ...) decide what is
/// recorded and how it replays. They live with the dialogs, which register the factory that
/// classifies a control and makes its event.
class JournalControl : public JournalEvent {
public:
  JournalControl(JournalFile* file, unsigned controlId);

  unsigned getControlId() const { return m_controlId; }
  /// The serial of the file the event was made for (0 for none).
  uint64_t getFileSerial() const { return m_fileSerial; }

  /// A command notification of the control: this event when it is to be journaled now, else
  /// null (the event stays pending and sees the next notification). The base records none.
  virtual JournalControl* fieldCommand(MFCDialogCore* /*core*/, unsigned /*notifyCode*/,
                                       HWND /*control*/) {
    return nullptr;
  }
  /// The same for a character typed into the control.
  virtual JournalControl* fieldChar(MFCDialogCore* /*core*/, unsigned /*character*/,
                                    unsigned /*repeatCount*/, unsigned /*flags*/) {
    return nullptr;
  }

  /// Makes the pending event of one control of the core's window while a journal records;
  /// null when the window has no such control or its kind is not journaled.
  using DialogItemFactory = JournalControl* (*)(MFCDialogCore* core, unsigned controlId);
  /// Installs the factory (null removes it); returns the previous one.
  static DialogItemFactory setDialogItemFactory(DialogItemFactory factory);
  /// The registered factory's event, or null when none is registered.
  static JournalControl* recordForDialogItem(MFCDialogCore* core, unsigned controlId);

private:
  unsigned m_controlId;
  uint64_t m_fileSerial;
};
