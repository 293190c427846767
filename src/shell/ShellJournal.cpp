// The shell's journal values, the drop event and the journal host.

#include "shell/ShellJournal.h"

#include "frame/MessageBox.h"
#include "frame/MessageQueue.h"
#include "frame/WinApp.h"
#include "journal/JournalArchive.h"
#include "journal/JournalItem.h"
#include "journal/JournalMgr.h"
#include "journal/JournalOutput.h"
#include "journal/XJournal.h"
#include "shell/CView.h"
#include "shell/MFCDoc.h"
#include "shell/MFCMainFrame.h"

// The base class puts the answer first and the prompt follows; writing and reading must keep this
// same order.
void JournalDataMessageBox::serialize(JournalArchive& ar) {
  JournalDataAnswerBox::serialize(ar);
  if (ar.isWriting())
    ar.writeString(JournalItem::vbQuote(m_prompt));
  else
    ar.readString(m_prompt);
}

// The stored path is relative and the one in memory is resolved again on reading, so a journal
// does not depend on where its folder lies.
void JournalDataFileNameAnswer::serialize(JournalArchive& ar) {
  JournalDataAnswerBox::serialize(ar);
  if (ar.isWriting()) {
    ar.writeString(JournalMgr::relativizePath(m_path));
    return;
  }
  AString text;
  ar.readString(text);
  // An empty text stays empty instead of being resolved into a folder's path.
  m_path = text.isEmpty() ? text : JournalMgr::unrelativizePath(text);
}

// For target MainWnd and view name Level 1 the line reads QelJrn.DropFiles MainWnd , "Level 1".
void JournalDropFiles::write(JournalOutput& out) {
  out << (AString(L"QelJrn.DropFiles ") + m_target + AString(L" , ") + JournalItem::vbQuote(m_viewName) +
          AString(L"\n"));
}

// Passes null where a live drop would give its handle. The target and view name are not consulted
// here, and without a main frame the event does nothing.
void JournalDropFiles::play() {
  if (MFCMainFrame* frame = MFCMainFrame::get()) frame->openDroppedFiles(nullptr);
}

bool ShellJournalHost::hasMainWindow() const { return MFCMainFrame::get() != nullptr; }

void ShellJournalHost::pumpMessages() { PumpMessages(); }

// Without a main frame no route exists to ask, so the command counts as disabled.
bool ShellJournalHost::isCommandEnabled(unsigned commandId) {
  MFCMainFrame* frame = MFCMainFrame::get();
  return frame && isCommandEnabledOnRoute(*frame, commandId);
}

void ShellJournalHost::runCommand(unsigned commandId) {
  // Through the frame's base handling: a replayed command is not recorded again here; the
  // journal records the played journal's commands itself.
  if (MFCMainFrame* frame = MFCMainFrame::get()) frame->OnCommand(MAKEWPARAM(commandId, 0), 0);
}

// Empty when no view is active or the active view has no document.
AString ShellJournalHost::activeDocumentPath() const {
  MFCView* view = getActiveMFCView();
  return view && view->GetDocument() ? view->GetDocument()->GetPathName() : AString();
}

const void* ShellJournalHost::modalTop() const { return nullptr; }

void ShellJournalHost::showReport(const AString& message) {
  // A message box waits for a click, so outside an interactive run the message is dropped.
  if (JournalMgr::isNowRunningInteractively()) AfxMessageBox(message, MB_OK);
}

void registerShellJournal() {
  // The lambda runs only while this static is initialised, so later calls add no class or verb a
  // second time.
  static const bool registered = [] {
    JournalDataClass::add(AString(L"MessageBox"), false);
    JournalDataClass::add(AString(L"File Name"), false);
    JournalDataClass::add(AString(L"MRUFileName"), false);
    JournalDataClass::add(AString(L"Dropped File Name"), true);
    XJournal::addVerb(AString(L"DropFiles"), [](XJournal& x, const XJournal::Args& args) {
      // A script may leave out both arguments: an absent or missing target means the main window,
      // and an absent view name stays empty.
      AString target = args.size() > 0 && !args[0].isMissing() ? x.textArg(args, 0) : AString(L"MainWnd");
      AString view = args.size() > 1 ? x.textArg(args, 1) : AString();
      x.addOpen(new JournalDropFiles(&x.file(), target, view));
      return JournalValue();
    });
    return true;
  }();
  (void)registered;
}
