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

// The two digits of 0 to 99, for each in turn.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
// The two digits of `value` (below 100), and the four of `value` (below 10000), at `out`.
void putPair(char* out, uint32_t value) { std::memcpy(out, kDigitPairs + 2 * value, 2); }
void putFour(char* out, uint32_t value) {
  putPair(out, value / 100);
  putPair(out + 2, value % 100);
}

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
  // Fourteen decimals: six and eight, each in 32 bits, two digits at a time.
  const uint64_t fraction = scaled % 100000000000000ULL;
  const uint32_t high = static_cast<uint32_t>(fraction / 100000000),
                 low = static_cast<uint32_t>(fraction % 100000000);
  putPair(out, high / 10000);
  putFour(out + 2, high % 10000);
  putFour(out + 6, low / 10000);
  putFour(out + 10, low % 10000);
  return out + 14;
}

// The longest double the journal writes: "%.14f" of the largest finite value has 309
// digits before the point.
constexpr size_t kMaxDouble = 400;

// A double as the journal writes it, at `out` (room for kMaxDouble bytes); returns the end.
char* putDouble(char* out, double value) {
  // Fixed point would write these as words a script reads as empty, that is 0.
  if (std::isnan(value) || std::isinf(value)) {
    const std::string_view word = std::isnan(value) ? "\"NaN\""
                                  : value < 0       ? "\"-Infinity\""
                                                    : "\"Infinity\"";
    std::memcpy(out, word.data(), word.size());
    return out + word.size();
  }
  if (char* end = formatFixed14(value, out)) return end;
  // Fixed point with 14 decimals, as "%.14f" writes it, without the formatting machinery's
  // cost.
  return std::to_chars(out, out + kMaxDouble, value, std::chars_format::fixed, 14).ptr;
}

// Whether vbQuote would change the text (a quote or a line break in it).
bool needsQuoting(std::wstring_view text) {
  for (wchar_t c : text)
    if (c == L'"' || c == L'\r' || c == L'\n') return true;
  return false;
}

// Between two values on a line: the line ends, and the next starts under the head.
constexpr size_t kContinuationIndent = 8;

char* putText(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}
} // namespace

AString JournalArchive::formatDouble(double value) {
  char text[kMaxDouble];
  const char* end = putDouble(text, value);
  return AString(std::wstring(static_cast<const char*>(text), end));
}

// The line is assembled in its final bytes, indentation and CR LF included, and handed to
// the output whole: the bytes are those of writing it with "\n" line ends through the
// output's text writer, put together once. Its head waits for what follows: a line of
// numbers kept in the output's memo is copied whole, head and all.
void JournalArchive::beginLine(const AString& name) {
  beginLine(name.view());
  writeHead();
}

void JournalArchive::beginLine(std::wstring_view name) {
  if (!m_isWriting) return;
  m_pLine = &m_pOutput->scratchLine();
  m_name = name;
  m_startIndent = m_pOutput->startIndent();
  m_headPending = true;
  m_separatorPending = true;
}

void JournalArchive::writeHead() {
  if (!m_headPending) return;
  m_headPending = false;
  std::wstring_view name = m_name;
  AString quoted;
  if (needsQuoting(name)) {
    quoted = JournalItem::vbQuote(AString(std::wstring(name)));
    name = quoted.view();
  }
  char* at = m_pLine->room(static_cast<size_t>(m_startIndent) + name.size() + 16);
  std::memset(at, ' ', static_cast<size_t>(m_startIndent));
  at += m_startIndent;
  at = putText(at, "QelJrn.Data \"");
  at = JournalOutput::putWindows1252(at, name);
  at = putText(at, "\" ");
  m_pLine->commit(at);
}

void JournalArchive::openLine() {
  m_pLine = &m_pOutput->scratchLine();
  m_pLine->appendBlanks(static_cast<size_t>(m_pOutput->startIndent()));
}

void JournalArchive::endLine() {
  if (!m_isWriting) return;
  if (!m_pLine) return;
  writeHead();
  if (m_memoCount)
    m_pOutput->lineMemo().keep(m_name, m_startIndent, m_pOutput->getIndent(), m_memoValues,
                               m_memoCount, m_pLine->view());
  m_pLine->append("\r\n");
  m_pOutput->writeLinesAndFlush(m_pLine->view());
  m_pLine = nullptr;
}

char* JournalArchive::separate(size_t valueSize) {
  if (!m_pLine) openLine();
  writeHead();
  const size_t indent = static_cast<size_t>(m_pOutput->getIndent()) + kContinuationIndent;
  char* at = m_pLine->room(indent + 6 + valueSize);
  if (m_count % 3 == 0) {
    at = putText(at, " _\r\n");
    std::memset(at, ' ', indent);
    at += indent;
  }
  if (m_separatorPending) at = putText(at, ", ");
  m_separatorPending = true;
  return at;
}

// Each value is written where separate leaves room for it (which starts the line when
// nothing has yet), then committed.
void JournalArchive::writeDouble(double value) {
  m_memoCount = 0;
  char* at = separate(kMaxDouble);
  m_pLine->commit(putDouble(at, value));
  ++m_count;
}

static_assert(JournalLineMemo::kMaxValues <= sizeof(JournalArchive::MemoValues) / sizeof(double),
              "the archive keeps the numbers the memo may hold");

// The memo's key is the value's name, the indentation the line starts with, the one that
// follows every continuation and the numbers' bits; the line's bytes depend on nothing
// else: the same key, the same bytes.
void JournalArchive::writeDoubles(const double* values, int count) {
  const bool alone =
      m_headPending && m_count == 0 && count > 0 && count <= JournalLineMemo::kMaxValues;
  if (alone) {
    JournalLineMemo& memo = m_pOutput->lineMemo();
    if (const std::string* line =
            memo.find(m_name, m_startIndent, m_pOutput->getIndent(), values, count)) {
      m_pLine->append(*line);
      m_headPending = false;
      m_count = count;
      m_memoCount = 0;
      return;
    }
  }
  for (int i = 0; i < count; ++i) writeDouble(values[i]);
  if (alone) {
    m_memoCount = count;
    std::memcpy(m_memoValues, values, sizeof(double) * static_cast<size_t>(count));
  }
}

void JournalArchive::writeString(const AString& value) {
  m_memoCount = 0;
  const AString literal = JournalItem::vbLiteral(value);
  char* at = separate(literal.view().size());
  m_pLine->commit(JournalOutput::putWindows1252(at, literal.view()));
  ++m_count;
}

void JournalArchive::writeBool(bool value) {
  m_memoCount = 0;
  char* at = separate(1);
  *at++ = value ? '1' : '0';
  m_pLine->commit(at);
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
