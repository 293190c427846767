// Resource ids by symbol. Until the table of symbols is compiled in, ids are written and
// read in decimal, which journals have always understood.

#include "journal/ResourceSymbols.h"

bool resourceSymbolToId(const AString& symbol, int& id) {
  int value = 0;
  if (symbol.isEmpty() || !symbol.toInt(value)) return false;
  id = value;
  return true;
}

AString resourceIdToSymbol(int id) { return AString::format(L"%d", id); }
