/*
 * Holds one process-wide flag per mode number, all off at the start, and translates between
 * numbers and names. Numbers are checked against the table before they index the flags. The search
 * by name goes through getModeName, so both directions agree on what a mode is called.
 */
#include "tarnel/DebugModeTable.h"

#include "tarnel/Debug.h"

#include <array>

namespace {

struct NamedMode {
  int mode;
  const wchar_t* name;
};

// The modes the program consults. A mode not listed here is still a valid switch and is
// called "mode<N>".
constexpr NamedMode kNamedModes[] = {
    {0, L"showRegenElements"},
    {1, L"undoTrace"},
    {4, L"showTransactionElements"},
    {9, L"rotateAnyView"},
    {11, L"journalMouseMoves"},
    {16, L"deletableFamilyElements"},
    {17, L"keepHiddenHits"},
    {18, L"editControlButtons"},
    {19, L"passExceptions"},
    {21, L"checkDependencies"},
    {23, L"reportEmptyModifications"},
    {25, L"failUnresolvedSegments"},
    {28, L"upgradeNamedSketchPlanes"},
    {29, L"dumpCutting"},
    {31, L"projectMenuEverywhere"},
    {32, L"lockedParameter"},
    {35, L"noSplash"},
    {36, L"loadCorruptDocuments"},
    {39, L"deleteCategories"},
};

std::array<bool, DebugModeTable::kModeCount>& status() {
  static std::array<bool, DebugModeTable::kModeCount> s{};
  return s;
}

// Must be asked before the cast to size_t, which would turn -1 into a huge index.
bool inTable(int mode) { return mode >= 0 && mode < DebugModeTable::kModeCount; }

} // namespace

bool DebugModeTable::isSet(int mode) {
  return inTable(mode) && status()[static_cast<size_t>(mode)];
}

void DebugModeTable::setMode(int mode, bool on) {
  if (!inTable(mode)) {
    dbgWarn(__LINE__, __FILE__, "DebugModeTable::setMode: no such mode",
            std::to_string(mode).c_str());
    return;
  }
  status()[static_cast<size_t>(mode)] = on;
}

void DebugModeTable::clearAll() { status().fill(false); }

// Mode 4 gives "showTransactionElements", mode 2 has no entry and gives "mode2", and 41 gives an
// empty name.
AString DebugModeTable::getModeName(int mode) {
  if (!inTable(mode)) return AString();
  for (const NamedMode& m : kNamedModes)
    if (m.mode == mode) return AString(m.name);
  return AString::format(L"mode%d", mode);
}

// Only the name getModeName gives is matched: "MODE2" finds 2, but "mode4" gives -1 because mode 4
// has a name of its own.
int DebugModeTable::getModeFromString(const AString& word) {
  if (word.isEmpty()) return -1;
  for (int mode = 0; mode < kModeCount; ++mode)
    if (getModeName(mode).compareNoCase(word) == 0) return mode;
  return -1;
}

// The old state is read in the initializer list, before setMode overwrites it.
DebugModeTable::ScopedMode::ScopedMode(int mode, bool on) : m_mode(mode), m_previous(isSet(mode)) {
  setMode(mode, on);
}

// For a number outside the table the constructor has already warned; the test avoids a second
// warning.
DebugModeTable::ScopedMode::~ScopedMode() {
  if (inTable(m_mode)) setMode(m_mode, m_previous);
}
