/*
 * Builds the list of font names by running fc-list and parsing what it prints. collectFonts looks
 * the command up on PATH, runs it through a pipe, falls back to generic names when no name
 * results, then sorts and removes duplicates. enumAllFonts keeps that result for the life of the
 * process.
 */
#include "vospin/Fonts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

/// fc-list on the search path, or empty. Looked up first so that a missing command never
/// runs a shell that complains about it.
std::string findFcList() {
  const char* path = std::getenv("PATH");
  if (!path) return {};
  std::string_view rest(path);
  while (!rest.empty()) {
    size_t colon = rest.find(':');
    std::string_view dir = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    // Empty entries are skipped, so "/usr/bin::/bin" searches just the two named directories.
    if (dir.empty()) continue;
    std::error_code ec;
    std::filesystem::path candidate = std::filesystem::path(dir) / "fc-list";
    auto status = std::filesystem::status(candidate, ec);
    if (!ec && std::filesystem::is_regular_file(status) &&
        (status.permissions() & std::filesystem::perms::others_exec) !=
            std::filesystem::perms::none)
      return candidate.string();
  }
  return {};
}

// The single quotes keep spaces in the path literal for the shell; the caller must not pass a path
// that contains a single quote.
std::string runFcList(const std::string& command) {
  std::string quoted = "'" + command + "' : family 2>/dev/null";
  FILE* pipe = popen(quoted.c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buffer[4096];
  size_t n;
  // A machine with very many fonts still answers in well under this.
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0 && out.size() < (size_t(16) << 20))
    out.append(buffer, n);
  pclose(pipe);
  return out;
}

Arr<AString> collectFonts() {
  Arr<AString> names;
  // A path with a single quote would end the quoting in runFcList, so it is treated like a missing
  // command.
  if (std::string fcList = findFcList(); !fcList.empty() && fcList.find('\'') == std::string::npos)
    names = fontFamiliesFromFcList(runFcList(fcList));
  if (names.isEmpty()) names = {AString(L"Monospace"), AString(L"Sans"), AString(L"Serif")};
  auto lessNoCase = [](const AString& a, const AString& b) {
    int c = a.compareNoCase(b);
    // Spellings that differ only in case are ordered by the exact comparison, so the one that
    // unique keeps does not depend on the order of the output.
    return c != 0 ? c < 0 : a.compare(b) < 0;
  };
  std::sort(names.begin(), names.end(), lessNoCase);
  auto sameNoCase = [](const AString& a, const AString& b) { return a.compareNoCase(b) == 0; };
  names.vec().erase(std::unique(names.begin(), names.end(), sameNoCase), names.end());
  return names;
}

} // namespace

Arr<AString> fontFamiliesFromFcList(std::string_view output) {
  Arr<AString> names;
  std::string name;
  auto flush = [&] {
    size_t first = name.find_first_not_of(" \t\r");
    size_t last = name.find_last_not_of(" \t\r");
    if (first != std::string::npos)
      names.append(AString(std::string_view(name).substr(first, last - first + 1)));
    name.clear();
  };
  for (size_t i = 0; i < output.size(); ++i) {
    char c = output[i];
    // An escaped character loses its special meaning: "A\,B" is the single name "A,B". A backslash
    // at the very end is kept as it is.
    if (c == '\\' && i + 1 < output.size()) {
      name.push_back(output[++i]);
    } else if (c == ',' || c == '\n') {
      flush();
    } else {
      name.push_back(c);
    }
  }
  // The last name may have no newline after it.
  flush();
  return names;
}

Arr<AString> enumAllFonts() {
  static const Arr<AString> fonts = collectFonts();
  return fonts;
}
