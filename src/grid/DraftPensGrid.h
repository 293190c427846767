/// \file DraftPensGrid.h
/// "Annotation Line Weights": the sixteen annotation pen widths in the document's decimal
/// sheet units, a page of the line-weights sheet.
#pragma once

#include "grid/SheetPensGrid.h"

#include <vector>

class DraftPensGrid : public SheetPensGrid {
public:
  explicit DraftPensGrid(const AUnits* units = nullptr) : SheetPensGrid(units) {}

  void fill(const PenWidthTable& table) override;
  /// Stores the pens whose text was changed since fill; the others keep their widths.
  void apply(PenWidthTable& table) override;

  bool colToDescriptor(int col, AString* out) override;
  bool descriptorToCol(const AString& desc, int* col) override;

private:
  std::vector<AString> m_filled;
};

class DraftPensDlg : public SheetPensPage {
public:
  static constexpr unsigned kTemplateId = 230;
  static constexpr unsigned kCaption = 230;

  explicit DraftPensDlg(ADocument* doc);
  ~DraftPensDlg() override;
  DraftPensGrid& grid() { return m_grid; }
  static Arr<int>& savedWidths();

protected:
  bool OnInitDialog() override;

private:
  DraftPensGrid m_grid;
};
