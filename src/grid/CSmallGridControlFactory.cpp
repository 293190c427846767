// The six cell controls and six components the program's grids use.

#include "grid/CSmallGridControlFactory.h"

#include "grid-kit/GridCore.h"

#include <new>

// Supplies the grid kit with cell controls, the lists of control and user attribute ids, and the
// components switched on in a grid. CreateControl turns an id into a new control owned by the
// caller; an id without a case of its own, the static and header ids among them, gets a static
// control that keeps the id asked for.
std::unique_ptr<GridControl> CSmallGridControlFactory::CreateControl(unsigned id, GridCore* grid) {
  GridControl* control = nullptr;
  switch (id) {
  case GridIdEdit: control = new (std::nothrow) GridEditControl(grid, GridIdEdit); break;
  case GridIdCombo: control = new (std::nothrow) GridComboControl(grid, GridIdCombo); break;
  // Spin cells share the edit control's class; only the id they carry differs.
  case GridIdSpin: control = new (std::nothrow) GridEditControl(grid, GridIdSpin); break;
  case GridIdPushButton:
    control = new (std::nothrow) GridPushButtonControl(grid, GridIdPushButton);
    break;
  default:
    control = new (std::nothrow) GridStaticControl(grid, id);
    break; // 52513, 52541, the rest
  }
  // With nothrow a failed allocation arrives here as null, so the caller gets an empty pointer.
  return std::unique_ptr<GridControl>(control);
}

void CSmallGridControlFactory::RegisterAllControls(std::vector<unsigned>* ids) {
  for (unsigned id :
       {GridIdPushButton, GridIdStatic, GridIdEdit, GridIdSpin, GridIdCombo, GridIdHeader})
    ids->push_back(id);
}

void CSmallGridControlFactory::RegisterAllUserAttributes(std::vector<unsigned>* ids) {
  // The kit's standard user attributes: the parameter reference and the four cover ones.
  for (unsigned id : {1u, 10751u, 10752u, 10753u, 10754u}) ids->push_back(id);
}

void CSmallGridControlFactory::InitializeGridComponents(GridCore* grid) {
  grid->addComponents(GridCompCoveredCells | GridCompRangeSelection | GridCompColResize |
                      GridCompFitColumn | GridCompRowResize | GridCompCurrentCell);
}
