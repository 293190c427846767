/// \file JournalGridControl.h
/// A dialog grid in the journal: its journaling core turns the grid's actions into control
/// events of the hosting dialog, written as "Control; <dialog>; <control>" grid lines and
/// replayed into the grid that the dialog shows under the recorded control id.
#pragma once

#include "dialogs/JournalControls.h"
#include "grid/AGrid.h"
#include "grid/JournalGrid.h"

class AGrid;

/// The journaling core of a dialog grid.
class JournalGridCoreControl : public JournalGridCoreOf<AGrid> {
public:
  using JournalGridCoreOf::JournalGridCoreOf;
  /// A control event of the grid's dialog; null when the grid has no dialog core.
  std::unique_ptr<JournalEvent> makeEvent(std::unique_ptr<JournalGridAction> action) override;
};

/// The control event of kind Grid: one grid action of a dialog's grid.
class JournalGridControl : public JournalDialogControl {
public:
  JournalGridControl(JournalFile* file, std::unique_ptr<JournalDialogLocator> locator,
                     unsigned controlId, std::unique_ptr<JournalGridAction> action = nullptr);
  ~JournalGridControl() override;

  JournalGridAction* getAction() const { return m_pAction.get(); }
  AString controlText() const override { return AString(); }
  /// The grid's window notifies its dialog of nothing worth a line: its actions are
  /// recorded by the grid itself.
  JournalControl* fieldCommand(MFCDialogCore*, unsigned, HWND) override { return nullptr; }
  /// The action's line with the owner "Control; %s; %s"; nothing without an action.
  void write(JournalOutput& out) override;
  /// Replays the action into the live dialog's grid, then lets the dialog idle.
  void play() override;

  /// Makes the event of a "Control; <dialog>; <control>" owner (the text after "Control; "),
  /// split at its last "; "; null (and `error` says why) when the owner names no window or
  /// control.
  static std::unique_ptr<JournalGridControl> fromOwner(JournalFile* file, const AString& owner,
                                                       std::unique_ptr<JournalGridAction> action,
                                                       AString* error);

private:
  std::unique_ptr<JournalGridAction> m_pAction;
};

/// The dialogs' factory of grid events, while recording (once).
void registerGridControlEvents();
