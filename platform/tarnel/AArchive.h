/// \file AArchive.h
/// Stores a model (an object and everything it owns) as a self-describing little-endian
/// stream, and reads it back, checking every length, index and class on the way.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/Owner.h"
#include "tarnel/QelMap.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

class ADDEntry;

namespace Archive {
/// A store or read that cannot go on: a truncated or corrupt stream, a class this program
/// does not know, a model that cannot be stored.
class Exception : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
} // namespace Archive

/// Fields a walk leaves out: true for an entry not to be stored, copied or visited.
using FieldFilter = std::function<bool(const ADDEntry&)>;
/// Pointers of a copy that lead outside the copied objects: the object pointed to in the
/// source, and what the copy points to instead.
using OutsidePointerMap = qel::Map<const AObject*, AObject*>;

class AArchive {
public:
  /// The stream of `root` and everything it owns. References must stay inside.
  static std::string store(const AObject& root);
  /// Reads a stream made by store(). The root must be of class `expected` (or derived)
  /// when one is given. Post-read steps run after every reference is resolved.
  static Owner<AObject> load(std::string_view bytes, const ARuntimeClass* expected = nullptr);
  template <class T> static Owner<T> loadAs(std::string_view bytes) {
    Owner<AObject> o = load(bytes, &T::classInfo());
    return Owner<T>(static_cast<T*>(o.release()));
  }

  /// The same for an embedded value class (no object of its own).
  static std::string storeValue(const void* object, const ARuntimeClass& cls);
  static void loadValue(std::string_view bytes, void* object, const ARuntimeClass& cls);

  /// Files: written safely (os/SafeFile.h), replacing only nothing or an archive file, so
  /// a failed store leaves the old file whole; reading refuses files larger than `maxBytes`.
  static void storeToFile(const std::string& path, const AObject& root);
  static Owner<AObject> loadFromFile(const std::string& path,
                                     const ARuntimeClass* expected = nullptr,
                                     size_t maxBytes = size_t(1) << 31);

  /// Deep copies through the same stream (see copyObject): references that lead outside
  /// the copied objects keep pointing where they did (or to their replacement in
  /// `replacements`), and are reported in `outside`.
  struct CopySettings {
    const FieldFilter* skip = nullptr;
    const OutsidePointerMap* replacements = nullptr;
    OutsidePointerMap* outside = nullptr;
  };
  static Owner<AObject> copy(const AObject& source, const CopySettings& settings);
  static void copyValue(const void* source, void* target, const ARuntimeClass& cls,
                        const CopySettings& settings);
};

/// For tests only; the program never uses this.
namespace archiveTesting {
/// While it lives, every stream stored records the level `className` of a class chain with
/// `version` instead of its dictionary's own: the stream an older program would have written
/// (the fields stay the current ones). One at a time.
class StoredVersionOverride {
public:
  StoredVersionOverride(const char* className, uint32_t version);
  ~StoredVersionOverride();
  StoredVersionOverride(const StoredVersionOverride&) = delete;
  StoredVersionOverride& operator=(const StoredVersionOverride&) = delete;
};
} // namespace archiveTesting
