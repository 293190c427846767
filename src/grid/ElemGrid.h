/// \file ElemGrid.h
/// The two-column grid in which the user reads and changes the parameters of one element or
/// of several at once: column 1 names each parameter, column 2 holds its value in the
/// document's units. With several elements only the parameters all of them have are listed,
/// and a value is shown only where all of them agree. Values that make other parameters
/// meaningless disable those rows while the user types; button parameters run their action
/// at once, in an undo transaction of their own.
#pragma once

#include "grid/AGrid.h"
#include "tarnel/ElementId.h"
#include "tarnel/Err.h"

#include <set>

class ADocument;
class ParamDef;
class ParamDefRef;

class ElemGrid : public AGrid {
public:
  explicit ElemGrid(ADocument* doc);
  ~ElemGrid() override;

  ADocument* getADoc() const { return m_pDoc; }
  const Arr<ElementId>& getElemIdArr() const { return m_elemIds; }
  void setElemIdArr(const Arr<ElementId>& elements) { m_elemIds = elements; }
  /// Rows of these parameters are always disabled (from the next updateDisable).
  void setPermDisableParams(const Arr<ElementId>& params) { m_permDisabled = params; }

  /// Makes row `row` show the parameter of `ref`: the caption in `nameCol` (unless -1),
  /// the control, choices and reference in `valueCol`; the value is not touched.
  void prepareCell(int row, int valueCol, int nameCol, const ParamDefRef& ref);
  /// The cell's value becomes `def`'s display text of `value`.
  void setCell(int row, int col, const ParamDef* def, const void* value);
  /// The cell's text and definition; null (hasValue false) for a cell without a value.
  const ParamDef* getCell(int row, int col, bool* hasValue, AString* text);

  void getDisabledParams(Arr<ElementId>* out);
  void disableParams(const Arr<ElementId>& disabled);
  void updateDisable();
  /// The first enabled cell of the column becomes current; with none the edit is cancelled.
  void setFirstEnabledCellActive(int col);

  /// Whether the user validated a new text in the row, or its text is no longer the one
  /// the fill showed: only such rows are written back.
  bool isRowChanged(int row);
  /// Notes the rows' texts as the fill showed them.
  void noteLoadedRows();

  // --- journal names: a row by its parameter's caption, columns by fixed words ---
  int getJournalDescriptorColumn() override { return 1; }
  bool colToDescriptor(int col, AString* out) override;
  bool descriptorToCol(const AString& desc, int* col) override;

  // --- kit callbacks ---
  void OnGridInitialUpdate() override;
  bool OnValidateCell(unsigned long row, unsigned long col) override;
  void OnModifyCell(unsigned long row, unsigned long col) override;
  bool OnClickedButtonRowCol(unsigned long row, unsigned long col) override;

protected:
  /// Only the value of the cell changes.
  void setCellCtrl(int row, int col, const AString& text);

private:
  ADocument* m_pDoc;
  Arr<ElementId> m_permDisabled;
  Arr<ElementId> m_elemIds;
  struct Loaded {
    bool hasValue = false;
    AString text;
  };
  std::vector<Loaded> m_loaded;
  std::set<int> m_validatedRows;
};

/// Fills the grid with the common parameters of the elements (each must exist).
void loadGridFromElemArr(ElemGrid* grid, const Arr<ElementId>& elements);
void loadGridFromElem(ElemGrid* grid, ElementId element);
/// Writes the rows the user changed to the elements: 0 when all were written, 1 when a
/// value was refused (and the user told why; the rows before it are written). Run inside
/// the caller's undo transaction, which it aborts on 1.
Err saveGridToElemArr(ElemGrid* grid, const Arr<ElementId>& elements);
/// The same for one element, noted as changed by the user; the element is made consistent
/// only when everything was written. The result of the writing.
Err saveGridToElem(ElemGrid* grid, ElementId element);
