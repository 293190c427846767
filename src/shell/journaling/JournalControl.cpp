// The factory through which a window's core makes the events of its controls.

#include "shell/journaling/JournalControl.h"

#include "journal/JournalFile.h"

namespace {
JournalControl::DialogItemFactory s_factory = nullptr;
} // namespace

JournalControl::JournalControl(JournalFile* file, unsigned controlId)
    : JournalEvent(file), m_controlId(controlId), m_fileSerial(file ? file->getFileSerial() : 0) {}

JournalControl::DialogItemFactory JournalControl::setDialogItemFactory(DialogItemFactory factory) {
  DialogItemFactory previous = s_factory;
  s_factory = factory;
  return previous;
}

JournalControl* JournalControl::recordForDialogItem(MFCDialogCore* core, unsigned controlId) {
  return s_factory ? s_factory(core, controlId) : nullptr;
}
