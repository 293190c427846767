/*
 * Keeps a document stream in memory as one string. Storing appends to its end, while loading moves
 * a position forward through it, and the integer readers go through the same length check as raw
 * reads. Integers are laid out byte by byte, lowest first, so the stream does not depend on the
 * machine's byte order. Whole files are read into such a buffer or written from it, with failures
 * reported as Archive::Exception.
 */
#include "shell/document/CArchive.h"

#include "os/SafeFile.h"
#include "tarnel/AArchive.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {
// The bytes that tell what kind of file a stream makes.
constexpr size_t kKindBytes = 8;
} // namespace

CArchive::CArchive(Mode mode, std::string bytes) : m_mode(mode), m_buffer(std::move(bytes)) {}

void CArchive::write(std::string_view bytes) { m_buffer.append(bytes); }

void CArchive::writeUInt32(uint32_t value) {
  char b[4];
  // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((value >> (8 * i)) & 0xff);
  write(std::string_view(b, 4));
}

void CArchive::writeUInt64(uint64_t value) {
  char b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<char>((value >> (8 * i)) & 0xff);
  write(std::string_view(b, 8));
}

std::string_view CArchive::read(size_t count, const char* what) {
  // Compared with what is left rather than added to the position, so a huge `count` from a damaged
  // file cannot overflow the sum.
  if (count > remaining())
    throw Archive::Exception(std::string("the document file ends inside ") + what);
  // The view points into the buffer, so it must not outlive the archive or be kept across a write.
  std::string_view out(m_buffer.data() + m_position, count);
  m_position += count;
  return out;
}

uint32_t CArchive::readUInt32(const char* what) {
  std::string_view b = read(4, what);
  uint32_t v = 0;
  // Starts at the highest byte, so 04 03 02 01 gives 0x01020304 again. The unsigned cast stops a
  // byte such as 0x80 from being sign-extended over the higher bits.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[static_cast<size_t>(i)]);
  return v;
}

uint64_t CArchive::readUInt64(const char* what) {
  std::string_view b = read(8, what);
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[static_cast<size_t>(i)]);
  return v;
}

CArchive CArchive::loadFile(const std::string& path, size_t maxBytes) {
  std::error_code ec;
  // A folder or pipe is refused before it is opened; a missing path passes here and fails at the
  // open below.
  if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec))
    throw Archive::Exception(path + " is not a document file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Archive::Exception("cannot open the document file " + path);
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size < 0) throw Archive::Exception("cannot read the document file " + path);
  if (static_cast<uint64_t>(size) > maxBytes)
    throw Archive::Exception("the document file " + path + " is too large");
  in.seekg(0, std::ios::beg);
  std::string bytes(static_cast<size_t>(size), '\0');
  // An empty file skips the read and gives an empty archive.
  if (size > 0 && !in.read(bytes.data(), size))
    throw Archive::Exception("cannot read the document file " + path);
  return CArchive(load, std::move(bytes));
}

void CArchive::storeFile(const std::string& path, bool exclusive) const {
  // Only a file that starts as this stream does (a file of the same kind) is replaced.
  SafeWriteRules rules;
  // A stream shorter than kKindBytes is compared by the bytes it has; an empty one may replace no
  // file.
  const std::string_view magic = std::string_view(m_buffer).substr(0, kKindBytes);
  rules.headBytes = magic.size();
  rules.mayReplace = [magic](std::string_view head) { return !magic.empty() && head == magic; };
  rules.exclusive = exclusive;
  try {
    writeFileSafely(path, m_buffer, rules);
  } catch (const FileWriteError& e) {
    throw Archive::Exception(e.what());
  }
}
