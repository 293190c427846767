/// \file DraftPensGrid.h
/// "Annotation Line Weights": the sixteen annotation pen widths in the document's decimal
/// sheet units, a page of the line-weights sheet.
#pragma once

#include "dialogs/APropertySheet.h"
#include "grid/AGrid.h"

#include <vector>

class ADocument;
class AUnits;
class PenWidthTable;

/// A width as text in the sheet units of `units`, accuracy 4.
void formatSheetLength(const AUnits& units, double width, AString* text);
/// Whether the text is a length in those units; the width, or the message id of the refusal.
bool isSheetLength(const AUnits& units, const AString& text, double* width, int* messageId);

class DraftPensGrid : public AGrid {
public:
  explicit DraftPensGrid(const AUnits* units = nullptr) : m_pUnits(units) {}
  void setUnits(const AUnits* units) { m_pUnits = units; }

  void fill(const PenWidthTable& table);
  /// Stores the pens whose text was changed since fill; the others keep their widths.
  void apply(PenWidthTable& table);

  bool colToDescriptor(int col, AString* out) override;
  bool descriptorToCol(const AString& desc, int* col) override;
  void OnGridInitialUpdate() override;
  bool OnValidateCell(unsigned long row, unsigned long col) override;

private:
  const AUnits* m_pUnits;
  std::vector<AString> m_filled;
};

class DraftPensDlg : public APropertyPage {
public:
  static constexpr unsigned kTemplateId = 230;
  static constexpr int kGrid = 1137;
  static constexpr unsigned kCaption = 230;

  explicit DraftPensDlg(ADocument* doc);
  ~DraftPensDlg() override;
  DraftPensGrid& grid() { return m_grid; }
  static Arr<int>& savedWidths();

protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

private:
  ADocument* m_pDoc;
  DraftPensGrid m_grid;
};
