// One journal being recorded or played.
//
// Recording writes the journal as the program works: the header when the recorder begins
// the file, each event's line at its begin, a Return when a nested event ends, and the
// Return of a top-level event only when the next top-level event begins (or recording
// stops), so that values asked for after the event's handler returned still belong to it.
//
// Playing builds the tree of events from the journal's calls; a Return that closes a
// top-level event plays it there and then, and everything the event asks for (values,
// modal dialogs' actions) is consumed from its subtree while it plays.

#include "journal/JournalFile.h"

#include "journal/JournalData.h"
#include "journal/JournalHint.h"
#include "journal/JournalHost.h"
#include "journal/JournalMgr.h"
#include "model/Register.h"
#include "tarnel/Debug.h"
#include "tarnel/Hook.h"
#include "tarnel/UIEmulator.h"

#include <filesystem>
#include <system_error>

const wchar_t* const JournalFile::kEngineVersion = L"0.500 (alpha)";

namespace {
uint64_t nextFileSerial() {
  static uint64_t serial = 0;
  return ++serial;
}
} // namespace

JournalFile::JournalFile(bool recording, int mode, std::unique_ptr<JournalOutput> output)
    : JournalEvent(nullptr), m_output(std::move(output)), m_fileSerial(nextFileSerial()),
      m_recording(recording), m_mode(mode), m_engineVersion(kEngineVersion),
      m_dataVersion(recording ? JournalData::getCurrentVersion() : AString(L"0.000")) {
  m_pFile = this;
  if (mode == 1) {
    if (recording) dbgCrash(__LINE__, __FILE__, "CBT mode set for recording!");
    // The emulator's parameter is the command that pauses the lesson.
    m_pEmulator = UIEmulator::getInstance(33366);
    m_pEmulator->resume();
  }
  if (!m_output) m_output = std::make_unique<JournalOutput>();
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  if (!ec) m_startFolder = AString(cwd.wstring());
}

JournalFile::~JournalFile() {
  // A lesson paused when its playback ended does not leave the next one paused.
  if (m_pEmulator) m_pEmulator->resume();
  // The output closes the journal before the tree goes.
  m_output.reset();
}

void JournalFile::write(JournalOutput& out) {
  out.printf(L"' Build: %s\n", qelVersionString().c_str());
  out << L"Dim QelJrn\n";
  out << L"Set QelJrn = QelJournalScript\n";
  out.printf(L"QelJrn.Version \"%s\" , \"%s\"\n", m_engineVersion.c_str(), m_dataVersion.c_str());
}

void JournalFile::writeEventStart(JournalEvent* event, int depth, bool inModalScope) {
  if (depth == 2) {
    if (!inModalScope) writeReturn(2);
    m_scopeOpen = true;
  }
  event->write(*m_output);
  m_output->indent(2);
  m_output->flush();
}

void JournalFile::writeEventEnd(JournalEvent*, int depth) {
  if (depth == 2) return;
  m_output->outdent(2);
  m_output->writeAscii("QelJrn.Return\n");
  m_output->flush();
}

void JournalFile::writeReturn(int depth) {
  if (depth == 2) {
    if (!m_scopeOpen) return;
    m_output->outdent(2);
    m_output->writeAscii("QelJrn.Return\n");
    m_scopeOpen = false;
    if (m_hasPendingDocument) {
      m_hasPendingDocument = false;
      recordDocumentReference(m_pendingDocument);
    }
  } else {
    m_output->outdent(2);
    m_output->writeAscii("QelJrn.Return\n");
  }
  m_output->flush();
}

void JournalFile::recordComment(const AString& text) {
  JournalFile* file = JournalMgr::recordingFile();
  if (!file) return;
  *file->m_output << (AString(L"' ") + commentQuote(text) + AString(L"\n"));
  file->m_output->flush();
}

void JournalFile::clearPendingDocumentReference(const AString& pathName) {
  if (m_hasPendingDocument && m_pendingDocument == pathName) m_hasPendingDocument = false;
}

void JournalFile::recordDocumentReference(const AString& pathName) {
  JournalHost& host = JournalHost::get();
  if (!host.hasMainWindow()) return;
  if (JournalMgr::getDocumentReferenceIndex(pathName, false) >= 0) return;
  int index = JournalMgr::getDocumentReferenceIndex(pathName, true);
  writeDocumentVariable(index, pathName == host.activeDocumentPath(), pathName);
}

void JournalFile::writeDocumentVariable(int index, bool isActive, const AString& pathName) {
  m_output->printf(L"Dim QelDoc%04d\n", index);
  if (isActive)
    m_output->printf(L"QelDoc%04d = QelJrn.ActiveDocument\n", index);
  else
    // Quoted like every other text: a quote or a line break in a path stays inside it.
    m_output->printf(L"QelDoc%04d = %s\n", index, vbLiteral(pathName).c_str());
  m_output->flush();
}

// --- playback --------------------------------------------------------------------------------

void JournalFile::openAsRoot() {
  m_pParent = nullptr;
  m_pOpen = this;
  m_openDepth = 0;
  m_pPlaying = this;
}

void JournalFile::addEvent(JournalEvent* event) {
  if (m_openDepth >= kMaxOpenEvents) {
    const int line = event->getLine();
    delete event;
    throw JournalScriptError(
        line,
        AString::format(L"the events are nested too deeply (more than %d open)", kMaxOpenEvents));
  }
  JournalEvent* parent = m_pOpen ? m_pOpen : this;
  parent->addChild(event);
  m_pOpen = event;
  ++m_openDepth;
}

void JournalFile::closeEvent(int line) {
  if (!m_pOpen) throw JournalScriptError(line, AString(L"QelJrn.Return with no event open"));
  JournalEvent* event = m_pOpen;
  m_pOpen = event == this ? nullptr : event->getParent();
  if (event != this && m_openDepth > 0) --m_openDepth;
  if (event == this || event->getParent() != this) return;
  event->beginPlaying();
  event->play();
  checkAbort();
  pumpMessages();
  checkAbort();
  event->playChildren(true);
  checkAbort();
  // The event and everything under it have played, and every earlier top-level event
  // played at its own Return: nothing refers to them any more (reports name their lines
  // while they play), so a long journal keeps only what is still to play.
  m_pPlaying = this;
  m_children.clear();
  m_cursor = 0;
}

void JournalFile::playPendingChildren(JournalEvent* modalEvent) {
  if (!modalEvent) return;
  JournalModalGuard guard(*this, modalEvent);
  if (!m_abort && modalEvent == m_pCurrentModal) modalEvent->playChildren(false);
}

JournalHint* JournalFile::nextPendingHint() {
  JournalEvent* from = m_pPlaying ? m_pPlaying : this;
  JournalEvent* next = from->nextPending();
  if (!next || !next->isHint()) return nullptr;
  auto* hint = static_cast<JournalHint*>(next);
  hint->pickUp();
  return hint;
}

bool JournalFile::peekAhead(const AString& name) {
  JournalEvent* from = m_pPlaying ? m_pPlaying : this;
  for (int i = from->pendingStart(); i < from->childCount(); ++i) {
    JournalEvent* c = from->child(i);
    if (!c->isPending()) continue;
    if (!c->isHint()) return false;
    const AString& hintName = static_cast<JournalHint*>(c)->getName();
    if (hintName == name) return true;
    if (JournalDataClass::isRegistered(hintName)) return false;
  }
  return false;
}

void JournalFile::checkAbort() const {
  if (m_abort) throw JournalAbortPlayback();
}

void JournalFile::pumpMessages() {
  JournalHost::get().pumpMessages();
  if (!m_pEmulator || !m_pEmulator->isPaused() || m_abort) return;
  // A paused lesson waits in a modal loop for its Continue: the panel's button, or the
  // command posted to the main window. A loop that ends with nothing left to answer it
  // lets the lesson go on rather than wait for ever, and says so.
  if (JournalHost::get().waitWhilePaused([this] { return m_pEmulator->isPaused() && !m_abort; }))
    return;
  if (!m_pEmulator->isPaused() || m_abort) return;
  Hook::logDiagnosticMessage(
      AString(L"training playback paused with nothing to continue it: continuing"));
  if (JournalMgr* mgr = JournalMgr::appJournalMgr()) mgr->resumePlayback();
  m_pEmulator->resume();
}

JournalModalGuard::JournalModalGuard(JournalFile& file, JournalEvent* modalEvent)
    : m_file(file), m_savedModal(file.m_modal), m_pSavedEvent(file.m_pCurrentModal) {
  file.m_modal = true;
  file.m_pCurrentModal = modalEvent;
}

JournalModalGuard::~JournalModalGuard() {
  m_file.m_modal = m_savedModal;
  m_file.m_pCurrentModal = m_pSavedEvent;
}
