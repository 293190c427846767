/// \file FieldType.h
/// The data types of stored fields: how a field's storage is reached and walked, whatever
/// operation walks it (storing, reading, copying, visiting, rewriting identifiers).
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/AString.h"
#include "tarnel/Arr.h"
#include "tarnel/ElementId.h"
#include "tarnel/Owner.h"
#include "tarnel/OwnerArr.h"
#include "tarnel/QelSet.h"
#include "tarnel/StoredDomain.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

enum class FieldKind : uint8_t {
  Bool = 1,
  Int8,
  UInt8,
  Int16,
  UInt16,
  Int32,
  UInt32,
  Int64,
  UInt64,
  Float,
  Double,
  String,    ///< AString
  Object,    ///< an embedded object with a data dictionary of its own
  Owned,     ///< an owner pointer: the object is stored with its class
  Reference, ///< a plain pointer to an object stored elsewhere in the same model
  Sequence,  ///< an array or ordered set of values of one field type
};

/// What the data dictionary says of a pointer field: 1 owned, 3 reference resolved on reading.
enum class PointerKind : uint8_t { None = 0, Owned = 1, Reference = 3 };
/// What it says of a collection: 4 array of values, 5 owning array or set.
enum class CollectionKind : uint8_t { None = 0, Values = 4, Owning = 5 };

const char* fieldKindName(FieldKind kind);

/// Conversions between a field's own address and the object pointer the data dictionary
/// works with: an AObject* for classes derived from AObject, the object itself otherwise.
namespace tarnel_detail {
template <class C> C* fromObject(void* p) {
  if constexpr (std::is_base_of_v<AObject, C>)
    return static_cast<C*>(static_cast<AObject*>(p));
  else
    return static_cast<C*>(p);
}
template <class C> void* toObject(C* p) {
  if constexpr (std::is_base_of_v<AObject, C>)
    return static_cast<AObject*>(p);
  else
    return p;
}
} // namespace tarnel_detail

/// The descriptor of one C++ field type; one shared instance per type (fieldTypeOf<T>()).
class FieldType {
public:
  using ClassGetter = const ARuntimeClass& (*)();

  FieldType(FieldKind kind, ClassGetter cls, size_t size)
      : m_kind(kind), m_class(cls), m_size(size) {}
  virtual ~FieldType() = default;
  FieldType(const FieldType&) = delete;
  FieldType& operator=(const FieldType&) = delete;

  FieldKind kind() const { return m_kind; }
  bool isScalar() const { return m_kind <= FieldKind::String; }
  /// The runtime class of the data: the embedded class, the class pointed to, or the class
  /// of a leaf value such as ElementId; null for plain numbers and text.
  const ARuntimeClass* runtimeClass() const { return m_class ? &m_class() : nullptr; }
  PointerKind pointerKind() const;
  CollectionKind collectionKind() const;

  /// sizeof the C++ value.
  size_t valueSize() const { return m_size; }
  /// A free-standing value of this type (read targets of old fields, set elements).
  virtual void* create() const = 0;
  virtual void destroy(void* value) const = 0;

private:
  FieldKind m_kind;
  ClassGetter m_class;
  size_t m_size;
};

/// Numbers, booleans, element ids and text; the value is stored at the field's address in
/// the representation its kind names (an AString for String).
class ScalarFieldType : public FieldType {
public:
  /// Whether an integral value belongs to the type's domain.
  using Domain = bool (*)(int64_t value);

  ScalarFieldType(FieldKind kind, ClassGetter cls, size_t size, Domain domain = nullptr)
      : FieldType(kind, cls, size), m_domain(domain) {}
  /// Bytes of the value in memory and in the stream (0 for text).
  size_t byteSize() const;
  /// The domain of an enumeration; null when every value of the kind is valid.
  Domain domain() const { return m_domain; }
  /// The integral value at `value` (booleans and integers; 0 for other kinds).
  int64_t integerAt(const void* value) const;

private:
  Domain m_domain;
};

class ObjectFieldType : public FieldType {
public:
  using FieldType::FieldType;
  /// The object pointer (as the data dictionary takes it) of the embedded value at `field`.
  virtual void* objectAt(void* field) const = 0;
  const void* objectAt(const void* field) const { return objectAt(const_cast<void*>(field)); }
};

/// Owner<T> slots and plain T* slots.
class PointerFieldType : public FieldType {
public:
  using FieldType::FieldType;
  virtual AObject* get(const void* slot) const = 0;
  /// Owned slots take ownership (deleting what they held); reference slots just point.
  /// The object must be of the slot's class (checked by the caller).
  virtual void set(void* slot, AObject* object) const = 0;
  /// Owned slots only: gives the object up without deleting it.
  virtual AObject* release(void* slot) const = 0;
};

/// A callback without allocation: fn(ctx, element).
struct ElementFn {
  void (*fn)(void* ctx, void* element);
  void* ctx;
  void operator()(void* element) const { fn(ctx, element); }
};
struct ConstElementFn {
  void (*fn)(void* ctx, const void* element);
  void* ctx;
  void operator()(const void* element) const { fn(ctx, element); }
};

class SequenceFieldType : public FieldType {
public:
  SequenceFieldType(const FieldType& element, bool isSet, size_t size)
      : FieldType(FieldKind::Sequence, nullptr, size), m_element(element), m_isSet(isSet) {}
  const FieldType& elementType() const { return m_element; }
  /// Ordered sets take their elements by insertion: the first of equal keys wins.
  bool isSet() const { return m_isSet; }

  virtual size_t count(const void* seq) const = 0;
  virtual void forEach(const void* seq, ConstElementFn fn) const = 0;
  /// Walks the elements so that they can be changed; a set is rebuilt afterwards.
  virtual void forEachMutable(void* seq, ElementFn fn) const = 0;
  virtual void clear(void* seq) const = 0;
  /// Arrays: room for n elements, so that elements appended up to n do not move.
  virtual void reserve(void* seq, size_t n) const = 0;
  /// Arrays: appends a default element and answers its address.
  virtual void* appendDefault(void* seq) const = 0;
  /// Sets: moves the free-standing `value` in; answers where it lives, or null when an
  /// equal element was there already.
  virtual const void* insert(void* seq, void* value) const = 0;

private:
  const FieldType& m_element;
  bool m_isSet;
};

// ---------------------------------------------------------------------------------------
// fieldTypeOf<T>(): the descriptor of a C++ type.

template <class T, class Enable = void> struct FieldTypeFor;

template <class T> const FieldType& fieldTypeOf() { return FieldTypeFor<T>::get(); }

namespace tarnel_detail {

template <class T, bool = std::is_enum_v<T>> struct Underlying { using type = T; };
template <class T> struct Underlying<T, true> { using type = std::underlying_type_t<T>; };

template <class T> constexpr FieldKind scalarKind() {
  using U = typename Underlying<T>::type;
  if constexpr (std::is_same_v<U, bool>)
    return FieldKind::Bool;
  else if constexpr (std::is_floating_point_v<U>)
    return sizeof(U) == 4 ? FieldKind::Float : FieldKind::Double;
  else if constexpr (std::is_signed_v<U>)
    return sizeof(U) == 1   ? FieldKind::Int8
           : sizeof(U) == 2 ? FieldKind::Int16
           : sizeof(U) == 4 ? FieldKind::Int32
                            : FieldKind::Int64;
  else
    return sizeof(U) == 1   ? FieldKind::UInt8
           : sizeof(U) == 2 ? FieldKind::UInt16
           : sizeof(U) == 4 ? FieldKind::UInt32
                            : FieldKind::UInt64;
}

template <class T> class ScalarOf final : public ScalarFieldType {
public:
  ScalarOf(FieldKind kind, ClassGetter cls, Domain domain = nullptr)
      : ScalarFieldType(kind, cls, sizeof(T), domain) {}
  void* create() const override { return new T(); }
  void destroy(void* v) const override { delete static_cast<T*>(v); }
};

template <class T> class ObjectOf final : public ObjectFieldType {
public:
  ObjectOf() : ObjectFieldType(FieldKind::Object, &T::classInfo, sizeof(T)) {}
  void* create() const override { return new T(); }
  void destroy(void* v) const override { delete static_cast<T*>(v); }
  void* objectAt(void* field) const override { return toObject<T>(static_cast<T*>(field)); }
};

template <class T> class OwnedOf final : public PointerFieldType {
public:
  OwnedOf() : PointerFieldType(FieldKind::Owned, &T::classInfo, sizeof(Owner<T>)) {}
  void* create() const override { return new Owner<T>(); }
  void destroy(void* v) const override { delete static_cast<Owner<T>*>(v); }
  AObject* get(const void* slot) const override {
    return static_cast<const Owner<T>*>(slot)->get();
  }
  void set(void* slot, AObject* object) const override {
    static_cast<Owner<T>*>(slot)->reset(static_cast<T*>(object));
  }
  AObject* release(void* slot) const override { return static_cast<Owner<T>*>(slot)->release(); }
};

template <class T> class ReferenceOf final : public PointerFieldType {
public:
  ReferenceOf() : PointerFieldType(FieldKind::Reference, &T::classInfo, sizeof(T*)) {}
  void* create() const override { return new T*(nullptr); }
  void destroy(void* v) const override { delete static_cast<T**>(v); }
  AObject* get(const void* slot) const override { return *static_cast<T* const*>(slot); }
  void set(void* slot, AObject* object) const override {
    *static_cast<T**>(slot) = static_cast<T*>(object);
  }
  AObject* release(void* slot) const override { return get(slot); }
};

/// Arrays: Arr<E>, std::vector<E> and the slots of OwnerArr<E>.
template <class C, class E, class Access> class ArrayOf final : public SequenceFieldType {
public:
  ArrayOf() : SequenceFieldType(fieldTypeOf<E>(), false, sizeof(C)) {}
  void* create() const override { return new C(); }
  void destroy(void* v) const override { delete static_cast<C*>(v); }
  size_t count(const void* seq) const override { return vec(seq).size(); }
  void forEach(const void* seq, ConstElementFn fn) const override {
    for (const E& e : vec(seq)) fn(&e);
  }
  void forEachMutable(void* seq, ElementFn fn) const override {
    for (E& e : vec(seq)) fn(&e);
  }
  void clear(void* seq) const override { vec(seq).clear(); }
  void reserve(void* seq, size_t n) const override { vec(seq).reserve(n); }
  void* appendDefault(void* seq) const override { return &vec(seq).emplace_back(); }
  const void* insert(void* seq, void* value) const override {
    return &vec(seq).emplace_back(std::move(*static_cast<E*>(value)));
  }

private:
  static std::vector<E>& vec(void* seq) { return Access::vec(*static_cast<C*>(seq)); }
  static const std::vector<E>& vec(const void* seq) {
    return Access::vec(*const_cast<C*>(static_cast<const C*>(seq)));
  }
};

template <class E, class L> class SetOf final : public SequenceFieldType {
public:
  using S = qel::Set<E, L>;
  SetOf() : SequenceFieldType(fieldTypeOf<E>(), true, sizeof(S)) {}
  void* create() const override { return new S(); }
  void destroy(void* v) const override { delete static_cast<S*>(v); }
  size_t count(const void* seq) const override { return static_cast<const S*>(seq)->impl().size(); }
  void forEach(const void* seq, ConstElementFn fn) const override {
    for (const E& e : *static_cast<const S*>(seq)) fn(&e);
  }
  void forEachMutable(void* seq, ElementFn fn) const override {
    S& set = *static_cast<S*>(seq);
    std::vector<E> items;
    items.reserve(set.impl().size());
    for (auto it = set.impl().begin(); it != set.impl().end();)
      items.push_back(std::move(set.impl().extract(it++).value()));
    for (E& e : items) fn(&e);
    for (E& e : items) set.insert(std::move(e));
  }
  void clear(void* seq) const override { static_cast<S*>(seq)->clear(); }
  void reserve(void*, size_t) const override {}
  void* appendDefault(void*) const override { return nullptr; }
  const void* insert(void* seq, void* value) const override {
    auto [it, added] = static_cast<S*>(seq)->insertAt(std::move(*static_cast<E*>(value)));
    return added ? &*it : nullptr;
  }
};

struct ArrAccess {
  template <class E> static std::vector<E>& vec(Arr<E>& a) { return a.vec(); }
};
struct VectorAccess {
  template <class E> static std::vector<E>& vec(std::vector<E>& v) { return v; }
};
struct OwnerArrAccess {
  template <class E> static std::vector<Owner<E>>& vec(OwnerArr<E>& a) { return a.slots(); }
};

template <class T, class = void> struct HasClassInfo : std::false_type {};
template <class T> struct HasClassInfo<T, std::void_t<decltype(&T::classInfo)>> : std::true_type {};

} // namespace tarnel_detail

template <class T> struct FieldTypeFor<T, std::enable_if_t<std::is_arithmetic_v<T>>> {
  static const FieldType& get() {
    static const tarnel_detail::ScalarOf<T> t(tarnel_detail::scalarKind<T>(), nullptr);
    return t;
  }
};
template <class T> struct FieldTypeFor<T, std::enable_if_t<std::is_enum_v<T>>> {
  static_assert(
      requires { StoredDomain<T>::contains(int64_t()); },
      "a stored enumeration declares its values: specialise StoredDomain for it");
  static const FieldType& get() {
    static const tarnel_detail::ScalarOf<T> t(tarnel_detail::scalarKind<T>(), nullptr,
                                              &StoredDomain<T>::contains);
    return t;
  }
};
template <> struct FieldTypeFor<AString> {
  static const FieldType& get() {
    static const tarnel_detail::ScalarOf<AString> t(FieldKind::String, nullptr);
    return t;
  }
};
template <> struct FieldTypeFor<ElementId> {
  static const FieldType& get() {
    static_assert(sizeof(ElementId) == 4 && std::is_trivially_copyable_v<ElementId>);
    static const tarnel_detail::ScalarOf<ElementId> t(FieldKind::Int32, &ElementId::classInfo);
    return t;
  }
};
template <class T>
struct FieldTypeFor<T,
                    std::enable_if_t<std::is_class_v<T> && tarnel_detail::HasClassInfo<T>::value &&
                                     !std::is_same_v<T, ElementId>>> {
  static const FieldType& get() {
    static const tarnel_detail::ObjectOf<T> t;
    return t;
  }
};
template <class T> struct FieldTypeFor<Owner<T>> {
  static const FieldType& get() {
    static const tarnel_detail::OwnedOf<T> t;
    return t;
  }
};
template <class T> struct FieldTypeFor<T*, std::enable_if_t<std::is_base_of_v<AObject, T>>> {
  static const FieldType& get() {
    static const tarnel_detail::ReferenceOf<T> t;
    return t;
  }
};
template <class E> struct FieldTypeFor<Arr<E>> {
  static_assert(!std::is_same_v<E, bool>, "store flags as uint8_t arrays");
  static const FieldType& get() {
    static const tarnel_detail::ArrayOf<Arr<E>, E, tarnel_detail::ArrAccess> t;
    return t;
  }
};
template <class E> struct FieldTypeFor<std::vector<E>> {
  static_assert(!std::is_same_v<E, bool>, "store flags as uint8_t arrays");
  static const FieldType& get() {
    static const tarnel_detail::ArrayOf<std::vector<E>, E, tarnel_detail::VectorAccess> t;
    return t;
  }
};
template <class E> struct FieldTypeFor<OwnerArr<E>> {
  static const FieldType& get() {
    static const tarnel_detail::ArrayOf<OwnerArr<E>, Owner<E>, tarnel_detail::OwnerArrAccess> t;
    return t;
  }
};
template <class E, class L> struct FieldTypeFor<qel::Set<E, L>> {
  static const FieldType& get() {
    static const tarnel_detail::SetOf<E, L> t;
    return t;
  }
};
