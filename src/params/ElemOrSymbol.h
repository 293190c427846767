/// \file ElemOrSymbol.h
/// Whether a per-category fact is about the elements (instances) of a category or about
/// its types.
#pragma once

#include "tarnel/StoredDomain.h"
#include <cstdint>

/// Other values match nothing.
enum ElemOrSymbol : int32_t { EOS_Elem = 1, EOS_Symbol = 2 };
// 0: not yet chosen, as a record starts.
template <> struct StoredDomain<ElemOrSymbol> : StoredRange<0, EOS_Symbol> {};
