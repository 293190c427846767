// Journal events: the bracket of a recorded action, and the tree a playback builds, where
// each event plays once and its children are handed out in file order.

#include "journal/JournalEvent.h"

#include "journal/JournalFile.h"
#include "journal/JournalMgr.h"
#include "tarnel/UIEmulator.h"

int journalEventDepth = 1;

// An event of a recording file takes its start when it begins, which follows its making at
// once: only a played event, which never begins, takes it here.
JournalEvent::JournalEvent(JournalFile* file) : JournalItem(file) {
  if (!file || !file->isRecordingFile()) m_start = std::chrono::steady_clock::now();
}

// The tree of a played journal can be as deep as the journal's nesting: it is taken down
// one event at a time from a list of its own, so that the stack stays flat however deep.
JournalEvent::~JournalEvent() {
  std::vector<std::unique_ptr<JournalEvent>> doomed = std::move(m_children);
  m_children.clear();
  while (!doomed.empty()) {
    std::unique_ptr<JournalEvent> event = std::move(doomed.back());
    doomed.pop_back();
    for (auto& child : event->m_children) doomed.push_back(std::move(child));
    event->m_children.clear();
  }
}

void JournalEvent::setUIItem(std::unique_ptr<UIEmulatorItem> item) { m_pUIItem = std::move(item); }

bool JournalEvent::animate() {
  if (!m_pFile || m_pFile->getMode() != 1) return true;
  UIEmulator* emulator = m_pFile->getUIEmulator();
  UIEmulatorItem* item = uiItem();
  return emulator && item ? emulator->animate(*item) : false;
}

void JournalEvent::begin(int depth) {
  if (!m_pFile) return;
  m_pParent = m_pFile->getOpenEvent();
  m_pFile->setOpenEvent(this);
  m_pFile->writeEventStart(this, depth, m_inModalScope);
  m_start = std::chrono::steady_clock::now();
}

void JournalEvent::end(int depth) {
  if (!m_pFile) return;
  m_pFile->setOpenEvent(m_pParent);
  m_pFile->writeEventEnd(this, depth);
}

double JournalEvent::elapsed() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

void JournalEvent::beginPlaying() {
  if (m_pParent) m_serial = m_pParent->m_serial;
  if (m_pFile) m_pFile->setPlayingEvent(this);
}

void JournalEvent::play() {
  JournalMgr::reportOutOfSequenceAndStopPlayback(AString(L"journal event cannot be played"),
                                                 m_line);
}

void JournalEvent::addChild(JournalEvent* child) {
  child->m_pParent = this;
  m_children.emplace_back(child);
}

bool JournalEvent::isPending() const { return m_pParent && m_serial != m_pParent->m_serial; }

JournalEvent* JournalEvent::firstPendingChild() {
  // Before this event has played its serial is that of no run, and nothing is consumed.
  if (m_serial == 0) return m_children.empty() ? nullptr : m_children.front().get();
  while (m_cursor < m_children.size() && m_children[m_cursor]->m_serial == m_serial) ++m_cursor;
  return m_cursor < m_children.size() ? m_children[m_cursor].get() : nullptr;
}

JournalEvent* JournalEvent::nextPending() {
  for (JournalEvent* e = this; e && e != m_pFile; e = e->m_pParent)
    if (JournalEvent* c = e->firstPendingChild()) return c;
  return nullptr;
}

void JournalEvent::playChildren(bool outsideModal) {
  firstPendingChild();
  bool played = false;
  for (size_t i = m_cursor; i < m_children.size(); ++i) {
    JournalEvent* c = m_children[i].get();
    if (c->m_serial == m_serial) continue;
    if (outsideModal) {
      if (c->isHint()) {
        c->beginPlaying();
        c->play();
        if (m_pFile && m_pFile->isAborted()) return;
        continue;
      }
      if (m_pFile && m_pFile->isAborted()) return;
      JournalMgr::reportOutOfSequenceAndStopPlayback(AString(L"illegal nesting of events"),
                                                     c->m_line);
      return;
    }
    if (c->isHint()) continue;
    c->beginPlaying();
    c->play();
    played = true;
    if (!m_pFile || c->m_pParent == m_pFile->getCurrentModalEvent()) return;
  }
  if (!outsideModal && !played && !(m_pFile && m_pFile->isAborted()))
    JournalMgr::reportOutOfSequenceAndStopPlayback(
        AString(L"command stream does not complete current modal dialog"), m_line);
}
