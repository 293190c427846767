/// \file AObject.h
/// The base of stored objects and the runtime class record that names, creates and
/// describes each stored class (its base, its size and its data dictionary).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

class ARuntimeClass;
class ADDTable;
class ADDEntry;

namespace ownership {
struct ObjectMark;
}
namespace tarnel_detail {
struct ArchiveSlot;
class ObjectBlocks;
} // namespace tarnel_detail

class AObject {
public:
  AObject() = default;
  /// A copy is a new object: it starts without an owner.
  AObject(const AObject&) noexcept {}
  AObject& operator=(const AObject&) noexcept { return *this; }
  virtual ~AObject();
  /// Objects are allocated on the heap as any other ...
  static void* operator new(std::size_t size);
  /// ... but those that a read placed in a block of its own (ObjectBlocks.h) give their
  /// room back to that block; all others go back to the heap.
  static void operator delete(void* p, std::size_t size) noexcept;
  virtual const ARuntimeClass* GetRuntimeClass() const;
  /// Whether this object's class is `cls` or derives from it.
  bool IsKindOf(const ARuntimeClass* cls) const;

  static const ARuntimeClass& classInfo();
  static ADDTable describe();

private:
  friend struct ownership::ObjectMark;
  friend struct tarnel_detail::ArchiveSlot;
  friend class tarnel_detail::ObjectBlocks;
  /// Some Owner holds this object (see Owner.h).
  mutable bool m_hasOwner = false;
  /// The object lies in a block of objects (ObjectBlocks.h), not on its own on the heap.
  bool m_inBlock = false;
  /// Scratch of the archive writer while it stores this object (see AArchive.cpp); it
  /// lies in room the object has anyway and means nothing to anyone else.
  mutable uint32_t m_archiveSlot = 0;
};

/// The record of one stored class. Classes register themselves by name before main runs,
/// so that reading can find the class of every stored object.
class ARuntimeClass {
public:
  using Creator = AObject* (*)();
  using Placer = AObject* (*)(void* where);
  using BaseGetter = const ARuntimeClass& (*)();
  using Describer = ADDTable (*)();

  enum class Shape : unsigned char {
    Object, ///< derives from AObject: stored polymorphically, may be owned and referenced
    Value,  ///< a plain value class embedded in its owner, with a data dictionary
    Leaf,   ///< a value stored as a single scalar (element ids)
  };

  /// `type` is the C++ type the class stands for (null when unknown); `traits` are flags a
  /// base class works out for each class derived from it (see forObject).
  ARuntimeClass(const char* name, size_t size, Shape shape, Creator create, BaseGetter base,
                Describer describe, const std::type_info* type = nullptr, uint32_t traits = 0,
                Placer place = nullptr);
  ~ARuntimeClass();
  ARuntimeClass(const ARuntimeClass&) = delete;
  ARuntimeClass& operator=(const ARuntimeClass&) = delete;

  template <class C, class Base> static ARuntimeClass forObject(const char* name);
  template <class C> static ARuntimeClass forValue(const char* name);
  static ARuntimeClass forLeaf(const char* name, size_t size) {
    return ARuntimeClass(name, size, Shape::Leaf, nullptr, nullptr, nullptr);
  }

  const char* name() const { return m_lpszClassName; }
  size_t size() const { return m_nObjectSize; }
  Shape shape() const { return m_shape; }
  bool isObject() const { return m_shape == Shape::Object; }
  /// The base class, or null for a root (AObject, value and leaf classes).
  const ARuntimeClass* base() const { return m_base ? &m_base() : nullptr; }
  /// This class's own data dictionary (without its bases'); null for leaf classes.
  const ADDTable* table() const;
  /// The classes from the root down to this one that have a data dictionary: the order
  /// in which an object's fields are stored.
  const std::vector<const ARuntimeClass*>& storedChain() const;
  /// A new object of this class, or null when the class cannot be created (abstract).
  AObject* CreateObject() const { return m_create ? m_create() : nullptr; }
  bool isCreatable() const { return m_create != nullptr; }
  /// Whether an object of this class may be built in room that its creator provides (it
  /// is created by `new` otherwise: the class allocates its own room, or is abstract).
  bool isPlaceable() const { return m_place != nullptr; }
  /// A new object built at `where`, which has room for size() bytes aligned to 16.
  AObject* createObjectAt(void* where) const { return m_place(where); }
  bool IsDerivedFrom(const ARuntimeClass* base) const;
  /// The entry of a stored field, looked up in this class and then in its bases.
  const ADDEntry* GetFieldDescription(std::string_view field) const;

  /// The class registered under `name`, or null.
  static const ARuntimeClass* Find(std::string_view name);

  /// The C++ type this record was made for, or null (value and leaf classes). An object
  /// whose dynamic type differs has a class that declares no runtime class of its own.
  const std::type_info* type() const { return m_type; }
  /// Flags a base class works out at compile time for each class derived from it, through
  /// a static member template `runtimeClassTraits<C>()`; 0 when the bases define none.
  uint32_t traits() const { return m_traits; }

  const char* m_lpszClassName;
  size_t m_nObjectSize;

private:
  Shape m_shape;
  Creator m_create;
  Placer m_place;
  BaseGetter m_base;
  Describer m_describe;
  mutable std::unique_ptr<ADDTable> m_table;
  mutable std::vector<const ARuntimeClass*> m_chain;
  mutable bool m_chainBuilt = false;
  const std::type_info* m_type;
  uint32_t m_traits;
};

namespace tarnel_detail {
void registerClass(const ARuntimeClass& cls);

template <class C> AObject* create() { return static_cast<AObject*>(new C); }
template <class C> AObject* createAt(void* where) { return static_cast<AObject*>(::new (where) C); }

/// Whether objects of class `C` may live in room that AObject's deallocation gives back:
/// the class neither allocates nor frees its objects itself.
template <class C> constexpr bool placeable() {
  using Allocation = void* (*)(std::size_t);
  using Deallocation = void (*)(void*, std::size_t) noexcept;
  constexpr bool declared = requires {
    static_cast<Allocation>(&C::operator new);
    static_cast<Deallocation>(&C::operator delete);
  };
  if constexpr (declared) {
    constexpr Allocation allocation = &C::operator new;
    constexpr Deallocation deallocation = &C::operator delete;
    constexpr bool usesObjectNew = allocation == &AObject::operator new;
    return usesObjectNew && deallocation == &AObject::operator delete && alignof(C) <= 16;
  } else {
    return false;
  }
}
} // namespace tarnel_detail

template <class C, class Base> ARuntimeClass ARuntimeClass::forObject(const char* name) {
  static_assert(std::is_base_of_v<Base, C> && std::is_base_of_v<AObject, C>);
  Creator create = nullptr;
  Placer place = nullptr;
  if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>) {
    create = &tarnel_detail::create<C>;
    if constexpr (tarnel_detail::placeable<C>()) place = &tarnel_detail::createAt<C>;
  }
  uint32_t traits = 0;
  if constexpr (requires { C::template runtimeClassTraits<C>(); })
    traits = C::template runtimeClassTraits<C>();
  return ARuntimeClass(name, sizeof(C), Shape::Object, create, &Base::classInfo, &C::describe,
                       &typeid(C), traits, place);
}

template <class C> ARuntimeClass ARuntimeClass::forValue(const char* name) {
  static_assert(!std::is_base_of_v<AObject, C>);
  return ARuntimeClass(name, sizeof(C), Shape::Value, nullptr, nullptr, &C::describe);
}

/// Declares the runtime class and data dictionary of a class derived from AObject.
#define DECLARE_SERIAL(cls)                                                                        \
public:                                                                                            \
  static const ARuntimeClass& classInfo();                                                         \
  const ARuntimeClass* GetRuntimeClass() const override { return &classInfo(); }                   \
  static ADDTable describe();                                                                      \
                                                                                                   \
private:

/// Declares the runtime class and data dictionary of a value class embedded in its owner.
#define DECLARE_VALUE_CLASS(cls)                                                                   \
public:                                                                                            \
  static const ARuntimeClass& classInfo();                                                         \
  static ADDTable describe();                                                                      \
                                                                                                   \
private:

#define ZOLMO_REGISTER_CLASS(cls)                                                                  \
  namespace {                                                                                      \
  [[maybe_unused]] const ARuntimeClass& zolmo_registered_class_##cls = cls::classInfo();           \
  }

/// Defines the runtime class of `cls` (derived from `base`), stored under the name `name`.
#define IMPLEMENT_SERIAL_NAMED(cls, base, name)                                                    \
  const ARuntimeClass& cls::classInfo() {                                                          \
    static const ARuntimeClass c = ARuntimeClass::forObject<cls, base>(name);                      \
    return c;                                                                                      \
  }                                                                                                \
  ZOLMO_REGISTER_CLASS(cls)
#define IMPLEMENT_SERIAL(cls, base) IMPLEMENT_SERIAL_NAMED(cls, base, #cls)

#define IMPLEMENT_VALUE_CLASS_NAMED(cls, name)                                                     \
  const ARuntimeClass& cls::classInfo() {                                                          \
    static const ARuntimeClass c = ARuntimeClass::forValue<cls>(name);                             \
    return c;                                                                                      \
  }                                                                                                \
  ZOLMO_REGISTER_CLASS(cls)
#define IMPLEMENT_VALUE_CLASS(cls) IMPLEMENT_VALUE_CLASS_NAMED(cls, #cls)
