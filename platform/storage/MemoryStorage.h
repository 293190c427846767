/// \file MemoryStorage.h
/// Root storages kept in memory, for tests: a medium that holds what was committed, and
/// failures injected where stream creation, writing and commit can fail on disk.
#pragma once

#include "storage/StorageRoot.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct MemoryStorageMedium {
  /// What the last commit left.
  StorageClassId classId{};
  std::vector<std::pair<std::string, std::string>> streams;
  int commits = 0;
  /// Injected failures: the next such operation throws StorageError with this cause.
  std::optional<StorageError::Cause> failCreateStream;
  std::optional<StorageError::Cause> failWrite;
  std::optional<StorageError::Cause> failCommit;

  const std::string* findStream(const std::string& name) const;
};

/// A root over `medium`, which must outlive it. It starts as the medium was last committed
/// (`empty`: with nothing), and the medium changes only when it is committed.
std::unique_ptr<StorageRoot> openMemoryStorage(MemoryStorageMedium& medium, bool empty);
