/*
 * Answers questions about a field type from its kind tag alone: a printable name, the dictionary's
 * pointer and collection codes, and the width and integral value of a scalar. A kind that a
 * question does not concern gets None or 0, not an error, so a walk may ask before it knows what
 * it holds. Only the collection answer looks further, at the element type.
 */
#include "tarnel/FieldType.h"

const char* fieldKindName(FieldKind kind) {
  switch (kind) {
  case FieldKind::Bool: return "bool";
  case FieldKind::Int8: return "int8";
  case FieldKind::UInt8: return "uint8";
  case FieldKind::Int16: return "int16";
  case FieldKind::UInt16: return "uint16";
  case FieldKind::Int32: return "int32";
  case FieldKind::UInt32: return "uint32";
  case FieldKind::Int64: return "int64";
  case FieldKind::UInt64: return "uint64";
  case FieldKind::Float: return "float";
  case FieldKind::Double: return "double";
  case FieldKind::String: return "string";
  case FieldKind::Object: return "object";
  case FieldKind::Owned: return "owned pointer";
  case FieldKind::Reference: return "reference";
  case FieldKind::Sequence: return "collection";
  }
  return "unknown";
}

PointerKind FieldType::pointerKind() const {
  switch (m_kind) {
  case FieldKind::Owned: return PointerKind::Owned;
  case FieldKind::Reference: return PointerKind::Reference;
  default: return PointerKind::None;
  }
}

CollectionKind FieldType::collectionKind() const {
  if (m_kind != FieldKind::Sequence) return CollectionKind::None;
  // The kind test above must come first: this downcast is valid only for a sequence descriptor. An
  // OwnerArr has Owner slots as elements and so counts as Owning; an array of plain pointers
  // counts as Values.
  const auto& seq = static_cast<const SequenceFieldType&>(*this);
  return seq.elementType().kind() == FieldKind::Owned ? CollectionKind::Owning
                                                      : CollectionKind::Values;
}

size_t ScalarFieldType::byteSize() const {
  switch (kind()) {
  case FieldKind::Bool:
  case FieldKind::Int8:
  case FieldKind::UInt8: return 1;
  case FieldKind::Int16:
  case FieldKind::UInt16: return 2;
  case FieldKind::Int32:
  case FieldKind::UInt32:
  case FieldKind::Float: return 4;
  case FieldKind::Int64:
  case FieldKind::UInt64:
  case FieldKind::Double: return 8;
  default: return 0;
  }
}

int64_t ScalarFieldType::integerAt(const void* value) const {
  // The sample only carries the type to read. Widening keeps the sign of that type: the byte 0xFF
  // gives -1 as Int8 but 255 as UInt8.
  auto as = [value](auto sample) {
    decltype(sample) v;
    std::memcpy(&v, value, sizeof v);
    return static_cast<int64_t>(v);
  };
  switch (kind()) {
  case FieldKind::Bool: return as(uint8_t());
  case FieldKind::Int8: return as(int8_t());
  case FieldKind::UInt8: return as(uint8_t());
  case FieldKind::Int16: return as(int16_t());
  case FieldKind::UInt16: return as(uint16_t());
  case FieldKind::Int32: return as(int32_t());
  case FieldKind::UInt32: return as(uint32_t());
  case FieldKind::Int64: return as(int64_t());
  // Values above INT64_MAX wrap to negative: 2^64-1 comes back as -1.
  case FieldKind::UInt64: return as(uint64_t());
  default: return 0;
  }
}
