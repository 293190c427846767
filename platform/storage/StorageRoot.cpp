/*
 * Holds what does not depend on a back end: sorting system errors into causes, reading a stream
 * whole and checking stream names.
 */
#include "storage/StorageRoot.h"

#include <cerrno>

StorageError::Cause storageCauseOf(int error) {
  switch (error) {
  case EACCES:
  case EPERM:
  case EROFS: return StorageError::accessDenied;
  case ENOSPC:
  case EDQUOT:
  case EFBIG: return StorageError::mediumFull;
  case ENOENT:
  case ENOTDIR: return StorageError::fileNotFound;
  default: return StorageError::failed;
  }
}

std::string StorageInStream::readAll(uint64_t maxBytes) {
  const uint64_t n = size();
  // Comes before the allocation, so a stream over the limit costs no memory; exactly maxBytes
  // still passes.
  if (n > maxBytes) throw StorageError(StorageError::invalidFile, "the stream is too large");
  std::string bytes(static_cast<size_t>(n), '\0');
  if (n > 0) readAt(0, bytes.data(), bytes.size());
  return bytes;
}

void checkStreamName(const std::string& name) {
  if (name.empty()) throw StorageError(StorageError::failed, "a stream needs a name");
  // Counts bytes, not characters: 31 pass, 32 throw.
  if (name.size() > kMaxStreamNameBytes)
    throw StorageError(StorageError::failed, "the stream name " + name + " is longer than " +
                                                 std::to_string(kMaxStreamNameBytes) + " bytes");
}
