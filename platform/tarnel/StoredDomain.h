/// \file StoredDomain.h
/// The values a stored enumeration may take. Every enumeration that a data dictionary
/// stores declares its domain by specialising StoredDomain next to its declaration, so that
/// the archive refuses a value outside it when it reads the field:
///
///   enum ShowState : int32_t { SS_Minimized = 0, SS_Normal = 1, SS_Maximized = 2 };
///   template <> struct StoredDomain<ShowState> : StoredRange<0, 2> {};
#pragma once

#include <cstdint>

template <class E> struct StoredDomain;

/// The values Min to Max, both included.
template <int64_t Min, int64_t Max> struct StoredRange {
  static_assert(Min <= Max);
  static bool contains(int64_t value) { return value >= Min && value <= Max; }
};

/// Exactly the values listed.
template <int64_t... Values> struct StoredValues {
  static bool contains(int64_t value) { return ((value == Values) || ...); }
};

/// Any value of the underlying type: a kind that others (the building modules) extend.
struct StoredAnyValue {
  static bool contains(int64_t) { return true; }
};
