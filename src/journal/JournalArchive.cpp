// Value lines: "QelJrn.Data" with the value's name, then its values on continuation lines
// three at a time; read back from the hint the line became at playback.

#include "journal/JournalArchive.h"

#include "journal/JournalHint.h"
#include "journal/JournalMgr.h"
#include "journal/JournalOutput.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

JournalArchive::JournalArchive(JournalOutput& output) : m_pOutput(&output), m_isWriting(true) {}

JournalArchive::JournalArchive(JournalHint& hint, bool checkMismatches)
    : m_pHint(&hint), m_isWriting(false), m_checkMismatches(checkMismatches) {}

namespace {
__extension__ typedef unsigned __int128 Wide;

// "%.14f" of a value below 2^63 / 10^14 in size (about 92233), the coordinates and unit
// vectors that most value lines hold: the value times 10^14, rounded to the nearest integer
// with ties to even as printf rounds the exact binary value, fits 64 bits, and the digits
// are that integer's. The product of the 53-bit mantissa and 10^14 fits 128 bits, so the
// rounding is exact. Returns the end of the text, or null for a value outside the range.
char* formatFixed14(double value, char* out) {
  if (!(std::fabs(value) < 90000.0)) return nullptr;
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const uint64_t mantissa = (bits & ((uint64_t(1) << 52) - 1)) | (biased ? uint64_t(1) << 52 : 0);
  const int exponent = (biased ? biased : 1) - 1075;
  const Wide product = static_cast<Wide>(mantissa) * 100000000000000ULL;
  uint64_t scaled = 0;
  if (exponent >= 0) {
    scaled = static_cast<uint64_t>(product << exponent);
  } else if (exponent > -128) {
    const int shift = -exponent;
    const Wide quotient = product >> shift;
    const Wide rest = product - (quotient << shift);
    const Wide half = static_cast<Wide>(1) << (shift - 1);
    scaled = static_cast<uint64_t>(quotient);
    if (rest > half || (rest == half && (scaled & 1))) ++scaled;
  }
  if (std::signbit(value)) *out++ = '-';
  out = std::to_chars(out, out + 24, scaled / 100000000000000ULL).ptr;
  *out++ = '.';
  // Fourteen decimals as two halves of seven, each in 32 bits.
  const uint64_t fraction = scaled % 100000000000000ULL;
  uint32_t halves[2] = {static_cast<uint32_t>(fraction / 10000000), static_cast<uint32_t>(fraction % 10000000)};
  for (uint32_t half : halves) {
    for (int i = 6; i >= 0; --i) {
      out[i] = static_cast<char>('0' + half % 10);
      half /= 10;
    }
    out += 7;
  }
  return out;
}

// A double as the journal writes it, into `text`; the view points into it or at a literal.
std::string_view formatDoubleInto(double value, char (&text)[400]) {
  // Fixed point would write these as words a script reads as empty, that is 0.
  if (std::isnan(value)) return "\"NaN\"";
  if (std::isinf(value)) return value < 0 ? "\"-Infinity\"" : "\"Infinity\"";
  if (char* end = formatFixed14(value, text)) return std::string_view(text, static_cast<size_t>(end - text));
  // Fixed point with 14 decimals, as "%.14f" writes it, without the formatting machinery's
  // cost: the largest double needs 309 digits before the point.
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 14);
  return std::string_view(text, static_cast<size_t>(written.ptr - text));
}

// Whether vbQuote would change the text (a quote or a line break in it).
bool needsQuoting(std::wstring_view text) { return text.find_first_of(L"\"\r\n") != std::wstring_view::npos; }
} // namespace

AString JournalArchive::formatDouble(double value) {
  char text[400];
  const std::string_view written = formatDoubleInto(value, text);
  return AString(std::wstring(written.begin(), written.end()));
}

// The line is assembled in the journal's code page and handed to the output whole.
void JournalArchive::beginLine(const AString& name) {
  if (!m_isWriting) return;
  m_pLine = &m_pOutput->scratchLine();
  m_pLine->append("QelJrn.Data \"");
  JournalOutput::appendWindows1252(*m_pLine, needsQuoting(name.view()) ? JournalItem::vbQuote(name).view() : name.view());
  m_pLine->append("\" ");
  m_separatorPending = true;
}

void JournalArchive::endLine() {
  if (!m_isWriting) return;
  if (!m_pLine) return;
  *m_pLine += '\n';
  m_pOutput->writeAscii(*m_pLine);
  m_pLine = nullptr;
  m_pOutput->flush();
}

void JournalArchive::separate() {
  if (!m_pLine) m_pLine = &m_pOutput->scratchLine();
  if (m_count % 3 == 0) m_pLine->append(" _\n        ");
  if (m_separatorPending) m_pLine->append(", ");
  m_separatorPending = true;
}

void JournalArchive::writeDouble(double value) {
  separate();
  char text[400];
  m_pLine->append(formatDoubleInto(value, text));
  ++m_count;
}

void JournalArchive::writeString(const AString& value) {
  separate();
  JournalOutput::appendWindows1252(*m_pLine, JournalItem::vbLiteral(value).view());
  ++m_count;
}

void JournalArchive::writeBool(bool value) {
  separate();
  *m_pLine += value ? '1' : '0';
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
  // Compared as written: a value and its fourteen-decimal text are the same value, and a
  // computed value that writes as the recorded text is kept whole, so that a replay that
  // computes what the run computed ends in the same bits.
  const AString written = formatDouble(value), recorded = formatDouble(file);
  if (m_checkMismatches) mismatch(written, recorded);
  if (written != recorded) value = file;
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
