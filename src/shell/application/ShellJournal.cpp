// The shell's journal values, the drop event and the journal host.

#include "shell/application/ShellJournal.h"

#include "tarnel/UIEmulator.h"

#include "canvas/CanvasBase.h"
#include "frame/AnswerSource.h"
#include "frame/MessageBox.h"
#include "frame/MessageQueue.h"
#include "frame/WinApp.h"
#include "journal/JournalArchive.h"
#include "journal/JournalFile.h"
#include "journal/JournalItem.h"
#include "journal/JournalMgr.h"
#include "journal/JournalOutput.h"
#include "journal/XJournal.h"
#include "shell/application/MFCMainFrame.h"
#include "shell/browser/DesignBar.h"
#include "shell/document/MFCDoc.h"
#include "shell/journaling/MFCDialogCore.h"
#include "shell/journaling/WindowJournal.h"
#include "shell/view/CView.h"
#include "tarnel/UIEmulator.h"

#include <cstdio>
#include <cstring>
#include <string_view>

void JournalDataMessageBox::serialize(JournalArchive& ar) {
  JournalDataAnswerBox::serialize(ar);
  if (ar.isWriting()) {
    ar.writeString(JournalItem::vbQuote(m_prompt));
    return;
  }
  // Read back as it was shown, so that a replay records the prompt as the first run did.
  AString quoted;
  ar.readString(quoted);
  m_prompt = JournalItem::vbUnquote(quoted);
}

int journaledMessageBox(const AString& prompt, unsigned type, bool* fromJournal) {
  const bool playing = JournalMgr::isNowPlaying();
  int buttons[3];
  int count = 0;
  messageBoxButtons(type, buttons, &count);
  const bool hasOk = buttons[0] == IDOK;
  int answer = playing ? (hasOk ? IDOK : safeMessageBoxAnswer(type))
                       : showMessageBox(prompt, type, currentMessageBoxId());
  JournalDataMessageBox value;
  value.answer(answer);
  value.m_prompt = prompt;
  const bool recorded = value.lookAhead(JournalData::MC_Replace);
  if (recorded) answer = value.answer();
  // A box the playing journal does not answer is seen by nobody: it is told on standard
  // error.
  if (playing && !recorded) std::fprintf(stderr, "zolmo: message: %s\n", prompt.astr().c_str());
  if (playing && !recorded && !hasOk)
    JournalFile::recordComment(
        AString::format(L"no recorded answer for the message box \"%ls\": %ls", prompt.c_str(),
                        messageBoxButtonCaption(answer).c_str()));
  if (fromJournal) *fromJournal = playing && recorded;
  return answer;
}

void JournalDataFileNameAnswer::serialize(JournalArchive& ar) {
  JournalDataAnswerBox::serialize(ar);
  if (ar.isWriting()) {
    ar.writeString(JournalMgr::relativizePath(m_path));
    return;
  }
  AString text;
  ar.readString(text);
  m_path = text.isEmpty() ? text : JournalMgr::unrelativizePath(text);
}

void JournalDropFiles::write(JournalOutput& out) {
  out << (AString(L"QelJrn.DropFiles ") + m_target + AString(L" , \"") +
          JournalItem::vbQuote(m_viewName) + AString(L"\"\n"));
}

void JournalDropFiles::play() {
  // A drop on a view names its document and view; the window takes the recorded paths.
  if (m_target.wstr() != L"MainWnd") {
    size_t several = 0;
    CanvasBase* canvas = JournalView::findCanvas(m_target, m_viewName, &several);
    if (auto* view = canvas ? dynamic_cast<MFCView*>(canvas->getViewFrame()) : nullptr) {
      view->openDroppedFiles(nullptr);
      return;
    }
    JournalMgr::reportOutOfSequenceAndStopPlayback(
        several > 1
            ? AString::format(L"on DropFiles , window for %ls %ls names %d windows",
                              m_target.c_str(), m_viewName.c_str(), static_cast<int>(several))
            : AString::format(L"on DropFiles , window for %ls %ls does not exist", m_target.c_str(),
                              m_viewName.c_str()),
        m_line);
    return;
  }
  if (MFCMainFrame* frame = MFCMainFrame::get()) frame->openDroppedFiles(nullptr);
}

namespace {
const wchar_t* const kMouseKinds[10] = {
    L"MouseMove", L"LButtonDown",   L"LButtonUp",   L"LButtonDblClk", L"MButtonDown",
    L"MButtonUp", L"MButtonDblClk", L"RButtonDown", L"RButtonUp",     L"RButtonDblClk"};
// The same names in the journal's bytes, for the mouse line.
constexpr std::string_view kMouseKindBytes[10] = {
    "MouseMove", "LButtonDown",   "LButtonUp",   "LButtonDblClk", "MButtonDown",
    "MButtonUp", "MButtonDblClk", "RButtonDown", "RButtonUp",     "RButtonDblClk"};
constexpr unsigned kJournaledBit = 0x20;
// Top-level window events only: input caused by an event in progress is not recorded twice.
bool recordsWindowEvents() { return JournalMgr::isNowRecording() && journalEventDepth == 1; }
} // namespace

std::unique_ptr<JournalKey> JournalKey::record(unsigned virtualKey, bool control, bool shift) {
  if (!recordsWindowEvents() || keyName(virtualKey).isEmpty()) return nullptr;
  return std::make_unique<JournalKey>(JournalMgr::recordingFile(),
                                      (control ? 8 : 0) | (shift ? 4 : 0), virtualKey);
}

AString JournalKey::keyName(unsigned virtualKey) {
  return virtualKey == 9 ? AString(L"Tab") : AString();
}

unsigned JournalKey::keyOfName(const AString& name) { return name.wstr() == L"Tab" ? 9u : 0u; }

void JournalKey::write(JournalOutput& out) {
  out.printf(L"QelJrn.Key %4d , \"%ls\"\n", m_flags, keyName(m_virtualKey).c_str());
}

void JournalKey::play() {
  if (MFCView* view = getActiveMFCView())
    view->processChar(m_virtualKey, (m_flags & 8) != 0, (m_flags & 4) != 0);
}

std::unique_ptr<JournalMouse> JournalMouse::record(int kind, unsigned flags, int x, int y) {
  if (!recordsWindowEvents() || kind < 0 || kind > 9) return nullptr;
  return std::make_unique<JournalMouse>(JournalMgr::recordingFile(), kind, flags, x, y);
}

const wchar_t* JournalMouse::kindName(int kind) {
  return kind >= 0 && kind <= 9 ? kMouseKinds[kind] : L"";
}

namespace {
// An int right-aligned in `width` columns (at most 8), as "%<width>d" writes it; returns
// the end. Writes fixed-size blocks: up to 12 bytes past the end may be overwritten.
char* appendPadded(char* out, int value, int width) {
  char digits[24] = {};
  char* const end = digits + 12;
  char* first = end;
  // The magnitude as unsigned, so that the most negative int has one too.
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    *--first = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (value < 0) *--first = '-';
  const int length = static_cast<int>(end - first);
  std::memcpy(out, "        ", 8);
  if (length < width) out += width - length;
  std::memcpy(out, first, 12);
  return out + length;
}
} // namespace

// Written for every recorded button and most moves: built in place in its final bytes,
// without the formatter, as "QelJrn.%ls %4d , %6d , %6d\n" would write it.
void JournalMouse::write(JournalOutput& out) {
  const size_t indent = static_cast<size_t>(out.startIndent());
  JournalLineBuffer& line = out.scratchLine();
  // The verb, three ints of at most eleven characters and what stands between them, and
  // the blocks the numbers are written in.
  char* at = line.room(indent + 96);
  std::memset(at, ' ', indent);
  at += indent;
  std::memcpy(at, "QelJrn.", 7);
  at += 7;
  // A kind outside the table (never recorded) writes no name, as kindName has none.
  if (m_kind >= 0 && m_kind <= 9) {
    std::memcpy(at, kMouseKindBytes[m_kind].data(), kMouseKindBytes[m_kind].size());
    at += kMouseKindBytes[m_kind].size();
  }
  *at++ = ' ';
  at = appendPadded(at, static_cast<int>(m_flags & ~kJournaledBit), 4);
  for (int i = 0; i < 2; ++i) {
    std::memcpy(at, " , ", 3);
    at += 3;
    at = appendPadded(at, i == 0 ? m_x : m_y, 6);
  }
  *at++ = '\r';
  *at++ = '\n';
  line.commit(at);
  out.writeLines(line.view());
}

void JournalMouse::play() {
  MFCView* view = getActiveMFCView();
  if (!view) return;
  // A training lesson first moves the mouse to where the event happens.
  if (m_pFile && m_pFile->getMode() == 1 && !uiItem()) {
    auto item = std::make_unique<UIEmulatorItem>();
    item->kind = UIEmulatorItem::MouseMove;
    item->window = reinterpret_cast<uintptr_t>(view);
    item->flags = m_flags;
    item->x = m_x;
    item->y = m_y;
    setUIItem(std::move(item));
    animate();
  }
  view->processMouse(m_kind, m_flags | kJournaledBit, m_x, m_y);
}

std::unique_ptr<JournalMouseWheel> JournalMouseWheel::record(int flags, short delta, int x, int y) {
  if (!recordsWindowEvents()) return nullptr;
  return std::make_unique<JournalMouseWheel>(JournalMgr::recordingFile(), flags, delta, x, y);
}

void JournalMouseWheel::write(JournalOutput& out) {
  out.printf(L"QelJrn.Wheel %6d , %4d , %6d , %6d\n", m_flags, static_cast<int>(m_delta), m_x, m_y);
}

void JournalMouseWheel::play() {
  if (MFCView* view = getActiveMFCView())
    view->onMouseWheel(static_cast<unsigned>(m_flags), m_delta, m_x, m_y);
}

std::unique_ptr<JournalDesignBar> JournalDesignBar::record(const AString& action,
                                                           const AString& paneTitle) {
  if (!recordsWindowEvents()) return nullptr;
  return std::make_unique<JournalDesignBar>(JournalMgr::recordingFile(), action, paneTitle);
}

void JournalDesignBar::write(JournalOutput& out) {
  // Both texts quoted for the script, so that a title with a quote in it stays one literal.
  out << (AString(L"QelJrn.DesignBar \"") + JournalItem::vbQuote(m_action) + AString(L"\" , \"") +
          JournalItem::vbQuote(m_title) + AString(L"\"\n"));
}

void JournalDesignBar::play() {
  // The pane is chosen by its title whatever the recorded action: the bar knows one.
  MFCMainFrame* frame = MFCMainFrame::get();
  if (!frame || !frame->getDesignBar()) {
    JournalMgr::reportOutOfSequenceAndStopPlayback(
        AString(L"on DesignBar \"") + m_action +
            AString(L"\" , there is no design bar pane to select"),
        m_line);
    return;
  }
  frame->getDesignBar()->selectPaneByTitle(m_title);
}

bool ShellJournalHost::hasMainWindow() const { return MFCMainFrame::get() != nullptr; }

void ShellJournalHost::pumpMessages() { PumpMessages(); }

namespace {
constexpr unsigned kContinuePlaybackCommand = 33367;

// The hidden window of a paused playback's modal loop. Its idle turn ends the loop once
// the playback is no longer paused; until then the user may continue it, as the panel's
// Continue does: the command goes to the main window.
class PausedPlaybackWindow : public CWnd {
public:
  explicit PausedPlaybackWindow(const std::function<bool()>& paused) : m_paused(paused) {}
  LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_KICKIDLE) return CWnd::WindowProc(message, wParam, lParam);
    if (!m_paused()) {
      EndModalLoop(*this, IDOK);
      return 0;
    }
    if (m_asked) return 0;
    m_asked = true;
    DialogQuestion question;
    question.kind = DialogQuestion::Dialog;
    question.id = kContinuePlaybackCommand;
    question.text = AString(L"Paused");
    question.buttons.append(
        DialogButton{static_cast<int>(kContinuePlaybackCommand), AString(L"Continue")});
    AnswerSource* source = getAnswerSource();
    const std::optional<int> answer = source ? source->answer(question) : std::nullopt;
    MFCMainFrame* frame = MFCMainFrame::get();
    if (!answer || *answer != static_cast<int>(kContinuePlaybackCommand) || !frame) return 0;
    frame->PostMessage(WM_COMMAND, MAKEWPARAM(kContinuePlaybackCommand, 0), 0);
    return 1;
  }

private:
  const std::function<bool()>& m_paused;
  bool m_asked = false;
};
} // namespace

bool ShellJournalHost::waitWhilePaused(const std::function<bool()>& paused) {
  PausedPlaybackWindow window(paused);
  if (!window.Create(AString(L"PausedPlayback"), AString(), nullptr, 0, false)) return false;
  const int ended = RunModalLoop(window);
  window.DestroyWindow();
  return ended == IDOK;
}

bool ShellJournalHost::isCommandEnabled(unsigned commandId) {
  MFCMainFrame* frame = MFCMainFrame::get();
  return frame && isCommandEnabledOnRoute(*frame, commandId);
}

void ShellJournalHost::runCommand(unsigned commandId) {
  // Through the frame's base handling: a replayed command is not recorded again here; the
  // journal records the played journal's commands itself.
  if (MFCMainFrame* frame = MFCMainFrame::get()) frame->OnCommand(MAKEWPARAM(commandId, 0), 0);
}

AString ShellJournalHost::activeDocumentPath() const {
  MFCView* view = getActiveMFCView();
  return view && view->GetDocument() ? view->GetDocument()->GetPathName() : AString();
}

uintptr_t ShellJournalHost::activeDocumentWindow() const {
  // The active view window stands for its document window.
  return reinterpret_cast<uintptr_t>(getActiveMFCView());
}

const void* ShellJournalHost::modalTop() const { return MFCDialogCore::s_pModalTop; }

void ShellJournalHost::showReport(const AString& message) {
  if (JournalMgr::isNowRunningInteractively()) AfxMessageBox(message, MB_OK);
}

void registerShellJournal() {
  static const bool registered = [] {
    registerWindowJournal();
    JournalDataClass::add(AString(L"MessageBox"), false, AString(L"0.0"));
    JournalDataClass::add(AString(L"File Name"), false, AString(L"0.0"));
    JournalDataClass::add(AString(L"MRUFileName"), false, AString(L"1.008"));
    JournalDataClass::add(AString(L"Dropped File Name"), true, AString(L"0.0"));
    // The printed page's rectangle may be passed over; a resolution the print no longer
    // asks for is a departure.
    JournalDataClass::add(AString(L"PageRect"), true, AString(L"0.0"));
    JournalDataClass::add(AString(L"Resolution"), false, AString(L"1.000"));
    registerShellDocumentJournalValues();
    XJournal::addVerb(AString(L"DropFiles"), [](XJournal& x, const XJournal::Args& args) {
      // The main window is the bare word MainWnd, a name the script never declares: it
      // reads as empty.
      AString target = args.size() > 0 && !args[0].isMissing() ? x.textArg(args, 0) : AString();
      if (target.isEmpty()) target = AString(L"MainWnd");
      AString view = args.size() > 1 ? x.textArg(args, 1) : AString();
      x.addOpen(new JournalDropFiles(&x.file(), target, view));
      return JournalValue();
    });
    XJournal::addVerb(AString(L"Key"), [](XJournal& x, const XJournal::Args& args) {
      const int flags = x.intArg(args, 0);
      const AString name = x.textArg(args, 1);
      const unsigned key = JournalKey::keyOfName(name);
      // A key the table does not name cannot be replayed: the journal no longer matches.
      if (key == 0)
        JournalMgr::reportOutOfSequenceAndStopPlayback(AString(L"on Key , the key \"") + name +
                                                           AString(L"\" is not a journaled key"),
                                                       x.line());
      x.addOpen(new JournalKey(&x.file(), flags, key));
      return JournalValue();
    });
    for (int kind = 0; kind <= 9; ++kind)
      XJournal::addVerb(
          AString(JournalMouse::kindName(kind)), [kind](XJournal& x, const XJournal::Args& args) {
            x.addOpen(new JournalMouse(&x.file(), kind, static_cast<unsigned>(x.intArg(args, 0)),
                                       x.intArg(args, 1), x.intArg(args, 2)));
            return JournalValue();
          });
    XJournal::addVerb(AString(L"Wheel"), [](XJournal& x, const XJournal::Args& args) {
      x.addOpen(new JournalMouseWheel(&x.file(), x.intArg(args, 0),
                                      static_cast<short>(x.intArg(args, 1)), x.intArg(args, 2),
                                      x.intArg(args, 3)));
      return JournalValue();
    });
    XJournal::addVerb(AString(L"DesignBar"), [](XJournal& x, const XJournal::Args& args) {
      x.addOpen(new JournalDesignBar(&x.file(), x.textArg(args, 0), x.textArg(args, 1)));
      return JournalValue();
    });
    return true;
  }();
  (void)registered;
}
