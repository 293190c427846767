// Value lines of a journal being played, and the reports of values that do not match.

#include "journal/JournalHint.h"

#include "journal/JournalData.h"
#include "journal/JournalFile.h"
#include "journal/JournalMgr.h"

JournalHint::JournalHint(JournalFile* file, const AString& name, bool isDirective)
    : JournalEvent(file), m_name(name), m_isDirective(isDirective) {}

// Order matters here: values are kept in the order they are added, and a missing value leaves the
// list as it was.
bool JournalHint::addValue(const JournalValue& value) {
  if (value.isMissing()) return false;
  m_values.push_back(value);
  return true;
}

void JournalHint::pickUp() {
  beginPlaying();
  if (m_pFile) m_pFile->setPlayingEvent(m_pParent);
}

// reportSkipped only marks the playback as stopped and returns, so the parent becomes the playing
// event again on this path too.
void JournalHint::play() {
  if (m_isDirective)
    JournalDataClass::invokeFunction(m_name, this);
  else if (!JournalDataClass::mayBeSkipped(m_name))
    reportSkipped();
  if (m_pFile) m_pFile->setPlayingEvent(m_pParent);
}

void JournalHint::reportSkipped() {
  // With expected name A and own name B the text reads: while searching for JournalData "A",
  // JournalData "B" from file was skipped.
  AString detail;
  if (!m_expectedName.isEmpty())
    detail = AString::format(L"while searching for JournalData \"%s\", ", m_expectedName.c_str());
  detail += AString::format(L"JournalData \"%s\" from file was skipped", m_name.c_str());
  JournalMgr::reportOutOfSequenceAndStopPlayback(detail, m_line);
}

void JournalHint::reportMismatch(const AString& current, const AString& file) {
  // The text names the file's value first, the reverse of the parameter order.
  JournalMgr::reportOutOfSequenceAndStopPlayback(
      AString::format(L"JournalData \"%s\" parameter %s from file not matched by %s",
                      m_name.c_str(), file.c_str(), current.c_str()),
      m_line);
}

void JournalHint::reportJournalDataNotFound(const AString& name, int line) {
  JournalMgr::reportOutOfSequenceAndStopPlayback(
      AString::format(L"JournalData \"%s\" not found in file", name.c_str()), line);
}
