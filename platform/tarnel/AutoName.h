/// \file AutoName.h
/// Names the program makes up by itself: GUID texts, the folders it starts in and works in
/// (a process-wide current folder of its own, never the operating system's), new numbered
/// files, and paths written relative to a folder.
#pragma once

#include <cstdint>

#include "tarnel/AString.h"

#include <stdexcept>

/// Creating a new numbered file failed (the folder is missing or not writable).
class AutoNameError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class AutoName {
public:
  /// A new random GUID, "{XXXXXXXX-XXXX-4XXX-YXXX-XXXXXXXXXXXX}" in upper-case hex with
  /// the version-4 and variant bits set (Y is 8, 9, A or B).
  static AString genGuidString();
  /// Makes this thread's GUIDs a fixed sequence from `seed`, so that a run repeated (a
  /// journal played twice) stores the same files; a program never seeds them otherwise.
  static void seedGuids(uint64_t seed);

  // --- folders ------------------------------------------------------------------------------
  /// The folder the program started in: the operating system's current folder when first
  /// asked, unless set before. An absolute path without a trailing "/".
  static AString startDirectory();
  static void setStartDirectory(const AString& folder);
  /// The program's current folder: the start folder until set. Relative paths given to the
  /// functions below are resolved against it. The process's own current folder never
  /// changes.
  static AString currentDirectory();
  static void setCurrentDirectory(const AString& folder);
  /// Makes the folder of `file` (resolved against the current folder) the current folder.
  static void currentDirectoryFromFile(const AString& file);

  // --- paths --------------------------------------------------------------------------------
  /// `path` made absolute against the current folder, with "\" read as "/" and "." and ".."
  /// steps taken out.
  static AString absolutePath(const AString& path);
  /// `path` relative to `folder` ("a/b.txt") when it lies inside it, otherwise absolute.
  static AString relativizePath(const AString& path, const AString& folder);
  /// A path written relative to `folder` (either separator), made absolute; an absolute
  /// path stays as it is.
  static AString unrelativizePath(const AString& path, const AString& folder);
  /// Whether a regular file is at `path` (resolved against the current folder).
  static bool fileExists(const AString& path);

  // --- new files ----------------------------------------------------------------------------
  /// Creates, empty and exclusively (never replacing anything), the next free file
  /// `base` + number + "." + `extension` in `folder` ("journal0001.txt", "journal0002.txt",
  /// ...: one past the highest number there, four digits at least) and returns its absolute
  /// path. Throws AutoNameError when the folder does not take the file.
  static AString newFile(const AString& folder, const AString& base, const AString& extension);
};
