/// \file ElemOrSymbol.h
/// Whether a per-category fact is about the elements (instances) of a category or about
/// its types.
#pragma once

#include <cstdint>

/// Other values match nothing.
enum ElemOrSymbol : int32_t { EOS_Elem = 1, EOS_Symbol = 2 };
