// The grid kit's cell controls.

#include "grid-kit/GridControl.h"
#include "grid-kit/GridCore.h"

namespace {
// Gives cell controls their default behaviour: they load their text from the cell's composed style
// and pass button presses back to their grid. It also holds the one factory pointer that every
// grid consults.
GridControlFactory* s_factory = nullptr;
} // namespace

void gridInit(GridControlFactory* factory) { s_factory = factory; }
GridControlFactory* gridControlFactory() { return s_factory; }
GridControlFactory::~GridControlFactory() = default;

GridControl::GridControl(GridCore* grid, unsigned id) : m_grid(grid), m_id(id) {}
GridControl::~GridControl() = default;

void GridControl::init(unsigned long row, unsigned long col) {
  m_row = row;
  m_col = col;
  GridStyle style;
  m_grid->ComposeStyleRowCol(row, col, style);
  m_text = loadText(style.getValue(), style);
  m_modified = false;
}

bool GridControl::getControlText(AString& display, const AString& stored, const GridStyle&) {
  display = stored;
  return true;
}

void GridControl::onPressButton() { m_grid->OnClickedButtonRowCol(m_row, m_col); }

void GridComboControl::dropDown() {
  // Runs before the style is composed, so a choice list that an override changes here already
  // shows in this drop-down.
  onDropDown();
  GridStyle style;
  getGrid()->ComposeStyleRowCol(getRow(), getCol(), style);
  m_list = style.getChoiceList();
}
