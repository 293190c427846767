/*
 * Keeps one process-wide pointer to the installed gates and forwards journal queries to it; with
 * none installed, both queries answer false.
 */
#include "model/JournalGates.h"

namespace {
JournalGates*& installed() {
  static JournalGates* gates = nullptr;
  return gates;
}
} // namespace

JournalGates* JournalGates::get() { return installed(); }
void JournalGates::install(JournalGates* gates) { installed() = gates; }

bool JournalGates::isPlaying() { return installed() && installed()->isNowPlaying(); }

bool JournalGates::filePlayingIsOlderThan(const AString& version) {
  return installed() && installed()->isFilePlayingOlderThan(version);
}

JournalGates::~JournalGates() = default;

// The pointer is remembered so that the pop reaches the gates that got the push, even if others
// are installed meanwhile.
JournalMute::JournalMute(bool mute) : m_pGates(installed()) {
  if (m_pGates) m_pGates->pushMute(mute);
}

JournalMute::~JournalMute() {
  if (m_pGates) m_pGates->popMute();
}
