/// \file SheetPensGrid.h
/// What the two line weight pages share: a grid of pen widths as lengths in the document's
/// decimal sheet units (a text that is no length stays in edit with the parser's message),
/// and the page that fills it from the pen-width table and writes it back on OK.
#pragma once

#include "dialogs/APropertySheet.h"
#include "grid/AGrid.h"

class ADocument;
class AUnits;
class PenWidthTable;

/// A width as text in the sheet units of `units`, accuracy 4.
void formatSheetLength(const AUnits& units, double width, AString* text);
/// Whether the text is a length in those units; the width, or the message id of the refusal.
bool isSheetLength(const AUnits& units, const AString& text, double* width, int* messageId);

class SheetPensGrid : public AGrid {
public:
  explicit SheetPensGrid(const AUnits* units) : m_pUnits(units) {}
  void setUnits(const AUnits* units) { m_pUnits = units; }

  virtual void fill(const PenWidthTable& table) = 0;
  virtual void apply(PenWidthTable& table) = 0;

  void OnGridInitialUpdate() override;
  bool OnValidateCell(unsigned long row, unsigned long col) override;

protected:
  const AUnits* m_pUnits;
};

/// A page of the line weights sheet over one pen grid, kept by the page that derives.
class SheetPensPage : public APropertyPage {
public:
  static constexpr int kGrid = 1137;

protected:
  SheetPensPage(unsigned templateId, unsigned caption, ADocument* doc, SheetPensGrid& grid);
  /// Gives the grid the document's units and puts it in its control's place, before the
  /// page's own start.
  void attachGrid();
  void DoDataExchange(CDataExchange* dx) override;

  ADocument* m_pDoc;

private:
  SheetPensGrid& m_pens;
};
