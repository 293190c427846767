/// \file Persistence.h
/// Walks over a model by its data dictionaries: deep copies, visits of every stored field,
/// and rewriting of the element ids an object holds.
#pragma once

#include "tarnel/AArchive.h"
#include "tarnel/ADDTable.h"
#include "tarnel/ElementId.h"
#include "tarnel/QelMap.h"

#include <string>

struct CopyOptions {
  /// Fields left out of the copy; they keep the values a new object starts with.
  const FieldFilter* skip = nullptr;
  /// Replacements for pointers that lead outside the copied object.
  const OutsidePointerMap* ownerMap = nullptr;
  /// Filled with each pointer that leads outside, and what the copy holds instead.
  OutsidePointerMap* outside = nullptr;
  /// Why the copy was impossible, when it was.
  std::string* failure = nullptr;
};

/// A deep copy of `source` and everything it owns, through its data dictionary; references
/// between copied objects lead to the copies. Null when the object cannot be copied.
Owner<AObject> copyObject(const AObject& source, const CopyOptions& options = {});
template <class T> Owner<T> copyObjectAs(const T& source, const CopyOptions& options = {}) {
  return Owner<T>(static_cast<T*>(copyObject(source, options).release()));
}
/// The same for an embedded value of class `cls`, copied over `target`; false when impossible.
bool copyObject(const void* source, void* target, const ARuntimeClass& cls,
                const CopyOptions& options = {});

/// One field met by a walk, or one element of a collection (then `entry` is null).
struct FieldVisit {
  const ADDEntry* entry;
  const FieldType& type;
  void* value;              ///< the field's storage
  const FieldVisit* parent; ///< the field this one lies in; null at the top
  int index;                ///< the element's index in its collection, -1 for fields
};

class StructureVisitor {
public:
  virtual ~StructureVisitor() = default;
  /// Called for every field before what it holds; false keeps the walk out of it.
  /// Values may be changed; elements of ordered sets are put back in order afterwards.
  virtual bool visitField(const FieldVisit& field) = 0;
};

/// Stops at every field whose data is of one runtime class (ElementId, say), and walks
/// into all others.
class SpecificFieldTypeVisitor : public StructureVisitor {
public:
  explicit SpecificFieldTypeVisitor(const ARuntimeClass& type) : m_type(type) {}
  bool visitField(const FieldVisit& field) final;

protected:
  virtual void visitValue(void* value, const FieldVisit& field) = 0;

private:
  const ARuntimeClass& m_type;
};

/// Walks every stored field of `object`, an object of class `cls` (an AObject* for object
/// classes, whose walk then covers the object's own, derived class).
void visitModelInMemory(void* object, const ARuntimeClass& cls, StructureVisitor& visitor,
                        const FieldFilter* skip = nullptr);
inline void visitModelInMemory(AObject& object, StructureVisitor& visitor,
                               const FieldFilter* skip = nullptr) {
  visitModelInMemory(&object, AObject::classInfo(), visitor, skip);
}

/// Rewrites every element id that `object` (of class `cls`; may be ElementId itself) holds
/// through `map`; ids the map does not hold stay as they are.
void remapIdentifiers(void* object, const ARuntimeClass& cls,
                      const qel::Map<Identifier, Identifier>& map);
