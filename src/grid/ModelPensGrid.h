/// \file ModelPensGrid.h
/// "Model Line Weights": the widths of the sixteen model pens at each drawing scale, one
/// column per scale (largest first), a page of the line-weights sheet.
#pragma once

#include "grid/SheetPensGrid.h"

#include <vector>

class ModelPensGrid : public SheetPensGrid {
public:
  explicit ModelPensGrid(const AUnits* units = nullptr) : SheetPensGrid(units) {}

  void fill(const PenWidthTable& table) override;
  void apply(PenWidthTable& table) override;
  /// Inserts a column for `scale` at its place, with the widths of the next larger scale
  /// (of the former first column when it goes first); none when the scale is there already
  /// or is no positive number. The column, or -1.
  int addScale(double scale);
  /// Removes the active header cell's scale column while another remains.
  bool deleteActiveScale();
  /// The scale of a column, read back from its header.
  double scaleOfColumn(int col);

private:
  void setScaleHeader(int col, double scale);
  /// The width a cell stands for: the table's own while its text is the one it was filled
  /// with, else the text read as a length.
  bool widthOf(int pen, int col, double scale, double* width);

  struct Filled {
    double scale;
    std::vector<AString> texts; // by pen
    std::vector<double> widths; // by pen
  };
  std::vector<Filled> m_filled;
};

class ModelPensDlg : public SheetPensPage {
public:
  static constexpr unsigned kTemplateId = 229;
  static constexpr unsigned kCaption = 229;
  static constexpr int kAddScale = 1139;
  static constexpr int kDeleteScale = 1377;

  explicit ModelPensDlg(ADocument* doc);
  ~ModelPensDlg() override;
  ModelPensGrid& grid() { return m_grid; }
  static Arr<int>& savedWidths();
  void onCommand(int id) override;

protected:
  bool OnInitDialog() override;

private:
  void onAddScale();

  ModelPensGrid m_grid;
};
