/// \file StorageRoot.h
/// The container a document is kept in: a root storage with a class identifier and named
/// streams, written to its medium only when committed. Two back ends: compound files on
/// disk (CompoundFile.h) and memory (MemoryStorage.h, for tests, with failures that can be
/// injected).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

/// The class identifier of a root storage: 16 bytes, as the file holds them.
using StorageClassId = std::array<uint8_t, 16>;

/// A storage operation that failed; cause() says how, for the message the user is shown.
class StorageError : public std::runtime_error {
public:
  enum Cause {
    failed,       ///< anything else
    accessDenied, ///< the medium may not be read or written
    mediumFull,   ///< no room is left on the medium
    fileNotFound, ///< the file or the stream is not there
    invalidFile,  ///< the file is no container of this kind, or is damaged
  };
  StorageError(Cause cause, const std::string& what) : std::runtime_error(what), m_cause(cause) {}
  Cause cause() const { return m_cause; }

private:
  Cause m_cause;
};

/// The cause of a system error number.
StorageError::Cause storageCauseOf(int error);

/// The longest name a stream may have, in bytes.
constexpr size_t kMaxStreamNameBytes = 31;

/// A stream open for reading: reads anywhere in it, a piece at a time.
class StorageInStream {
public:
  virtual ~StorageInStream() = default;
  virtual uint64_t size() const = 0;
  /// Reads `count` bytes at `offset` into `out`; throws StorageError when the stream ends
  /// first or cannot be read.
  virtual void readAt(uint64_t offset, char* out, size_t count) = 0;
  /// The whole stream; throws StorageError when it is larger than `maxBytes`.
  std::string readAll(uint64_t maxBytes);
};

/// A stream being written; what it holds reaches the medium with the root's commit.
class StorageOutStream {
public:
  virtual ~StorageOutStream() = default;
  /// Throws StorageError when the bytes cannot be taken.
  virtual void write(std::string_view bytes) = 0;
  /// Ends the stream; it must be closed before the root is committed.
  virtual void close() = 0;
};

class StorageRoot {
public:
  virtual ~StorageRoot() = default;

  virtual StorageClassId getClassId() const = 0;
  virtual void setClassId(const StorageClassId& id) = 0;
  /// The names of the root's streams, in the order they were made.
  virtual std::vector<std::string> getStreamNames() const = 0;
  /// The stream of that name for reading, or null when there is none.
  virtual std::unique_ptr<StorageInStream> openStream(const std::string& name) = 0;
  /// A new stream, replacing one of the same name; throws StorageError for a name longer
  /// than kMaxStreamNameBytes or when it cannot be made. The root must outlive it.
  virtual std::unique_ptr<StorageOutStream> createStream(const std::string& name) = 0;
  /// Writes the root and its closed streams to the medium, which holds either what it held
  /// before or all of it; nothing changes on the medium before. Throws StorageError.
  virtual void commit() = 0;
  /// Drops the root without committing what was not committed, and lets go of the medium:
  /// no handle is kept afterwards. Also what the destructor does.
  virtual void release() = 0;
};

/// Checks a stream name; throws StorageError for an empty one or one that is too long.
void checkStreamName(const std::string& name);
