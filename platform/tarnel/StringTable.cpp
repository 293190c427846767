/*
 * Turns the compiled-in text into a map from id to wide string, once, on first use. The parser
 * takes one line at a time, checks the id, decodes the escapes and adds the pair. A line that
 * breaks the format goes to badLine, which does not return, so a map that is handed out contains
 * every entry of its text.
 */
#include "tarnel/StringTable.h"

#include "tarnel/AString.h"
#include "tarnel/Debug.h"

#include <charconv>

namespace tarnel_detail {
extern const char* const kStringTableText;

namespace {

// Reports a bad line of the table. The table ships with the program, so a bad line is a
// build fault and stops at start-up instead of showing wrong texts later.
[[noreturn]] void badLine(int lineNo, std::string_view line, const char* why) {
  std::string msg = "string table line " + std::to_string(lineNo) + " " + why + ": \"" +
                    std::string(line.substr(0, 80)) + "\"";
  dbgCrash(lineNo, "resources/strings.txt", msg.c_str());
}

std::wstring unescape(int lineNo, std::string_view line, std::string_view text) {
  // Escapes are decoded on the UTF-8 bytes before widening. This is sound because no byte of a
  // multi-byte character equals a backslash.
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    // Steps onto the escape letter and checks the end before reading it.
    if (++i == text.size()) badLine(lineNo, line, "ends in a lone backslash");
    switch (text[i]) {
    case 'n': out += '\n'; break;
    case 't': out += '\t'; break;
    case '\\': out += '\\'; break;
    default: badLine(lineNo, line, "has an unknown escape");
    }
  }
  return fromUtf8(out);
}

} // namespace

std::map<int, std::wstring> parseStringTable(std::string_view text) {
  std::map<int, std::wstring> table;
  int lineNo = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view line = text.substr(pos, eol - pos);
    pos = eol + 1;
    // Blank and comment lines count too, so a reported number matches the line in the text.
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Must come before front(), which needs a non-empty line.
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    if (line.front() == '#') continue;

    // Only the first tab separates; later ones belong to the text, and the text may be empty.
    size_t tab = line.find('\t');
    if (tab == std::string_view::npos) badLine(lineNo, line, "has no tab after its id");
    std::string_view idText = line.substr(0, tab);
    int id = 0;
    auto [end, ec] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
    // Parsing must use up the whole id: "12 " is refused, not read as 12.
    if (idText.empty() || ec != std::errc() || end != idText.data() + idText.size())
      badLine(lineNo, line, "has an id that is not a whole number");
    std::wstring value = unescape(lineNo, line, line.substr(tab + 1));
    if (!table.emplace(id, std::move(value)).second) badLine(lineNo, line, "repeats an id");
  }
  return table;
}

const std::map<int, std::wstring>& compiledStringTable() {
  static const std::map<int, std::wstring> table = parseStringTable(kStringTableText);
  return table;
}

} // namespace tarnel_detail
