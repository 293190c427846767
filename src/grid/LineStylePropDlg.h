/// \file LineStylePropDlg.h
/// "Line Style Properties": a line pattern's name and its segments, up to 20 rows of
/// alternating lines (dash or dot) and spaces with their lengths on the sheet.
#pragma once

#include "dialogs/ADialog.h"
#include "grid/AGrid.h"
#include "vospin/LineStyle.h"

class ADocument;

class LineStyleGrid : public AGrid {
public:
  static constexpr int kRows = 20;
  static constexpr unsigned kComboControl = 10024;
  explicit LineStyleGrid(ADocument* doc) : m_pDoc(doc) {}

  void fillFromLineStyle(const LineStyle& style);
  /// Reads the segments into `style`; false after the message (the cell to correct made
  /// current) when the rows do not make a pattern.
  bool readIntoLineStyle(LineStyle* style);

  void OnGridInitialUpdate() override;
  bool OnValidateCell(unsigned long row, unsigned long col) override;

private:
  bool refuse(unsigned message, int row, int col);
  ADocument* m_pDoc;
};

class LineStylePropDlg : public ADialog {
public:
  static constexpr unsigned kTemplateId = 242;
  static constexpr int kName = 1011;
  static constexpr int kGrid = 1164;

  LineStylePropDlg(ADocument* doc, const LineStyle& style, CWnd* parent);
  ~LineStylePropDlg() override;
  const LineStyle& getLineStyle() const { return m_style; }
  LineStyleGrid& grid() { return m_grid; }
  static Arr<int>& savedWidths();

protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

private:
  AString m_name;
  LineStyle m_style;
  LineStyleGrid m_grid;
};
