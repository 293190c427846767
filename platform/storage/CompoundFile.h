/// \file CompoundFile.h
/// Root storages kept in compound files on disk (written and read through libgsf).
#pragma once

#include "storage/StorageRoot.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

/// Where the messages that libgsf and GLib log go: one line each, as
/// "libgsf:msole-CRITICAL: ...". With no sink they are dropped; they never reach the
/// terminal, since the program's own refusal is what the user is told. Returns the
/// previous sink.
using LibraryMessageSink = std::function<void(const std::string& message)>;
LibraryMessageSink setLibraryMessageSink(LibraryMessageSink sink);

/// Whether the bytes start as a compound file does.
bool isCompoundFileHead(std::string_view head);
/// Whether the file at `path` is a compound file (false when it cannot be read).
bool isCompoundFile(const std::string& path);

/// Opens the file at `path` for reading. A compound file gives its root; any other file a
/// root of one stream named `flatStreamName` holding the whole file, so that files written
/// before the container read as its one stream. Nothing is ever written. Throws
/// StorageError (fileNotFound, accessDenied, invalidFile for a damaged compound file: its
/// header, allocation table and directory are checked before the library reads them, and
/// a file cut short is refused as truncated).
std::unique_ptr<StorageRoot> openStorageForReading(const std::string& path,
                                                   const std::string& flatStreamName);

/// The same for a file's bytes held in memory (the fuzz targets read documents so).
std::unique_ptr<StorageRoot> openStorageFromBytes(std::string bytes,
                                                  const std::string& flatStreamName);

/// What a new compound file may replace at its path.
struct CompoundFileRules {
  /// Asked about an existing regular file at the path: whether it may be replaced. Without
  /// it nothing is replaced.
  std::function<bool(const std::string& path)> mayReplace;
  /// Never replace anything: the path must still be free at the commit.
  bool exclusive = false;
};

/// A new, empty compound file for `path`: nothing on disk changes before its commit, which
/// writes a new file beside the target, flushes it and renames it over the target
/// (os/SafeFile.h). Throws StorageError at the commit when the target may not be written.
std::unique_ptr<StorageRoot> createCompoundFile(const std::string& path, CompoundFileRules rules);
