// Value lines: "QelJrn.Data" with the value's name, then its values on continuation lines
// three at a time; read back from the hint the line became at playback.

#include "journal/JournalArchive.h"

#include "journal/JournalHint.h"
#include "journal/JournalMgr.h"
#include "journal/JournalOutput.h"

#include <charconv>
#include <cmath>

JournalArchive::JournalArchive(JournalOutput& output) : m_pOutput(&output), m_isWriting(true) {}

JournalArchive::JournalArchive(JournalHint& hint, bool checkMismatches)
    : m_pHint(&hint), m_isWriting(false), m_checkMismatches(checkMismatches) {}

AString JournalArchive::formatDouble(double value) {
  // Fixed point would write these as words a script reads as empty, that is 0.
  if (std::isnan(value)) return AString(L"\"NaN\"");
  if (std::isinf(value)) return AString(value < 0 ? L"\"-Infinity\"" : L"\"Infinity\"");
  // Fixed point with 14 decimals, as "%.14f" writes it, without the formatting machinery's
  // cost: the largest double needs 309 digits before the point.
  char text[400];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 14);
  return AString(std::wstring(text, written.ptr));
}

void JournalArchive::beginLine(const AString& name) {
  if (!m_isWriting) return;
  *m_pOutput << (AString(L"QelJrn.Data \"") + JournalItem::vbQuote(name) + AString(L"\" "));
  m_separatorPending = true;
}

void JournalArchive::endLine() {
  if (!m_isWriting) return;
  *m_pOutput << L"\n";
  m_pOutput->flush();
}

void JournalArchive::separate() {
  if (m_count % 3 == 0) *m_pOutput << L" _\n        ";
  if (m_separatorPending) *m_pOutput << L", ";
  m_separatorPending = true;
}

void JournalArchive::writeDouble(double value) {
  separate();
  *m_pOutput << formatDouble(value);
  ++m_count;
}

void JournalArchive::writeString(const AString& value) {
  separate();
  *m_pOutput << JournalItem::vbLiteral(value);
  ++m_count;
}

void JournalArchive::writeBool(bool value) {
  separate();
  *m_pOutput << (value ? L"1" : L"0");
  ++m_count;
}

bool JournalArchive::haveValue() {
  if (m_count < static_cast<int>(m_pHint->getValues().size())) return true;
  if (!m_exhausted) {
    m_exhausted = true;
    JournalMgr::reportOutOfSequenceAndStopPlayback(
        AString::format(L"JournalData \"%s\" holds too few values", m_pHint->getName().c_str()),
        m_pHint->getLine());
  }
  return false;
}

void JournalArchive::mismatch(const AString& current, const AString& file) {
  if (m_checkMismatches && current != file) m_pHint->reportMismatch(current, file);
}

namespace {
void reportUnreadable(JournalHint& hint, int index, const wchar_t* kind) {
  JournalMgr::reportOutOfSequenceAndStopPlayback(
      AString::format(L"JournalData \"%s\" value %d is no %s", hint.getName().c_str(), index + 1,
                      kind),
      hint.getLine());
}
} // namespace

void JournalArchive::readDouble(double& value) {
  if (!haveValue()) return;
  double file = 0.0;
  if (!m_pHint->getValues()[static_cast<size_t>(m_count)].toDouble(file)) {
    reportUnreadable(*m_pHint, m_count++, L"number");
    return;
  }
  // Compared as written: a value and its fourteen-decimal text are the same value.
  if (m_checkMismatches) mismatch(formatDouble(value), formatDouble(file));
  value = file;
  ++m_count;
}

void JournalArchive::readString(AString& value) {
  if (!haveValue()) return;
  AString file = m_pHint->getValues()[static_cast<size_t>(m_count)].toText();
  if (m_checkMismatches)
    mismatch(AString(L"\"") + value + AString(L"\""), AString(L"\"") + file + AString(L"\""));
  value = file;
  ++m_count;
}

void JournalArchive::readBool(bool& value) {
  if (!haveValue()) return;
  bool file = false;
  if (!m_pHint->getValues()[static_cast<size_t>(m_count)].toBool(file)) {
    reportUnreadable(*m_pHint, m_count++, L"bool");
    return;
  }
  mismatch(AString::format(L"%d", value ? 1 : 0), AString::format(L"%d", file ? 1 : 0));
  value = file;
  ++m_count;
}
