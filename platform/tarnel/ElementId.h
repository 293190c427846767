/// \file ElementId.h
/// The identity of an element within its document: a signed 32-bit value, -1 invalid.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>

class ARuntimeClass;

class ElementId {
public:
  constexpr ElementId() = default;
  constexpr explicit ElementId(int32_t id) : m_id(id) {}

  static constexpr ElementId invalid() { return ElementId(); }

  constexpr int32_t asInt() const { return m_id; }
  constexpr bool isValid() const { return m_id != -1; }

  /// The runtime class of element-id fields, by which walks find them.
  static const ARuntimeClass& classInfo();

  friend constexpr bool operator==(ElementId a, ElementId b) = default;
  friend constexpr auto operator<=>(ElementId a, ElementId b) = default;

private:
  int32_t m_id = -1;
};

/// Identifiers rewritten by remapIdentifiers are element ids.
using Identifier = ElementId;

template <> struct std::hash<ElementId> {
  size_t operator()(ElementId id) const noexcept { return std::hash<int32_t>()(id.asInt()); }
};
