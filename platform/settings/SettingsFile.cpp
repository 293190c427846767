// The settings file.

#include "settings/SettingsFile.h"

#include "os/SafeFile.h"
#include "tarnel/ExportLayers.h"
#include "tarnel/FileName.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {
// A static inside a function is built at its first use, so the folder can be asked for during
// static initialisation too.
std::string& rootFolder() {
  static std::string folder;
  return folder;
}
// Bytes above ASCII stay as they are, so UTF-8 sequences are not damaged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
std::string trim(const std::string& s) {
  // The carriage return is trimmed as well, so files with CRLF line ends read the same.
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}
// A name or value written back must not open a new line or section.
std::string oneLine(const std::string& s) {
  std::string out = s;
  std::replace(out.begin(), out.end(), '\n', ' ');
  std::replace(out.begin(), out.end(), '\r', ' ');
  return out;
}
} // namespace

const std::string& SettingsRoot::get() { return rootFolder(); }
void SettingsRoot::set(const std::string& folder) {
  rootFolder() = folder;
  // The export-layer file lives in the settings root too.
  setExportLayerFolder(folder);
}

// Orders both maps, so "[Options]" and "[OPTIONS]" are one section. The spelling that came first
// is kept as the key and is the one written back.
bool SettingsFile::NoCaseLess::operator()(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return lower(x) < lower(y); });
}

std::string SettingsFile::defaultPath() { return SettingsRoot::get() + "/Zolmo.ini"; }

// Parses into m_sections line by line. The old contents go first, so a failed load never leaves
// earlier settings behind.
bool SettingsFile::load(const std::string& path) {
  m_sections.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string bytes;
  // Asking for one byte more than the limit tells a file of exactly 1 MiB, which is accepted, from
  // a larger one, without asking for the file's size.
  bytes.resize(kMaxFileBytes + 1);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  if (bytes.size() > kMaxFileBytes) return false;
  std::istringstream lines(bytes);
  std::string line, section;
  while (std::getline(lines, line)) {
    if (line.size() > kMaxLineBytes) {
      m_sections.clear();
      return false;
    }
    line = trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = trim(line.substr(1, line.size() - 2));
      // Naming the section creates it, so one without values survives a load and save.
      m_sections[section];
      continue;
    }
    // The first "=" divides the line, so "a=b=c" is the name "a" with the value "b=c". Lines
    // before the first section are dropped, and of a repeated name the last value wins.
    size_t eq = line.find('=');
    if (eq == std::string::npos || section.empty()) continue;
    m_sections[section][trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
  }
  return true;
}

// Writes from the maps alone: sections and names come out in sorted order, and comments of the
// file that was read are gone.
bool SettingsFile::save(const std::string& path) const {
  std::string text;
  for (const auto& [name, values] : m_sections) {
    text += "[" + oneLine(name) + "]\n";
    for (const auto& [key, value] : values) text += oneLine(key) + "=" + oneLine(value) + "\n";
    text += "\n";
  }
  SafeWriteRules rules;
  rules.mayReplace = [](std::string_view) { return true; };
  // Only a FileWriteError becomes false; another exception from the writer reaches the caller.
  try {
    writer()(path, text, rules);
  } catch (const FileWriteError&) {
    return false;
  }
  return true;
}

// One writer serves all SettingsFile objects, so replacing it also changes how the key-value store
// and the recent files are written.
SettingsFile::Writer& SettingsFile::writer() {
  static Writer s_writer = &writeFileSafely;
  return s_writer;
}

SettingsFile::Writer SettingsFile::setWriter(Writer writer) {
  Writer previous = SettingsFile::writer();
  // The parameter hides the function of the same name, hence the qualified call.
  SettingsFile::writer() = writer ? std::move(writer) : Writer(&writeFileSafely);
  return previous;
}

// The fallback stands in for a missing entry only; a value stored as empty comes back empty.
AString SettingsFile::getString(const std::string& section, const std::string& name,
                                const AString& fallback) const {
  auto s = m_sections.find(section);
  if (s == m_sections.end()) return fallback;
  auto v = s->second.find(name);
  return v == s->second.end() ? fallback : AString(v->second);
}

int SettingsFile::getInt(const std::string& section, const std::string& name, int fallback) const {
  AString text = getString(section, name);
  if (text.isEmpty()) return fallback;
  // stoi throws when there is no number or it does not fit an int, and it stops quietly at the
  // first foreign character: "12px" gives 12 with 2 of 4 characters used, so the fallback is
  // returned.
  try {
    size_t used = 0;
    int value = std::stoi(text.astr(), &used);
    return used == text.astr().size() ? value : fallback;
  } catch (const std::exception&) {
    return fallback;
  }
}

AString SettingsFile::getPath(const std::string& section, const std::string& name) const {
  auto s = m_sections.find(section);
  if (s == m_sections.end()) return AString();
  auto v = s->second.find(name);
  return v == s->second.end() ? AString() : fileNameFromBytes(v->second);
}

void SettingsFile::setPath(const std::string& section, const std::string& name,
                           const AString& path) {
  m_sections[section][name] = fileNameBytes(path);
}

void SettingsFile::setString(const std::string& section, const std::string& name,
                             const AString& value) {
  // Changes memory only; the file stays as it was until save.
  m_sections[section][name] = value.astr();
}

void SettingsFile::setInt(const std::string& section, const std::string& name, int value) {
  m_sections[section][name] = std::to_string(value);
}

bool SettingsFile::remove(const std::string& section, const std::string& name) {
  auto s = m_sections.find(section);
  // The section remains when its last value goes, so save still writes its heading.
  return s != m_sections.end() && s->second.erase(name) > 0;
}

bool SettingsFile::contains(const std::string& section, const std::string& name) const {
  auto s = m_sections.find(section);
  return s != m_sections.end() && s->second.count(name) > 0;
}

std::vector<std::string> SettingsFile::sectionNames() const {
  std::vector<std::string> names;
  for (const auto& entry : m_sections) names.push_back(entry.first);
  return names;
}
