/// \file ADDTable.h
/// The data dictionary of a stored class: its fields in stored order, its version, the
/// detached old fields still read from older data, and the post-read upgrade step.
#pragma once

#include "tarnel/FieldType.h"

#include <cstdint>
#include <string_view>
#include <vector>

/// One stored field: its name (the "m_" member name), its data type and where it lives.
/// An old field has no place in the object: it is read into a value of its own type and
/// handed to a converter.
class ADDEntry {
public:
  using Accessor = void* (*)(void* object);
  using Converter = void (*)(void* object, void* value);

  ADDEntry(const char* name, const FieldType& type, Accessor access, Converter convert)
      : m_name(name), m_type(&type), m_access(access), m_convert(convert) {}

  const char* name() const { return m_name; }
  const FieldType& type() const { return *m_type; }
  PointerKind pointerKind() const { return m_type->pointerKind(); }
  CollectionKind collectionKind() const { return m_type->collectionKind(); }
  bool isOldField() const { return m_convert != nullptr; }

  /// The field's storage in `object` (an object pointer as the class's table takes it).
  void* address(void* object) const { return m_access(object); }
  const void* address(const void* object) const { return m_access(const_cast<void*>(object)); }
  /// Old fields: applies a value read from older data to the object.
  void convert(void* object, void* value) const { m_convert(object, value); }

  /// An integral field whose values must lie in min to max (both included); the archive
  /// refuses a stored value outside.
  ADDEntry& limitTo(int64_t min, int64_t max) {
    m_limited = true;
    m_min = min;
    m_max = max;
    return *this;
  }
  bool isLimited() const { return m_limited; }
  bool allows(int64_t value) const { return !m_limited || (value >= m_min && value <= m_max); }
  int64_t minimum() const { return m_min; }
  int64_t maximum() const { return m_max; }

private:
  const char* m_name;
  const FieldType* m_type;
  Accessor m_access;
  Converter m_convert;
  bool m_limited = false;
  int64_t m_min = 0;
  int64_t m_max = 0;
};

namespace tarnel_detail {
template <class> struct MemberOf;
template <class C, class M> struct MemberOf<M C::*> {
  using Class = C;
  using Type = M;
};
template <class> struct ConverterOf;
template <class C, class V> struct ConverterOf<void (C::*)(V&)> {
  using Class = C;
  using Value = std::remove_cv_t<V>;
};
template <class> struct PostReadOf;
template <class C> struct PostReadOf<void (C::*)(uint32_t)> { using Class = C; };

template <auto Member> void* accessMember(void* object) {
  using M = MemberOf<decltype(Member)>;
  return &(fromObject<typename M::Class>(object)->*Member);
}
template <auto Convert> void convertOld(void* object, void* value) {
  using C = ConverterOf<decltype(Convert)>;
  (fromObject<typename C::Class>(object)->*Convert)(*static_cast<typename C::Value*>(value));
}
template <auto Fn> void runPostRead(void* object, uint32_t version) {
  using P = PostReadOf<decltype(Fn)>;
  (fromObject<typename P::Class>(object)->*Fn)(version);
}
} // namespace tarnel_detail

/// Built in each class's describe():
///   return ADDTable(9).field<&Element::m_id>("m_id")
///                     .oldField<&Element::readOldParams>("m_param")
///                     .postRead<&Element::postRead>();
class ADDTable {
public:
  using PostRead = void (*)(void* object, uint32_t storedVersion);

  explicit ADDTable(uint32_t version = 0) : m_version(version) {}

  template <auto Member> ADDTable& field(const char* name) {
    using M = tarnel_detail::MemberOf<decltype(Member)>;
    m_entries.emplace_back(name, fieldTypeOf<typename M::Type>(),
                           &tarnel_detail::accessMember<Member>, nullptr);
    return *this;
  }
  /// An integral field whose stored values must lie in min to max.
  template <auto Member> ADDTable& field(const char* name, int64_t min, int64_t max) {
    using M = tarnel_detail::MemberOf<decltype(Member)>;
    static_assert(std::is_integral_v<typename M::Type>, "only integers have limits");
    field<Member>(name);
    m_entries.back().limitTo(min, max);
    return *this;
  }
  /// A field that older data holds and this class no longer has: `Convert` is a member
  /// `void C::convert(V& value)` that takes the value read.
  template <auto Convert> ADDTable& oldField(const char* name) {
    using C = tarnel_detail::ConverterOf<decltype(Convert)>;
    m_oldFields.emplace_back(name, fieldTypeOf<typename C::Value>(), nullptr,
                             &tarnel_detail::convertOld<Convert>);
    return *this;
  }
  /// The upgrade step run once the object is read: a member `void C::fn(uint32_t version)`
  /// called with the version the data was stored with.
  template <auto Fn> ADDTable& postRead() {
    m_postRead = &tarnel_detail::runPostRead<Fn>;
    return *this;
  }

  uint32_t version() const { return m_version; }
  const std::vector<ADDEntry>& entries() const { return m_entries; }
  /// The detached table of old fields (version 0).
  const std::vector<ADDEntry>& oldFields() const { return m_oldFields; }
  PostRead postReadStep() const { return m_postRead; }

  const ADDEntry* find(std::string_view name) const;
  const ADDEntry* findOld(std::string_view name) const;

private:
  uint32_t m_version;
  std::vector<ADDEntry> m_entries;
  std::vector<ADDEntry> m_oldFields;
  PostRead m_postRead = nullptr;
};
