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
  m_pCategoryTable->setOldObjectStyles(m_pOldObjectStyles.get());
  m_pOldObjectStyles.reset();
}
