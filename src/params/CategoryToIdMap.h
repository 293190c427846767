/// \file CategoryToIdMap.h
/// Two small stored maps between element ids, kept as parallel arrays in insertion order:
/// one keyed by category (the default family type of each category), one without meaning.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/QelClosure.h"
#include "vospin/ObjectStyleId.h"

class ADocument;

/// The pseudo keys of CategoryToIdMap that stand for kinds of families instead of a category.
namespace familyKey {
inline constexpr ElementId kAnyFamily(-2000002);
inline constexpr ElementId kModelFamilies(-2000003);
inline constexpr ElementId kAnnotationFamilies(-2000004);
} // namespace familyKey

/// Keys are category ids or the pseudo keys of familyKey; values are family types, -1 for none.
class CategoryToIdMap : public AObject {
  DECLARE_SERIAL(CategoryToIdMap)
public:
  CategoryToIdMap() = default;

  /// -1 when the key is absent.
  ElementId getId(ElementId key) const;
  /// Replaces the value of the key, or appends the pair.
  void setId(ElementId key, ElementId value);
  /// Each value `rejected` holds for is replaced by the first master type, in id order, of
  /// a family that fits the key and that `rejected` does not hold for; -1 when none does.
  void invalidateIds(const qel::Closure1<ElementId, bool>& rejected, ADocument* doc);
  /// Whether the predicate holds for some value.
  bool containsSomeOf(const qel::Closure1<ElementId, bool>& predicate) const;
  int size() const { return m_categoryIds.size(); }

private:
  /// Older data keyed the map by object style.
  void convertOldObjectStyles(Arr<ObjectStyleId>& old);
  /// Damaged data may hold arrays of different lengths: each key keeps a value (-1 when
  /// the stream had none), values without key go.
  void postRead(uint32_t storedVersion);

  Arr<ElementId> m_categoryIds;
  Arr<ElementId> m_ids;
};

/// The same map for keys without meaning; offered to the building modules.
class ElementIdMapSerializable : public AObject {
  DECLARE_SERIAL(ElementIdMapSerializable)
public:
  ElementIdMapSerializable() = default;

  ElementId getId(ElementId key) const;
  void setId(ElementId key, ElementId value);
  /// A pair whose key or value `rejected` holds for becomes (-1, -1) and stays.
  void invalidateIds(const qel::Closure1<ElementId, bool>& rejected, ADocument* doc);
  bool containsSomeOf(const qel::Closure1<ElementId, bool>& predicate) const;
  int size() const { return m_idsFirst.size(); }
  ElementId keyAt(int i) const { return m_idsFirst[i]; }
  ElementId valueAt(int i) const { return m_ids[i]; }

private:
  void postRead(uint32_t storedVersion);

  Arr<ElementId> m_idsFirst;
  Arr<ElementId> m_ids;
};
