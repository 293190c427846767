/// \file ResourceSymbols.h
/// Resource ids by the symbols journal lines name them with, and back.
#pragma once

#include "tarnel/AString.h"

/// The id of a symbol, or of a decimal number; false when the text is neither.
bool resourceSymbolToId(const AString& symbol, int& id);
/// The first symbol of an id, or the id in decimal.
AString resourceIdToSymbol(int id);
