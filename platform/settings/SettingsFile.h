/// \file SettingsFile.h
/// The program's settings file ("Zolmo.ini" in the settings root): sections of named text
/// values, read when the run starts and written safely when it changes.
#pragma once

#include "os/SafeFile.h"
#include "tarnel/AString.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

/// The folder the run keeps its settings in (the settings file and the key-value store).
/// Set once at start-up; tests give a temporary one. Empty until set.
class SettingsRoot {
public:
  static const std::string& get();
  static void set(const std::string& folder);
};

/// An INI file: "[Section]" lines and "name=value" lines, UTF-8, names compared without
/// regard to case. Lines that are neither (and comments after ";") are kept out; a line too
/// long or a file too large is refused, leaving the settings empty.
class SettingsFile {
public:
  /// The settings file of the root folder: root + "/Zolmo.ini".
  static std::string defaultPath();

  /// Reads the file; false (and empty settings) when it is missing or unreadable.
  bool load(const std::string& path);
  /// Writes every section (safely: the old file or the whole new one); false on failure.
  bool save(const std::string& path) const;

  AString getString(const std::string& section, const std::string& name,
                    const AString& fallback = AString()) const;
  int getInt(const std::string& section, const std::string& name, int fallback = 0) const;
  void setString(const std::string& section, const std::string& name, const AString& value);
  void setInt(const std::string& section, const std::string& name, int value);
  /// A file name, kept as the bytes it is (tarnel/FileName.h), UTF-8 or not.
  AString getPath(const std::string& section, const std::string& name) const;
  void setPath(const std::string& section, const std::string& name, const AString& path);
  bool remove(const std::string& section, const std::string& name);
  bool contains(const std::string& section, const std::string& name) const;
  std::vector<std::string> sectionNames() const;
  void clear() { m_sections.clear(); }

  /// What writes the file's bytes: `writeFileSafely` unless replaced (a test puts in one
  /// that fails, since a read-only file stays writable for the superuser). Null puts the
  /// safe writer back; the previous writer is returned.
  using Writer = std::function<void(const std::string& path, std::string_view bytes,
                                    const SafeWriteRules& rules)>;
  static Writer setWriter(Writer writer);

  /// The largest file read (1 MiB) and the longest line (32 KiB).
  static constexpr size_t kMaxFileBytes = 1u << 20;
  static constexpr size_t kMaxLineBytes = 32u << 10;

private:
  static Writer& writer();
  struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  using Section = std::map<std::string, std::string, NoCaseLess>;
  std::map<std::string, Section, NoCaseLess> m_sections;
};
