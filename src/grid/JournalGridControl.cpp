// Dialog grids in the journal: their actions as control events of the hosting dialog.

#include "grid/JournalGridControl.h"

#include "frame/FrameMessages.h"
#include "grid/AGrid.h"
#include "journal/JournalMgr.h"
#include "shell/journaling/MFCDialogCore.h"

namespace {
// The same two strings build the owner in write() and measure it in fromOwner(), so changing
// either one changes what a recorded line looks like and how it is split on replay.
const wchar_t* const kOwnerPrefix = L"Control; ";
const wchar_t* const kOwnerSeparator = L"; ";
} // namespace

// --- the core ---

std::unique_ptr<JournalEvent>
JournalGridCoreControl::makeEvent(std::unique_ptr<JournalGridAction> action) {
  // A grid without an owner object or without a dialog core yields no event, and the action passed
  // in is destroyed on return.
  MFCDialogCore* core = m_pGrid ? m_pGrid->getDialogCore() : nullptr;
  if (!core) return nullptr;
  std::unique_ptr<JournalDialogLocator> locator =
      JournalDialogLocator::create(core->windowType(), core->dialogId());
  if (CWnd* window = core->dialogWindow()) locator->setTitle(window->GetWindowText());
  // The event belongs to the same journal file as its action, so the pointer is taken while the
  // action is still held here.
  JournalFile* file = action->getFile();
  return std::make_unique<JournalGridControl>(file, std::move(locator), m_pGrid->controlId(),
                                              std::move(action));
}

// --- the event ---

JournalGridControl::JournalGridControl(JournalFile* file,
                                       std::unique_ptr<JournalDialogLocator> locator,
                                       unsigned controlId,
                                       std::unique_ptr<JournalGridAction> action)
    : JournalDialogControl(Grid, file, std::move(locator), controlId),
      m_pAction(std::move(action)) {}

JournalGridControl::~JournalGridControl() = default;

// Builds the owner in front of the action's line: dialog descriptor "Dlg" and control descriptor
// "1164" give "Control; Dlg; 1164". Without a locator the dialog part is empty, but both
// separators stay.
void JournalGridControl::write(JournalOutput& out) {
  if (!m_pAction) return;
  const AString dialog = getLocator() ? getLocator()->descriptor() : AString();
  m_pAction->writeLine(out,
                       AString(kOwnerPrefix) + dialog + AString(kOwnerSeparator) + descriptor());
}

// Replays in three stages: find the live dialog and control, check that the control is a grid,
// then hand its journaling core to the action. Each stage returns early on failure, so the idle
// message is sent only after a successful replay.
void JournalGridControl::play() {
  if (!m_pAction) return;
  CWnd* control = nullptr;
  MFCDialogCore* core = playCore(&control);
  if (!core) return;
  // The cast also gives null for a null control, so one test covers a missing control, another
  // kind of window and a grid window that has no grid yet.
  auto* window = dynamic_cast<AGridWnd*>(control);
  if (!window || !window->grid()) {
    JournalMgr::reportOutOfSequenceAndStopPlayback(
        AString::format(L"on Grid , control %s is no grid", descriptor().c_str()), getLine());
    return;
  }
  // The action takes over this event's line number before it runs, so that both refer to the same
  // journal line.
  m_pAction->setLine(getLine());
  if (!m_pAction->playOn(window->grid()->getJournalGridCore())) return;
  core->replayMessage(WM_KICKIDLE, 0, 0);
}

std::unique_ptr<JournalGridControl>
JournalGridControl::fromOwner(JournalFile* file, const AString& owner,
                              std::unique_ptr<JournalGridAction> action, AString* error) {
  const std::wstring& text = owner.wstr();
  // A dialog's title may hold "; ", a control descriptor never does: split at the last.
  const size_t at = text.rfind(kOwnerSeparator);
  // The owner still carries its leading "Control; ", which is skipped by length. In "Control; Dlg;
  // 1164" the prefix is 9 long and the last separator is at 12, giving "Dlg" and "1164". In
  // "Control; 1164" the last separator is the prefix's own at 7, below 9, so the owner is refused.
  const size_t prefix = std::wstring(kOwnerPrefix).size();
  if (at == std::wstring::npos || at < prefix) {
    *error =
        AString(L"on Grid , the owner \"") + owner + AString(L"\" names no dialog and control");
    return nullptr;
  }
  const AString dialog(text.substr(prefix, at - prefix));
  // The 2 is the length of kOwnerSeparator and has to follow it if the separator changes.
  const AString control(text.substr(at + 2));
  int id = 0;
  if (!JournalItem::idOfDescriptor(control, id)) {
    *error = AString::format(L"on Grid , no control id in \"%ls\"", control.c_str());
    return nullptr;
  }
  std::unique_ptr<JournalDialogLocator> locator;
  // An unknown dialog type arrives as an exception; it is turned into the same null result and
  // error text as the other failures, so the caller has one way to test.
  try {
    locator = JournalDialogLocator::fromDescriptor(dialog);
  } catch (const UnknownDialogType&) {
    *error = AString::format(L"on Grid , unknown window in \"%ls\"", dialog.c_str());
    return nullptr;
  }
  return std::make_unique<JournalGridControl>(file, std::move(locator), static_cast<unsigned>(id),
                                              std::move(action));
}

void registerGridControlEvents() {
  // A function-local static is initialized once, so repeated calls do not set the factory again.
  static const bool registered = [] {
    JournalDialogControl::setGridFactory([](JournalFile* file,
                                            std::unique_ptr<JournalDialogLocator> locator,
                                            unsigned id) -> JournalDialogControl* {
      // The event is made without an action, so its write() and play() return at once. The raw
      // pointer hands ownership to whoever calls the factory.
      return new JournalGridControl(file, std::move(locator), id);
    });
    return true;
  }();
  (void)registered;
}
