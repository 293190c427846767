// Journal text output in Windows-1252 with CR LF line ends.

#include "journal/JournalOutput.h"

#include <cstdarg>
#include <cstring>

namespace {
// The characters Windows-1252 places at 0x80 to 0x9F (0 where it has none).
constexpr wchar_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                               0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                               0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                               0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The byte of a character outside Latin-1's printable range, or '?' when it has none.
char highByte(wchar_t c) {
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] && kHigh[i] == c) return static_cast<char>(0x80 + i);
  return '?';
}
} // namespace

JournalOutput::~JournalOutput() {
  flush();
  if (m_pFile) std::fclose(m_pFile);
}

void JournalLineBuffer::grow(size_t n) {
  size_t capacity = m_capacity ? m_capacity : 256;
  while (capacity - m_size < n) capacity *= 2;
  std::unique_ptr<char[]> data(new char[capacity]);
  if (m_size) std::memcpy(data.get(), m_data.get(), m_size);
  m_data = std::move(data);
  m_capacity = capacity;
}

void JournalLineBuffer::append(std::string_view bytes) {
  char* at = room(bytes.size());
  if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
  commit(at + bytes.size());
}

void JournalLineBuffer::appendBlanks(size_t n) {
  char* at = room(n);
  std::memset(at, ' ', n);
  commit(at + n);
}

const std::string* JournalLineMemo::find(std::wstring_view name, int startIndent, int indent,
                                         const double* values, int count) const {
  // Compared bit for bit: 0 and -0, which are written apart, are two keys.
  const size_t bytes = sizeof(double) * static_cast<size_t>(count);
  for (const Line& line : m_lines)
    if (line.count == count && line.indent == indent && line.startIndent == startIndent &&
        line.name == name && std::memcmp(line.values, values, bytes) == 0)
      return &line.bytes;
  return nullptr;
}

void JournalLineMemo::keep(std::wstring_view name, int startIndent, int indent,
                           const double* values, int count, std::string_view bytes) {
  if (count < 0 || count > kMaxValues) return;
  // One line a name: a value whose numbers changed takes the place of its last line, so
  // that a moving position does not push out an orientation that stays.
  Line* slot = nullptr;
  for (Line& line : m_lines)
    if (line.startIndent == startIndent && line.name == name) slot = &line;
  if (!slot) {
    slot = &m_lines[m_next];
    m_next = (m_next + 1) % kLines;
  }
  Line& line = *slot;
  line.name.assign(name);
  line.startIndent = startIndent;
  line.indent = indent;
  line.count = count;
  std::memcpy(line.values, values, sizeof(double) * static_cast<size_t>(count));
  line.bytes.assign(bytes);
}

char* JournalOutput::putWindows1252(char* out, std::wstring_view text) {
  for (wchar_t c : text)
    *out++ = c < 0x80 || (c >= 0xA0 && c <= 0xFF) ? static_cast<char>(c) : highByte(c);
  return out;
}

void JournalOutput::appendWindows1252(std::string& bytes, std::wstring_view text) {
  // Sized once and written in place: the journal writes most of its text through here.
  const size_t at = bytes.size();
  bytes.resize(at + text.size());
  putWindows1252(bytes.data() + at, text);
}

JournalOutput& JournalOutput::operator<<(std::wstring_view rest) {
  while (!rest.empty()) {
    if (m_atLineStart) {
      m_buffer.append(static_cast<size_t>(m_indent), ' ');
      m_atLineStart = false;
    }
    size_t lf = rest.find(L'\n');
    appendWindows1252(m_buffer, rest.substr(0, lf));
    if (lf == std::wstring_view::npos) break;
    m_buffer += "\r\n";
    m_atLineStart = true;
    rest.remove_prefix(lf + 1);
  }
  return *this;
}

JournalOutput& JournalOutput::writeAscii(std::string_view rest) {
  while (!rest.empty()) {
    if (m_atLineStart) {
      m_buffer.append(static_cast<size_t>(m_indent), ' ');
      m_atLineStart = false;
    }
    size_t lf = rest.find('\n');
    m_buffer.append(rest.substr(0, lf));
    if (lf == std::string_view::npos) break;
    m_buffer += "\r\n";
    m_atLineStart = true;
    rest.remove_prefix(lf + 1);
  }
  return *this;
}

void JournalOutput::printf(const wchar_t* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  AString text = AString::vformat(fmt, args);
  va_end(args);
  *this << text;
}

void JournalOutput::flush() {
  if (m_buffer.empty()) return;
  deliver(m_buffer);
  m_buffer.clear();
}

void JournalOutput::writeLinesAndFlush(std::string_view bytes) {
  if (!m_buffer.empty()) {
    writeLines(bytes);
    flush();
    return;
  }
  if (bytes.empty()) return;
  m_atLineStart = bytes.back() == '\n';
  deliver(bytes);
}

void JournalOutput::deliver(std::string_view bytes) {
  if (m_pMemory) {
    m_pMemory->append(bytes);
  } else if (!m_dead && m_opener) {
    if (!m_pFile) m_pFile = m_opener();
    if (!m_pFile) {
      m_dead = true;
    } else {
      std::fwrite(bytes.data(), 1, bytes.size(), m_pFile);
      std::fflush(m_pFile);
    }
  }
}
