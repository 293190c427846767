/// \file StringTable.h
/// The table of user-facing texts by id, parsed once from the text the build compiles in.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tarnel_detail {

/// Reads the table text: one "id<TAB>text" per line, '#' starts a comment line, blank
/// lines are skipped, and a text may use the escapes \n, \t and \\. A malformed line or a
/// repeated id is a broken invariant (dbgCrash naming the line).
std::map<int, std::wstring> parseStringTable(std::string_view text);

/// The compiled-in table, parsed on first use.
const std::map<int, std::wstring>& compiledStringTable();

} // namespace tarnel_detail
