/// \file ExportLayersGrid.h
/// The "Export Layers" dialog: every category and subcategory of the document with the
/// drawing layer it is exported to, read from the shared export-layer file with defaults
/// for what the file does not name, and written back to the file on OK. A subcategory may
/// inherit its category's layer; such rows show apart and are not written.
#pragma once

#include "dialogs/ADialog.h"
#include "grid/AGrid.h"
#include "tarnel/ExportLayers.h"

class ADocument;

class ExportLayersGrid : public AGrid {
public:
  /// The user attributes that carry a cell's font: its weight (400 normal, 700 bold) and
  /// the flag that sets inherited layers apart (italic).
  static constexpr unsigned kFontWeight = 90;
  static constexpr unsigned kFontItalic = 91;
  static constexpr unsigned kComboControl = 10024;

  explicit ExportLayersGrid(ADocument* doc);

  /// Reads the file and adds the defaults, then fills the grid.
  void load();
  void fill(int count);
  /// Writes every row whose layer is not inherited to `fileName` (empty: the default file),
  /// beside it first and then over it. False after the message when it could not be written;
  /// the old file is then whole.
  bool saveExportLayers(AString fileName);
  /// Whether the row is a category row (its header does not begin with a blank); `name` is
  /// the header without blanks at either end.
  bool isCategoryRow(int row, AString* name);
  const String3Map& getMap() const { return m_map; }
  bool isEditingInherited() const { return m_editingInherited; }
  /// Whether the row's layer cell has the inherited look.
  bool hasInheritedStyle(int row);

  /// A row whose header no other row shows is named by its header; a subcategory whose
  /// name other categories share, by its category's name, " -> " and its own name.
  bool rowToDescriptor(int row, AString* out) override;
  /// Reads both names; a header that several rows show, without its category, names no
  /// row (kDescriptorNamesSeveralRows).
  bool descriptorToRow(const AString& desc, int* row) override;

  void OnGridInitialUpdate() override;
  void OnMovedCurrentCell(unsigned long row, unsigned long col) override;
  bool OnValidateCell(unsigned long row, unsigned long col) override;
  bool OnEndEditing(unsigned long row, unsigned long col) override;
  bool OnCanceledEditing(unsigned long row, unsigned long col) override;
  bool OnLeftCell(unsigned long row, unsigned long col, unsigned long newRow,
                  unsigned long newCol) override;

private:
  void setLayerCell(int row, const AString& layer, const GridStyle& style);
  /// The layer of the nearest category row at or above `row`, or "???".
  AString categoryLayerAbove(int row);
  void endEdit(unsigned long row, unsigned long col);

  String3Map m_map;
  ADocument* m_pDoc;
  bool m_editingInherited = false;
  int m_currentRow = 10000;
  int m_currentCol = 10000;
  GridStyle m_inheritedStyle, m_plainStyle, m_currentStyle;
};

class ExportLayersDlg : public ADialog {
public:
  static constexpr unsigned kTemplateId = 339;
  static constexpr int kGrid = 1360;

  ExportLayersDlg(ADocument* doc, CWnd* parent);
  ~ExportLayersDlg() override;
  ExportLayersGrid& grid() { return *m_pGrid; }

protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

private:
  Owner<ExportLayersGrid> m_pGrid;
};
