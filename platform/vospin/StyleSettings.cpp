/*
 * Stores, wires up, copies and merges a document's style tables. Reading fills the tables through
 * describe; attach then supplies the id counter and the category table. Old object styles may
 * arrive before or after that category table, so readOldObjectStyles and attach both end in
 * handOverOldObjectStyles, which acts once the two are present. mergeIntoSelf runs one template
 * over colours, line styles and materials.
 */
#include "vospin/StyleSettings.h"

#include "tarnel/ADDTable.h"

IMPLEMENT_SERIAL(StyleSettings, AObject)

ADDTable StyleSettings::describe() {
  return ADDTable(1)
      .field<&StyleSettings::m_colorTable>("m_colorTable")
      .field<&StyleSettings::m_lineStyleTable>("m_lineStyleTable")
      .field<&StyleSettings::m_materialTable>("m_materialTable")
      .field<&StyleSettings::m_penWidthTable>("m_penWidthTable")
      .field<&StyleSettings::m_fontTable>("m_fontTable")
      .oldField<&StyleSettings::readOldObjectStyles>("m_objectStyles");
}

StyleSettings::StyleSettings(IdentifierSource* ids, Owner<CategoryTableInterface> categories) {
  attach(ids, std::move(categories));
}

StyleSettings::~StyleSettings() = default;

void StyleSettings::attach(IdentifierSource* ids, Owner<CategoryTableInterface> categories) {
  m_pIdSource = ids;
  m_colorTable.setIdentifierSource(ids);
  m_lineStyleTable.setIdentifierSource(ids);
  m_materialTable.setIdentifierSource(ids);
  if (categories) m_pCategoryTable.take(categories);
  // Has to follow the take above: without a category table the hand-over returns at once and the
  // old styles stay held.
  handOverOldObjectStyles();
}

void StyleSettings::assign(const StyleSettings& other) {
  if (&other == this) return;
  m_colorTable.assign(other.m_colorTable);
  m_lineStyleTable.assign(other.m_lineStyleTable);
  m_materialTable.assign(other.m_materialTable);
  m_penWidthTable.assign(other.m_penWidthTable);
  m_fontTable = other.m_fontTable;
  if (m_pCategoryTable && other.m_pCategoryTable) m_pCategoryTable->assign(*other.m_pCategoryTable);
}

void StyleSettings::readOldObjectStyles(Owner<ObjectStyles>& old) {
  m_pOldObjectStyles.take(old);
  handOverOldObjectStyles();
}

void StyleSettings::handOverOldObjectStyles() {
  if (!m_pOldObjectStyles || !m_pCategoryTable) return;
  // The styles are released right after this call, so the category table must not keep the
  // pointer.
  m_pCategoryTable->setOldObjectStyles(m_pOldObjectStyles.get());
  m_pOldObjectStyles.reset();
}

namespace {

// One table's part of a merge: `get` reads an entry's data, `byName` finds a receiving
// entry, `add` adds one and tells its id.
template <class Data, class Get, class ByName, class Add>
void mergeTable(const Arr<ElementId>& givingIds, Get get, ByName byName, Add add,
                qel::Map<ElementId, ElementId>& map) {
  for (ElementId given : givingIds) {
    Data data;
    if (!get(given, &data)) continue;
    // The name decides first: a giving entry 5 whose name is held here as 9 maps 5 to 9, and the
    // data held here stay as they are.
    ElementId here = byName(data.getName());
    if (!here.isValid()) {
      // A built-in entry keeps its id where it is free; everything else takes a new one.
      const Err err = add(data, given.asInt() < -1 ? given : ElementId(), &here);
      // The name was free but the built-in id is held under another name: giving -7 finds -7
      // occupied, so a second try asks for a new id. ErrNameInUse goes on to the map, since `here`
      // then names the holder.
      if (err == ErrDuplicate) {
        if (add(data, ElementId(), &here) != ErrSuccess) continue;
      } else if (err != ErrSuccess && err != ErrNameInUse) {
        // A refused entry, such as one with an empty name, is left out of the map, so a caller
        // can't count on finding every giving id there.
        continue;
      }
    }
    map.insert(given, here);
  }
}

} // namespace

void StyleSettings::mergeIntoSelf(const StyleSettings& giving, int /*options*/,
                                  IdentifierSource* ids, qel::Map<ElementId, ElementId>& map) {
  // A null `ids` leaves the tables with the source they have; otherwise they go on using `ids`
  // after the merge.
  if (ids) {
    m_colorTable.setIdentifierSource(ids);
    m_lineStyleTable.setIdentifierSource(ids);
    m_materialTable.setIdentifierSource(ids);
  }
  const ColorTable& colors = giving.m_colorTable;
  mergeTable<ColorData>(
      colors.getIds(), [&](ElementId id, ColorData* d) { return colors.getColorData(id, d); },
      [&](const AString& n) { return m_colorTable.getColorIdx(n); },
      [&](const ColorData& d, ElementId w, ElementId* out) {
        return m_colorTable.addColorData(d, w, out);
      },
      map);
  const LineStyleTable& lines = giving.m_lineStyleTable;
  mergeTable<LineStyle>(
      lines.getIds(), [&](ElementId id, LineStyle* d) { return lines.getLineStyle(id, d); },
      [&](const AString& n) { return m_lineStyleTable.getIndex(n); },
      [&](const LineStyle& d, ElementId w, ElementId* out) {
        return m_lineStyleTable.addLineStyle(d, w, out);
      },
      map);
  const MaterialTable& materials = giving.m_materialTable;
  mergeTable<MaterialData>(
      materials.getIds(),
      [&](ElementId id, MaterialData* d) { return materials.getMaterialData(id, d); },
      [&](const AString& n) { return m_materialTable.getIdx(n); },
      [&](const MaterialData& d, ElementId w, ElementId* out) {
        return m_materialTable.addMaterialData(d, w, out);
      },
      map);
}
