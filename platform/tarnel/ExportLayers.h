/// \file ExportLayers.h
/// The mapping of drawing export from (category, subcategory) to a layer name, the file it
/// is kept in, shared by all documents, and the rules for default and inherited layers.
///
/// The file is narrow Windows-1252 text with CR LF line ends: a title line, comment lines
/// beginning with "#", then one line per entry: category TAB subcategory TAB layer, the
/// subcategory field empty for the category's own layer.
///
/// A subcategory without a layer of its own inherits its category's: the text of such a
/// layer is the category's layer between the markers "  { " and " }".
#pragma once

#include "tarnel/AString.h"

#include <map>
#include <string>
#include <string_view>

/// Entries keyed by (category, subcategory); an empty subcategory is the category's own
/// layer. Iteration visits the categories in name order (without regard to case, ties by
/// exact text), each category's own entry first, then its subcategories in name order.
class String3Map {
public:
  /// Adds or replaces the entry; true when the pair was new.
  bool insert(const AString& category, const AString& subcategory, const AString& layer);
  bool lookup(const AString& category, const AString& subcategory, AString* layer) const;
  int size() const { return static_cast<int>(m_entries.size()); }
  bool isEmpty() const { return m_entries.empty(); }
  void clear();

  /// Starts an iteration; each getNext hands out one entry, false at the end. Inserting
  /// while iterating is allowed; an entry inserted behind the position is not visited.
  void initNext() const;
  bool getNext(AString* category, AString* subcategory, AString* layer) const;

private:
  struct Key {
    AString category;
    AString subcategory;
  };
  struct KeyLess {
    bool operator()(const Key& a, const Key& b) const;
  };
  using Entries = std::map<Key, AString, KeyLess>;
  Entries m_entries;
  mutable Entries::const_iterator m_next = m_entries.end();
  mutable bool m_iterating = false;
};

/// How a default layer is named (defaultLayerName):
/// - ExportLayerCategory (0): the layer of a category itself, and of every category row;
/// - ExportLayerForExport (1): a subcategory met by the drawing export: it goes on its
///   category's layer, by name (the layer the map gives the category, unwrapped when it is
///   inherited, or the category's own default);
/// - ExportLayerForDialog (2) and ExportLayerNewCategory (3): a subcategory the dialog
///   lists, and a subcategory of a category just added: it inherits its category's layer
///   (the inherited form of that layer).
/// The layer of a category itself is its name with the characters drawing layer names may
/// not hold (< > / \ " : ; ? * | = , ` and control characters) replaced by "_", trimmed
/// of blanks; an empty result is "0".
enum ExportLayerNameStyle : int {
  ExportLayerCategory = 0,
  ExportLayerForExport = 1,
  ExportLayerForDialog = 2,
  ExportLayerNewCategory = 3,
};

void defaultLayerName(const AString& category, const AString& subcategory,
                      ExportLayerNameStyle style, const String3Map* map, AString* layer);

/// The inherited form of a layer, and its recognition: the text begins with "  { " and
/// ends with " }" (an empty text is not inherited).
AString layerInheritedFromCat(const AString& layer);
bool isInheritLayerFromCategory(const AString& text);
/// The layer inside the markers; a text that is not inherited is returned as it is.
AString extractLayerInheritedFromCat(const AString& text);

/// The export-layer file: "ExportLayers.txt" in the folder set by
/// setExportLayerFolder (the settings root); the file name alone when none is set.
AString getExportLayerFileName();
void setExportLayerFolder(const std::string& folder);

/// Reads the file into `map`; returns the number of entries added (a pair the file names
/// twice counts once, the later layer kept), or 0 when the file cannot be read. Lines that
/// are not three TAB-separated fields with a category, lines holding a NUL byte and lines
/// over kMaxExportLayerLine bytes are skipped; the first line is the title and is never
/// an entry.
int loadExportLayerFile(const AString& fileName, String3Map* map);
constexpr size_t kMaxExportLayerLine = 4096;

/// The five header lines of the file, CR LF ended.
std::string exportLayerFileHeader();
/// Appends one mapping line (Windows-1252, CR LF).
void appendExportLayerLine(std::string& bytes, const AString& category, const AString& subcategory,
                           const AString& layer);
/// Whether a layer can be written: no TAB, no line break, no other control character.
bool isWritableLayerName(const AString& layer);
/// Writes the file beside its place and renames it over the old one, so that a failed
/// write leaves the old file whole; false with `error` (the system's reason) when it fails.
bool writeExportLayerFile(const AString& fileName, const std::string& bytes, std::string* error);
/// The whole map as a file (header and every entry that is not inherited, in map order).
std::string formatExportLayerFile(const String3Map& map);
