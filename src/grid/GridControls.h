/// \file GridControls.h
/// The cell controls of parameter cells: an edit field and a spin edit that show and take
/// text in the parameter's display form, a combo box whose list is asked afresh each time it
/// drops down, and two push buttons, one that edits a long text in the "Edit Text" dialog and
/// one that runs the parameter's own action. Button presses are journaled as grid actions.
#pragma once

#include "grid-kit/GridControl.h"
#include "model/ControlledDocAccess.h"

class AGrid;
class JournalGridCore;

/// The display form of a stored text: `raw` (the style's value when null) read with the
/// cell's parameter and written back; empty when it does not read. Without a parameter the
/// developer warning "could not find paramdef", and `out` is left.
void formatControlText(const ControlledDocAccess& access, AString& out, const wchar_t* raw,
                       const GridStyle& style);
/// Whether `raw` (the style's value when null) reads as the cell's parameter; then `text`
/// becomes its display form. An empty `text` is accepted as it is.
bool validateControlText(const ControlledDocAccess& access, AString& text, const wchar_t* raw,
                         const GridStyle& style);

/// A free-text field edited in the parameter's display form.
class EditControl : public GridEditControl {
public:
  EditControl(GridCore* grid, unsigned id, const ControlledDocAccess& access);
  AString loadText(const AString& stored, const GridStyle& style) override;
  bool getControlText(AString& display, const AString& stored, const GridStyle& style) override;

private:
  ControlledDocAccess m_access;
};

/// The same with spin arrows, for whole numbers: it reads and shows its text as the field does.
class SpinControl : public EditControl {
public:
  using EditControl::EditControl;
};

/// A drop-down list of the parameter's choices of the moment.
class ComboControl : public GridComboControl {
public:
  explicit ComboControl(GridCore* grid);
  void onDropDown() override;
};

/// A cell drawn as a push button whose presses are journaled as the grid action Button.
class JournaledButtonControl : public GridPushButtonControl {
public:
  explicit JournaledButtonControl(AGrid* grid);
  JournaledButtonControl(AGrid* grid, unsigned id);
  /// Records the press, then `onClickedButton` inside it.
  void onPressButton() override;
  /// What the press does; by default the grid's OnClickedButtonRowCol.
  virtual void onClickedButton();

private:
  JournalGridCore* m_pJournal;
};

/// Edits the cell's text in the "Edit Text" dialog; OK stores it into the cell.
class EditTextButtonControl : public JournaledButtonControl {
public:
  explicit EditTextButtonControl(AGrid* grid);
  void onClickedButton() override;
};

/// Runs the parameter's button action through the grid.
class ParamButtonControl : public JournaledButtonControl {
public:
  explicit ParamButtonControl(AGrid* grid);
};
