/// \file SafeFile.h
/// Writing a file so that it is either the old file or the whole new one, and never
/// replaces what it must not: a folder, a device, a pipe, someone else's or a read-only
/// file, or a file of another kind than the caller writes.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

/// A write that was refused or failed; what() names the path and the reason, error() the
/// system's error number when the system refused it (0 when this code did).
class FileWriteError : public std::runtime_error {
public:
  explicit FileWriteError(const std::string& what, int error = 0)
      : std::runtime_error(what), m_error(error) {}
  int error() const { return m_error; }

private:
  int m_error;
};

struct SafeWriteRules {
  /// Asked with the first bytes (up to `headBytes`) of an existing regular file at the
  /// target: whether it is a file of the kind being written, which may be replaced. Without
  /// it no existing file is replaced.
  std::function<bool(std::string_view head)> mayReplace;
  size_t headBytes = 16;
  /// Never replace anything: the path must still be free when the file is put there.
  bool exclusive = false;
};

/// Writes `bytes` to `path`. A symbolic link is followed to the file it names, which is
/// then the target. The target must be absent, or a regular file that `rules` allow to be
/// replaced, writable and the caller's own (root may replace anyone's and keeps the owner);
/// a replaced file keeps its permissions. The bytes go to a new file in the target's
/// folder (created exclusively, never through a planted name), which is flushed to the disk,
/// renamed over the target, and the folder flushed too. Throws FileWriteError; the target
/// is then untouched and no temporary file is left.
void writeFileSafely(const std::string& path, std::string_view bytes, const SafeWriteRules& rules);

/// The name of the temporary file for `name` in a folder whose names may be `nameMax` bytes
/// long: "." + as much of `name` as fits + "." + `unique` + ".tmp".
std::string temporaryNameFor(const std::string& name, const std::string& unique, size_t nameMax);
