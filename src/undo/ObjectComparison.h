/// \file ObjectComparison.h
/// Field-by-field comparison of objects through their data dictionaries, which tells an
/// undo record that changed nothing from one that did.
#pragma once

#include "tarnel/AArchive.h"
#include "tarnel/AObject.h"

#include <unordered_map>
#include <utility>
#include <vector>

/// Compares pairs of objects field by field, walking what they own as the archive would
/// store it. Pairs compared by one comparison share their correspondence: a reference in
/// the first object is equal to one in the second when both lead to objects met at the
/// same place of the walk, or, for objects outside everything compared, to the same object.
/// So an element and its graphics compared as two pairs may refer to each other.
class ObjectComparison {
public:
  explicit ObjectComparison(const FieldFilter* skip = nullptr) : m_pSkip(skip) {}

  /// Compares `a` and `b`, two objects of class `cls` (AObject* for object classes, whose
  /// walk covers their own, derived class). False at the first difference.
  bool compare(const void* a, const void* b, const ARuntimeClass& cls);
  bool compare(const AObject& a, const AObject& b) { return compare(&a, &b, AObject::classInfo()); }
  /// After the pairs are compared: whether every reference met agrees.
  bool referencesAgree() const;

private:
  bool object(const void* a, const void* b, const ARuntimeClass& staticClass);
  bool value(const void* a, const void* b, const class FieldType& type);
  void noteCorrespondence(const void* a, const void* b) { m_correspondence[a] = b; }

  const FieldFilter* m_pSkip;
  std::unordered_map<const void*, const void*> m_correspondence;
  std::vector<std::pair<const AObject*, const AObject*>> m_references;
};

/// Whether the two objects of class `cls` are equal in every stored field (those `skip`
/// leaves out apart), with what they own.
bool areObjectsSame(const void* a, const void* b, const ARuntimeClass& cls,
                    const FieldFilter* skip = nullptr);
