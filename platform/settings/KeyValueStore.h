/// \file KeyValueStore.h
/// The registry: keys in a tree under named roots, each with named text values, kept as
/// folders under the settings root ("registry/<root>/<key>/...") with a values file per
/// key. Creating a key says whether it is new; under a root the run may not write, it fails.
/// Registration calls of services the platform lacks (OLE, COM, shell file types) are
/// recorded here.
#pragma once

#include "tarnel/AString.h"

#include <string>
#include <vector>

class KeyValueStore {
public:
  /// The store of the settings root.
  static KeyValueStore& instance();

  enum class CreateResult { Failed, CreatedNew, OpenedExisting };

  /// Creates (or opens) the key under the root, e.g. ("HKEY_CLASSES_ROOT", "Zolmo Writable
  /// Key"); the key path's parts are separated by backslashes. A part that is empty, "." or
  /// "..", or holds "/" or a zero, is refused (Failed), so a key never names a folder
  /// outside its root.
  CreateResult createKey(const std::string& root, const std::string& key);
  bool keyExists(const std::string& root, const std::string& key) const;
  /// Deletes the key and everything below it; false when it is missing or cannot go.
  bool deleteKey(const std::string& root, const std::string& key);

  /// Sets a value of the key (creating the key); false when that fails.
  bool setValue(const std::string& root, const std::string& key, const std::string& name,
                const AString& value);
  /// The value, or `fallback` when the key or the value is missing.
  AString getValue(const std::string& root, const std::string& key, const std::string& name,
                   const AString& fallback = AString()) const;

  /// The folder that holds the root's keys (empty when the settings root is unset).
  std::string rootFolder(const std::string& root) const;

  /// Registration calls recorded, oldest first.
  void recordRegistration(const AString& call) { m_registrations.push_back(call); }
  const std::vector<AString>& registrations() const { return m_registrations; }
  void clearRegistrations() { m_registrations.clear(); }

private:
  bool keyFolder(const std::string& root, const std::string& key, std::string* folder) const;
  std::vector<AString> m_registrations;
};
