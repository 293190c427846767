/*
 * Translates between resource symbols and numeric ids in both directions, from one table that is
 * parsed on first use and only read afterwards. The rows keep the order of the text, and three
 * indexes lead into them: one by symbol, one to the first row of an id and one to all its rows. An
 * id without a fitting symbol is written in decimal, and the symbol lookup reads decimal text
 * back, which closes the round trip.
 */
#include "tarnel/ResourceSymbols.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <unordered_map>

namespace tarnel_detail {
extern const char* const kResourceSymbolsText;
} // namespace tarnel_detail

namespace {

// Looked up by a view of the symbol's characters, without making a string of them.
struct SymbolHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// The indexes hold row numbers rather than pointers, so they stay valid while `rows` grows and
// when the table is moved.
struct Table {
  std::vector<ResourceSymbol> rows;
  std::unordered_map<std::string, int, SymbolHash, std::equal_to<>> bySymbol; // row index
  std::unordered_map<int, int> byId;                  // first row with the id
  std::unordered_map<int, std::vector<int>> rowsOfId; // every row with the id, in order
};

// Parsed once from the compiled-in text: "SYMBOL<TAB>id" lines, "#" comments.
const Table& table() {
  static const Table t = [] {
    Table built;
    std::string_view text(tarnel_detail::kResourceSymbolsText);
    while (!text.empty()) {
      size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      // The last line may lack a newline. Then `end` is npos, and `end + 1` would wrap to 0,
      // remove nothing and loop forever.
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.empty() || line[0] == '#') continue;
      size_t tab = line.find('\t');
      if (tab == std::string_view::npos) continue;
      int id = 0;
      std::string_view digits = line.substr(tab + 1);
      auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
      // The number must fill the rest of the line: "12" is taken, while "12x", "12 " or a value
      // too large for int drops the row.
      if (ec != std::errc() || ptr != digits.data() + digits.size()) continue;
      int index = static_cast<int>(built.rows.size());
      built.rows.push_back(ResourceSymbol{std::string(line.substr(0, tab)), id});
      // emplace leaves an existing entry alone, so the first row wins for a repeated symbol or id;
      // rowsOfId gathers them all.
      built.bySymbol.emplace(built.rows.back().symbol, index);
      built.byId.emplace(id, index);
      built.rowsOfId[id].push_back(index);
    }
    return built;
  }();
  return t;
}

} // namespace

const std::vector<ResourceSymbol>& resourceSymbols() { return table().rows; }

AString resourceIdToSymbol(int id) {
  const Table& t = table();
  auto it = t.byId.find(id);
  if (it != t.byId.end()) return AString(t.rows[static_cast<size_t>(it->second)].symbol);
  return AString(std::to_string(id));
}

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
  // substr stops at the end of the text, so a text shorter than the prefix simply compares
  // unequal.
  return text.substr(0, prefix.size()) == prefix;
}

// How well a symbol names an item of `kind`: 0 best, -1 not at all.
int rankFor(std::string_view symbol, ResourceKind kind) {
  switch (kind) {
  case ResourceKind::Command:
    if (startsWith(symbol, "ID_")) return 0;
    if (startsWith(symbol, "AFX_ID_")) return 1;
    if (startsWith(symbol, "AFX_IDM_")) return 2;
    return -1;
  case ResourceKind::Dialog: return startsWith(symbol, "IDD_") ? 0 : -1;
  case ResourceKind::Control:
    if (startsWith(symbol, "IDC_")) return 0;
    if (startsWith(symbol, "AFX_IDC_")) return 1;
    if (startsWith(symbol, "COLOR_")) return 2;
    // IDOK, IDCANCEL, IDYES...: "ID" and letters alone.
    if (symbol.size() > 2 && startsWith(symbol, "ID") &&
        std::all_of(symbol.begin() + 2, symbol.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
      return 3;
    // Symbols such as ID_X get this far because the underscore fails the letters-only test above.
    if (startsWith(symbol, "ID_")) return 4;
    if (startsWith(symbol, "AFX_ID_")) return 5;
    return -1;
  }
  return -1;
}

} // namespace

AString resourceIdToSymbol(int id, ResourceKind kind) {
  const Table& t = table();
  auto it = t.rowsOfId.find(id);
  if (it != t.rowsOfId.end()) {
    const std::string* best = nullptr;
    int bestRank = -1;
    for (int index : it->second) {
      const std::string& symbol = t.rows[static_cast<size_t>(index)].symbol;
      const int rank = rankFor(symbol, kind);
      // Only a strictly better rank replaces the choice, so equal ranks keep the earlier row:
      // ranks 4, 0, 0 select the second row.
      if (rank >= 0 && (bestRank < 0 || rank < bestRank)) {
        best = &symbol;
        bestRank = rank;
      }
    }
    // Symbols of other kinds do not count: an id that has only an IDD_ symbol comes out in decimal
    // when a Command is asked for.
    if (best) return AString(*best);
  }
  return AString(std::to_string(id));
}

bool resourceSymbolToId(const AString& symbol, int& id) {
  return resourceSymbolToId(symbol.view(), id);
}

bool resourceSymbolToId(std::wstring_view wide, int& id) {
  // Symbols are ASCII: their characters are looked up as they stand.
  char narrow[64];
  // The buffer takes at most 63 characters; longer or non-ASCII text goes through AString below.
  // Without the range test the narrowing cast could forge a match, as 0x149 would be cut to 0x49,
  // the letter I.
  if (wide.size() < sizeof narrow &&
      std::all_of(wide.begin(), wide.end(), [](wchar_t c) { return c > 0 && c < 0x80; })) {
    for (size_t i = 0; i < wide.size(); ++i) narrow[i] = static_cast<char>(wide[i]);
    return resourceSymbolToId(std::string_view(narrow, wide.size()), id);
  }
  return resourceSymbolToId(std::string_view(AString(wide).astr()), id);
}

bool resourceSymbolToId(std::string_view symbol, int& id) {
  std::string_view text = symbol;
  if (text == "IDC_SPLIT")
    text = "ID_SPLIT";
  else if (text == "IDC_ALIGN")
    text = "ID_ALIGN";
  const Table& t = table();
  auto it = t.bySymbol.find(text);
  if (it != t.bySymbol.end()) {
    id = t.rows[static_cast<size_t>(it->second)].id;
    return true;
  }
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') return false;
  int value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value);
  // The whole text must be one integer that fits an int: "-7" gives -7, while "12a" and empty text
  // fail. `id` is assigned only after this test, so a failure leaves it as it was.
  if (ec != std::errc() || ptr != last || first == last) return false;
  id = value;
  return true;
}
