/// \file ResourceSymbols.h
/// The program's resource symbols with their ids ("ID_JOURNAL_PLAYBACK" 33037), compiled in
/// from resources/resourceSymbols.txt: journal lines name commands, dialogs and controls by
/// their symbols, and playback turns the symbols back into ids.
#pragma once

#include "tarnel/AString.h"

#include <string>
#include <string_view>
#include <vector>

struct ResourceSymbol {
  std::string symbol;
  int id;
};

/// Every row, in table order: the program's own symbols by ascending id, then the
/// framework's. Symbols are unique; an id may have several.
const std::vector<ResourceSymbol>& resourceSymbols();

/// The symbol of the first row with `id`, or the id in decimal when no row has it.
AString resourceIdToSymbol(int id);

/// What a journal line names by an id. Ids of different kinds share numbers (dialog 237 and
/// string 237), so a line names an item by a symbol of its own kind.
enum class ResourceKind { Command, Dialog, Control };

/// The symbol of `id` that names an item of `kind`, or the id in decimal when no symbol of
/// that kind has it; among several, the prefix that names the kind best wins, then the
/// first row. Commands: ID_, then the framework's AFX_ID_ and AFX_IDM_. Dialogs: IDD_.
/// Controls: IDC_, AFX_IDC_, the colour chooser's COLOR_, IDOK and its like, then the
/// command symbols (a button sends its command's id). Either way the text resolves back to
/// `id` through `resourceSymbolToId`.
AString resourceIdToSymbol(int id, ResourceKind kind);

/// The id of `symbol`: symbols that older journals used for what now has another are
/// renamed first ("IDC_SPLIT" is "ID_SPLIT", "IDC_ALIGN" is "ID_ALIGN"); then the table,
/// compared exactly; otherwise the text read as a decimal integer (the writer's form for an
/// id without a symbol). False, with `id` unchanged, for anything else.
bool resourceSymbolToId(const AString& symbol, int& id);
/// The same for a symbol's characters, and for its bytes.
bool resourceSymbolToId(std::wstring_view symbol, int& id);
bool resourceSymbolToId(std::string_view symbol, int& id);
