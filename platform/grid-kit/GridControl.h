/// \file GridControl.h
/// Cell controls of the grid kit: the object that edits or shows a cell, with its text and
/// its modified and active flags, and the factory that makes the kit's controls by id.
#pragma once

#include "grid-kit/GridStyle.h"

#include <memory>
#include <vector>

class GridCore;

class GridControl {
public:
  GridControl(GridCore* grid, unsigned id);
  virtual ~GridControl();

  GridCore* getGrid() const { return m_grid; }
  unsigned getId() const { return m_id; }
  /// The cell the control was last initialised for.
  unsigned long getRow() const { return m_row; }
  unsigned long getCol() const { return m_col; }

  /// Loads the cell: its stored text, in the form edited (`loadText`).
  virtual void init(unsigned long row, unsigned long col);
  /// The form a stored text takes while edited; the stored text by default.
  virtual AString loadText(const AString& stored, const GridStyle& style) { return stored; }
  /// The text a cell shows for its stored value; false refuses to show it.
  virtual bool getControlText(AString& display, const AString& stored, const GridStyle& style);
  /// Whether the user may type into the control (static texts and buttons may not).
  virtual bool canEdit() const { return true; }
  /// Drawn as a push button: a press reaches `onPressButton`.
  virtual bool isButton() const { return false; }
  /// The press of the cell's button; by default the grid's OnClickedButtonRowCol.
  virtual void onPressButton();
  /// The drop-down list opens (controls with a list refresh it here).
  virtual void onDropDown() {}

  const AString& getText() const { return m_text; }
  void setText(const AString& text) { m_text = text; }
  bool isModified() const { return m_modified; }
  void setModified(bool on) { m_modified = on; }
  bool isActive() const { return m_active; }
  void setActive(bool on) { m_active = on; }

private:
  GridCore* m_grid;
  unsigned m_id;
  unsigned long m_row = 0, m_col = 0;
  AString m_text;
  bool m_modified = false;
  bool m_active = false;
};

/// Shows the text, never edits it.
class GridStaticControl : public GridControl {
public:
  explicit GridStaticControl(GridCore* grid, unsigned id = GridIdStatic) : GridControl(grid, id) {}
  bool canEdit() const override { return false; }
};

/// A free-text edit field (with spin arrows or a drop-down list, the same to a headless grid).
class GridEditControl : public GridControl {
public:
  explicit GridEditControl(GridCore* grid, unsigned id = GridIdEdit) : GridControl(grid, id) {}
};

/// A drop-down list of the cell's choice list, one choice per line.
class GridComboControl : public GridControl {
public:
  explicit GridComboControl(GridCore* grid, unsigned id = GridIdCombo) : GridControl(grid, id) {}
  /// The user opens the list: `onDropDown`, then the list is filled from the cell's
  /// choice list.
  void dropDown();
  /// The choices the list showed when it last dropped down, one a line.
  const AString& getDropDownList() const { return m_list; }

private:
  AString m_list;
};

/// A push button without a text field.
class GridPushButtonControl : public GridControl {
public:
  explicit GridPushButtonControl(GridCore* grid, unsigned id = GridIdPushButton)
      : GridControl(grid, id) {}
  bool canEdit() const override { return false; }
  bool isButton() const override { return true; }
};

/// Makes the controls the kit offers by id and installs the optional components of each
/// grid; one is handed to the kit once (`gridInit`), before any grid exists.
class GridControlFactory {
public:
  virtual ~GridControlFactory();
  /// A new control for `id`; null when none can be made.
  virtual std::unique_ptr<GridControl> CreateControl(unsigned id, GridCore* grid) = 0;
  /// The ids this factory serves, in the order registered.
  virtual void RegisterAllControls(std::vector<unsigned>* ids) = 0;
  virtual void RegisterAllUserAttributes(std::vector<unsigned>* ids) = 0;
  virtual void InitializeGridComponents(GridCore* grid) = 0;
  virtual void InitializeApplicationComponents() = 0;
};

/// Installs the factory (not owned); null removes it.
void gridInit(GridControlFactory* factory);
GridControlFactory* gridControlFactory();
