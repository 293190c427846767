/*
 * Settles a grid's pending cell edit during a dialog's save pass.
 */
#include "grid/GridExchange.h"

#include "grid/AGrid.h"

void DDV_AGridWnd(CDataExchange* dx, AGrid& grid) {
  if (!dx->m_bSaveAndValidate) return;
  if (!grid.TransferCurrentCell()) dx->Fail();
}
