/*
 * Maps (category, subcategory) pairs to drawing layers, works out default and inherited layer
 * names, and reads and writes the map as a text file. Loading splits each line at its tabs and
 * inserts the fields into a String3Map; formatting walks the map with initNext and getNext, builds
 * the whole file in memory, and writeExportLayerFile then puts those bytes on disk. Inherited
 * layers are marked by their text alone, so the wrapping, recognizing and unwrapping functions
 * must agree on the markers.
 */
#include "tarnel/ExportLayers.h"

#include "os/SafeFile.h"
#include "tarnel/FileName.h"
#include "tarnel/NarrowString.h"

#include <fstream>

namespace {

const wchar_t kInheritOpen[] = L"  { ";
const wchar_t kInheritClose[] = L" }";
// The lengths of the two markers above, without the terminating null; they must change together
// with the texts.
constexpr int kOpenLength = 4;
constexpr int kCloseLength = 2;

std::string& exportLayerFolder() {
  static std::string s_folder;
  return s_folder;
}

bool isForbiddenInLayer(wchar_t c) {
  if (c < 0x20 || c == 0x7F) return true;
  switch (c) {
  case L'<':
  case L'>':
  case L'/':
  case L'\\':
  case L'"':
  case L':':
  case L';':
  case L'?':
  case L'*':
  case L'|':
  case L'=':
  case L',':
  case L'`': return true;
  default: return false;
  }
}

// "Doors: In/Out" becomes "Doors_ In_Out". Replacing comes before trimming, so a tab at the end
// turns into "_" and stays.
AString categoryLayer(const AString& category) {
  std::wstring text = category.wstr();
  for (wchar_t& c : text)
    if (isForbiddenInLayer(c)) c = L'_';
  AString layer = AString(text).trimmed();
  return layer.isEmpty() ? AString(L"0") : layer;
}

// The layer a category has in the map, unwrapped, or its default.
AString layerOfCategory(const AString& category, const String3Map* map) {
  // An empty layer in the map counts as no entry, and the category's default is used.
  AString layer;
  if (map && map->lookup(category, AString(), &layer) && !layer.isEmpty())
    return extractLayerInheritedFromCat(layer);
  return categoryLayer(category);
}

} // namespace

// --- the map -----------------------------------------------------------------------------------

bool String3Map::KeyLess::operator()(const Key& a, const Key& b) const {
  // Exact text only breaks ties, so "walls" and "Walls" are separate keys that sort side by side.
  // The category is settled fully before the subcategory is looked at, which keeps each category's
  // entries together.
  if (int c = a.category.compareNoCase(b.category)) return c < 0;
  if (int c = a.category.compare(b.category)) return c < 0;
  // The category's own entry (empty subcategory) sorts before its subcategories.
  if (a.subcategory.isEmpty() != b.subcategory.isEmpty()) return a.subcategory.isEmpty();
  if (int c = a.subcategory.compareNoCase(b.subcategory)) return c < 0;
  return a.subcategory.compare(b.subcategory) < 0;
}

bool String3Map::insert(const AString& category, const AString& subcategory, const AString& layer) {
  // An existing pair gets the new layer, and the result is then false.
  auto [it, added] = m_entries.insert_or_assign(Key{category, subcategory}, layer);
  return added;
}

bool String3Map::lookup(const AString& category, const AString& subcategory, AString* layer) const {
  auto it = m_entries.find(Key{category, subcategory});
  if (it == m_entries.end()) return false;
  if (layer) *layer = it->second;
  return true;
}

void String3Map::clear() {
  m_entries.clear();
  m_next = m_entries.end();
  m_iterating = false;
}

// The position lives in the map itself, so there is one iteration at a time, and a second initNext
// restarts it for everyone.
void String3Map::initNext() const {
  m_next = m_entries.begin();
  m_iterating = true;
}

// Inserting leaves std::map iterators valid, so m_next survives it. Once the end has been
// reported, further calls return false until initNext, even if an entry was added meanwhile. Each
// output may be null.
bool String3Map::getNext(AString* category, AString* subcategory, AString* layer) const {
  if (!m_iterating || m_next == m_entries.end()) {
    m_iterating = false;
    return false;
  }
  if (category) *category = m_next->first.category;
  if (subcategory) *subcategory = m_next->first.subcategory;
  if (layer) *layer = m_next->second;
  ++m_next;
  return true;
}

// --- layer names -------------------------------------------------------------------------------

void defaultLayerName(const AString& category, const AString& subcategory,
                      ExportLayerNameStyle style, const String3Map* map, AString* layer) {
  if (!layer) return;
  if (subcategory.isEmpty() || style == ExportLayerCategory) {
    *layer = categoryLayer(category);
    return;
  }
  // With "Doors" mapped to "A-DOOR", the export style gives "A-DOOR" and the two dialog styles
  // give "  { A-DOOR }".
  const AString parent = layerOfCategory(category, map);
  *layer = style == ExportLayerForExport ? parent : layerInheritedFromCat(parent);
}

AString layerInheritedFromCat(const AString& layer) {
  return AString(kInheritOpen) + layer + AString(kInheritClose);
}

// The length test keeps the markers from sharing a blank: "  { }" has five characters, begins and
// ends as required, and is still not inherited.
bool isInheritLayerFromCategory(const AString& text) {
  const std::wstring& t = text.wstr();
  return t.size() >= size_t(kOpenLength + kCloseLength) &&
         t.compare(0, kOpenLength, kInheritOpen) == 0 &&
         t.compare(t.size() - kCloseLength, kCloseLength, kInheritClose) == 0;
}

// "  { A-DOOR }" has 12 characters, so 12 - 4 - 2 = 6 are taken from position 4, giving "A-DOOR".
AString extractLayerInheritedFromCat(const AString& text) {
  if (!isInheritLayerFromCategory(text)) return text;
  return text.mid(kOpenLength, text.getLength() - kOpenLength - kCloseLength);
}

// Looser than isForbiddenInLayer: characters such as "<" pass, and only control characters, among
// them the tabs and line breaks that would split an entry, are refused.
bool isWritableLayerName(const AString& layer) {
  for (wchar_t c : layer.wstr())
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

// --- the file ----------------------------------------------------------------------------------

void setExportLayerFolder(const std::string& folder) { exportLayerFolder() = folder; }

AString getExportLayerFileName() {
  const std::string& folder = exportLayerFolder();
  std::string path = folder.empty() ? std::string() : folder + "/";
  return fileNameFromBytes(path + "ExportLayers.txt");
}

int loadExportLayerFile(const AString& fileName, String3Map* map) {
  if (!map) return 0;
  std::ifstream in(fileNameBytes(fileName), std::ios::binary);
  if (!in) return 0;
  int added = 0;
  bool title = true;
  std::string line;
  while (true) {
    // Lines are read in bounded pieces, so that a file without line breaks costs no more
    // memory than one long line.
    line.clear();
    // any tells an empty line from the end of the file, so a last line without a line break is
    // still read.
    bool tooLong = false, any = false;
    char c;
    while (in.get(c)) {
      any = true;
      if (c == '\n') break;
      // One byte beyond the limit is kept for the CR: 4096 bytes plus CR fit and pass once the CR
      // is dropped, while 4097 bytes without one are caught below.
      if (line.size() < kMaxExportLayerLine + 1)
        line.push_back(c);
      else
        tooLong = true;
    }
    if (!any) break;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxExportLayerLine) tooLong = true;
    // Comes before the other tests, so the first line is used up as the title whatever it holds.
    if (title) {
      title = false;
      continue;
    }
    if (tooLong || line.empty() || line[0] == '#' || line.find('\0') != std::string::npos) continue;
    const size_t tab1 = line.find('\t');
    if (tab1 == std::string::npos) continue;
    const size_t tab2 = line.find('\t', tab1 + 1);
    // Exactly two tabs are required; a third rejects the line.
    if (tab2 == std::string::npos || line.find('\t', tab2 + 1) != std::string::npos) continue;
    AString category = WideFromNarrow(std::string_view(line).substr(0, tab1)).trimmed();
    AString subcategory =
        WideFromNarrow(std::string_view(line).substr(tab1 + 1, tab2 - tab1 - 1)).trimmed();
    // Not trimmed, unlike the other two fields: the leading blanks are part of the marker of an
    // inherited layer.
    AString layer = WideFromNarrow(std::string_view(line).substr(tab2 + 1));
    if (category.isEmpty() || !isWritableLayerName(layer)) continue;
    if (map->insert(category, subcategory, layer)) ++added;
  }
  return added;
}

// The title must stay first, since the loader drops the first line, and the others must begin with
// "#" to be skipped.
std::string exportLayerFileHeader() {
  return "Zolmo Export Layers\r\n"
         "# Maps Categories and Subcategories to .dwg Export Layers\r\n"
         "#\r\n"
         "# Category <tab>  \tSubcategory  <tab> \t\tLayer for .dwg\r\n"
         "# -----------------------------------------------------\r\n";
}

// Writes the layer as given, so the caller must have checked it with isWritableLayerName.
void appendExportLayerLine(std::string& bytes, const AString& category, const AString& subcategory,
                           const AString& layer) {
  bytes += NarrowString(category.trimmed());
  bytes += '\t';
  bytes += NarrowString(subcategory.trimmed());
  bytes += '\t';
  bytes += NarrowString(layer);
  bytes += "\r\n";
}

// Inherited entries are left out, since their layer follows from the category's. This uses the
// map's own position and so ends any iteration under way.
std::string formatExportLayerFile(const String3Map& map) {
  std::string bytes = exportLayerFileHeader();
  AString category, subcategory, layer;
  map.initNext();
  while (map.getNext(&category, &subcategory, &layer))
    if (!isInheritLayerFromCategory(layer))
      appendExportLayerLine(bytes, category, subcategory, layer);
  return bytes;
}

bool writeExportLayerFile(const AString& fileName, const std::string& bytes, std::string* error) {
  SafeWriteRules rules;
  // The file has one writer; whatever lies at its name is replaced (the rules still keep
  // folders, devices, read-only and foreign files).
  rules.mayReplace = [](std::string_view) { return true; };
  // Only FileWriteError turns into false; other exceptions pass to the caller.
  try {
    writeFileSafely(fileNameBytes(fileName), bytes, rules);
  } catch (const FileWriteError& e) {
    if (error) *error = e.what();
    return false;
  }
  return true;
}
