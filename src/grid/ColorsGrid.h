/// \file ColorsGrid.h
/// The "Colors" dialog: the document's named colours in a grid, one row per colour with
/// its name and a swatch. Nothing reaches the document until OK, when the colour table is
/// rebuilt from the grid keeping the id of every colour that was there.
#pragma once

#include "dialogs/ADialog.h"
#include "grid/AGrid.h"
#include "grid/NamedListDialog.h"
#include "tarnel/Err.h"
#include "vospin/StyleIds.h"

#include <cstdint>

class ADocument;
class ColorTable;

/// The row header's user attribute 1: the id of a colour that came from the table.
class ColorIdAttribute : public GridUserAttribute {
public:
  explicit ColorIdAttribute(ColorId id) : m_id(id) {}
  std::unique_ptr<GridUserAttribute> clone() const override {
    return std::make_unique<ColorIdAttribute>(m_id);
  }
  ColorId id() const { return m_id; }

private:
  ColorId m_id;
};

class ColorsGrid : public AGrid {
public:
  static constexpr unsigned kIdAttribute = 1;

  void fill(const ColorTable& table);
  /// Rebuilds the table from the rows; the first refusal of the table, with the name it
  /// refused, or ErrSuccess.
  Err apply(ColorTable& table, AString* refused);
  /// Adds a colour at its sorted place and scrolls it into view; -1 when the name is used.
  int addColorRow(const AString& name, uint32_t color);
  /// Asks "Delete color %s" and removes the row unless the answer is No.
  void deleteColor(int row);
  /// Moves the row to the place of its new name (keeping its id) and names it so.
  void renameColor(int row, const AString& name);
  AString getColorName(int row);
  void setColorName(int row, const AString& name);
  uint32_t getColor(int row);
  void setColor(int row, uint32_t color);
  int findRowPosition(const AString& name, bool* duplicate, int skip);
  /// The id of the row's colour, -1 for a new one.
  ColorId getColorId(int row);

  void OnGridInitialUpdate() override;
};

class ColorsDlg : public ADialog, public NamedListButtons {
public:
  static constexpr unsigned kTemplateId = 237;
  static constexpr int kGrid = 1159;

  ColorsDlg(ADocument* doc, CWnd* parent);
  ~ColorsDlg() override;
  ColorsGrid& grid() { return m_grid; }
  /// The column widths the next Colors dialog of the run opens with.
  static Arr<int>& savedWidths();

protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

private:
  int activeRow();
  void onNew();
  void onDelete();
  void onRename();
  void onEdit();
  void saveWidths();

  ADocument* m_pDoc;
  ColorsGrid m_grid;
};
