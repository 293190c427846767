/// \file TypeLibRegistration.h
/// Type library files and their registration in the registry store, as the system's
/// type-library registration writes it under "HKEY_CLASSES_ROOT\TypeLib".
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

/// What a type library file describes: the library's name, identity and version, and its
/// dispatch interfaces, each with its members in the order of their dispatch ids.
///
/// The file is text: lines that start with a comment quote are skipped, one line
/// "library NAME {GUID} MAJOR.MINOR" comes first, then "interface NAME MEMBER ..." lines.
struct TypeLibrary {
  std::string name;
  std::string guid;
  std::string version;
  std::vector<std::pair<std::string, std::vector<std::string>>> interfaces;

  /// The members of the interface, or null when the library has no such interface.
  const std::vector<std::string>* members(const std::string& interfaceName) const;
};

/// Reads a type library file; nothing (and why, in `error`) when it is missing, unreadable
/// or not of that form.
std::optional<TypeLibrary> readTypeLibrary(const std::string& path, std::string* error);

/// Registers the type library file at `path`: "TypeLib\{GUID}\VERSION" holds the library's
/// name, its "0\linux" key the file's path, "FLAGS" 0 and "HELPDIR" the file's folder. False
/// (and why, in `error`) when the file cannot be read or the store refuses a key.
bool registerTypeLibrary(const std::string& path, std::string* error);
