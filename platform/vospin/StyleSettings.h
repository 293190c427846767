/// \file StyleSettings.h
/// A document's style tables: colours, line patterns, render styles and pen widths, with the
/// category table that the program implements over the document's elements.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/Owner.h"
#include "tarnel/QelMap.h"
#include "vospin/CategoryTableInterface.h"
#include "vospin/ColorTable.h"
#include "vospin/FontTable.h"
#include "vospin/LineStyleTable.h"
#include "vospin/MaterialTable.h"
#include "vospin/ObjectStyles.h"
#include "vospin/PenWidthTable.h"

class IdentifierSource;

/// The tables (colours, line styles, materials, pen widths and fonts) are stored with the
/// settings. The identifier source (the document's id counter, from which new colours,
/// patterns and render styles take their ids) and the category table are wiring of the
/// document: they are not stored, and a document read from a file attaches them again.
class StyleSettings : public AObject {
  DECLARE_SERIAL(StyleSettings)
public:
  /// For reading: nothing attached.
  StyleSettings() = default;
  /// The settings own `categories`.
  StyleSettings(IdentifierSource* ids, Owner<CategoryTableInterface> categories);
  ~StyleSettings() override;

  /// Attaches the wiring of a document that has been read, or replaces it; a null
  /// `categories` keeps the category table the settings have. Object styles
  /// of an older document read with the settings are handed to the category table here
  /// (CategoryTableInterface::setOldObjectStyles) and then let go.
  void attach(IdentifierSource* ids, Owner<CategoryTableInterface> categories);
  IdentifierSource* identifierSource() const { return m_pIdSource; }

  const ColorTable& getColorTable() const { return m_colorTable; }
  ColorTable& getColorTableForWrite() { return m_colorTable; }
  const LineStyleTable& getLineStyleTable() const { return m_lineStyleTable; }
  LineStyleTable& getLineStyleTableForWrite() { return m_lineStyleTable; }
  const MaterialTable& getMaterialTable() const { return m_materialTable; }
  MaterialTable& getMaterialTableForWrite() { return m_materialTable; }
  const FontTable& getFontTable() const { return m_fontTable; }
  FontTable& getFontTableForWrite() { return m_fontTable; }
  const PenWidthTable& getPenWidthTable() const { return m_penWidthTable; }
  PenWidthTable& getPenWidthTableForWrite() { return m_penWidthTable; }
  /// Null until one is attached.
  const CategoryTableInterface* getCategoryTable() const { return m_pCategoryTable.get(); }
  CategoryTableInterface* getCategoryTableForWrite() { return m_pCategoryTable.get(); }

  /// The object styles read from an older document and not yet handed to a category
  /// table; null otherwise.
  const ObjectStyles* getOldObjectStyles() const { return m_pOldObjectStyles.get(); }

  /// Takes the whole state of `other`, as undo needs it: the tables with their
  /// find-default functions, and the category table's own assign from the other's (when
  /// both have one). The identifier source and the category table object stay this one's;
  /// object styles still held from reading are wiring too and are not copied.
  void assign(const StyleSettings& other);
  /// Merges `giving`'s colours, line patterns and render styles into these tables: an
  /// entry whose name a table holds already is that entry; any other is added (under its
  /// own id when it is a built-in one this table lacks, else under a new id from `ids`).
  /// `map` receives each giving id with the id it has here. `options` is reserved (0).
  void mergeIntoSelf(const StyleSettings& giving, int options, IdentifierSource* ids,
                     qel::Map<ElementId, ElementId>& map);

private:
  /// Older data stored the object styles with the settings.
  void readOldObjectStyles(Owner<ObjectStyles>& old);
  void handOverOldObjectStyles();

  ColorTable m_colorTable;
  LineStyleTable m_lineStyleTable;
  MaterialTable m_materialTable;
  PenWidthTable m_penWidthTable;
  FontTable m_fontTable;
  IdentifierSource* m_pIdSource = nullptr;
  Owner<CategoryTableInterface> m_pCategoryTable;
  Owner<ObjectStyles> m_pOldObjectStyles;
};
