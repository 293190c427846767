/// \file CArchive.h
/// The framework archive of the headless shell: a byte stream that a document is stored
/// into or read from, with the plain files it is kept in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

/// Storing appends to the buffer; loading reads it from the start, every read checked
/// against what is left (a short stream throws Archive::Exception).
class CArchive {
public:
  enum Mode { store = 0, load = 1 };

  /// A storing archive starts empty; a loading one reads `bytes`.
  explicit CArchive(Mode mode, std::string bytes = std::string());

  bool IsStoring() const { return m_mode == store; }
  bool IsLoading() const { return m_mode == load; }

  void write(std::string_view bytes);
  void writeUInt32(uint32_t value);
  void writeUInt64(uint64_t value);

  /// The next `count` bytes; throws Archive::Exception naming `what` when fewer are left.
  std::string_view read(size_t count, const char* what);
  uint32_t readUInt32(const char* what);
  uint64_t readUInt64(const char* what);
  size_t remaining() const { return m_buffer.size() - m_position; }

  /// Everything stored so far (storing) or the whole stream (loading).
  const std::string& getBuffer() const { return m_buffer; }

  /// Reads a whole file for loading. Throws Archive::Exception when it cannot be read or
  /// is larger than `maxBytes`.
  static CArchive loadFile(const std::string& path, size_t maxBytes = size_t(1) << 31);
  /// Writes the stored bytes to `path` safely (see writeFileSafely): only over nothing or
  /// over a file that starts as this stream does (with `exclusive`, only over nothing), a
  /// link written through to its target, and a failed write leaves the old file whole.
  /// Throws Archive::Exception naming the path and the reason.
  void storeFile(const std::string& path, bool exclusive = false) const;

private:
  Mode m_mode;
  std::string m_buffer;
  size_t m_position = 0;
};
