/// \file PickEditor.h
/// The base of the selecting and modifying tools: it finds what lies under the cursor in
/// the canvas's view, keeps the hits as ordered candidates of which one is current (Tab
/// cycles them), and turns presses and releases into changes of a selection.
#pragma once

#include "canvas/Editor.h"
#include "tarnel/Arr.h"
#include "tarnel/Owner.h"
#include "vospin/Pick.h"
#include "vospin/Picker.h"

class ADumpContext;
class PickFilter;
class Selection;

class PickEditor : public Editor {
public:
  /// 0 unchanged, 1 cleared, 2 reset (replaced by one pick), 3 added, 4 removed.
  enum SelectionChange : int {
    SC_Unchanged = 0,
    SC_Cleared = 1,
    SC_Reset = 2,
    SC_Added = 3,
    SC_Removed = 4
  };

  /// `selection` and `filter` stay the caller's; either may be null.
  PickEditor(Selection* selection, PickFilter* filter);
  ~PickEditor() override;

  EditorResult processMouseMove(MouseEvent* e) override;
  EditorResult processLButtonDown(MouseEvent* e) override;
  EditorResult processLButtonUp(MouseEvent* e) override;
  EditorResult processLButtonDblClk(MouseEvent* e) override;
  EditorResult processRButtonDown(MouseEvent* e) override;
  /// With element commands, the element under the cursor (or the selection's only pick)
  /// answers first, inside an undo transaction named by the command.
  bool processCommand(int id) override;
  bool processUpdateCommand(int id, ActionUI* ui) override;
  void processContextMenu(Arr<int>* menus) override;
  EditorResult processChildFinished(int code) override;
  EditorResult processChar(unsigned ch, bool shift, bool ctrl) override;
  EditorResult processMouseLeave() override;
  EditorResult processKillFocus() override;
  void processAbortEditor() override;
  Selection* getSelectionToHilite(bool) override { return m_pSelection; }
  Selection* getSelectionToPreHilite() override;

  virtual void onSelectionChanged(SelectionChange, const Pick*) {}
  /// Called once when a drag begins, with the press position.
  virtual void onDrag(MouseEvent*, double* /*pressPosition*/) {}

  /// The current candidate's pick; null without one and when it is a control.
  const Pick* getCurrentCandidate() const;
  /// Whether the current candidate is a control (a handle that runs a command).
  bool currentCandidateIsControl() const;
  int getCurrentIndex() const { return m_candIdx; }
  /// The candidates' picks in order, controls left out when asked.
  void getCandidates(Arr<const Pick*>* out, bool withoutControls = false) const;
  /// Forgets the last position, the armed drag and the candidates' validity.
  void invalidateMousePosition();
  /// The view tells the picking editors of changed elements: their candidates go.
  static void onElementsChanged(const Arr<ElementId>& ids);

  /// The rank of a raw hit among the target kinds (lower first): 1000 without targets or
  /// when none matches; else 16 per place of the first matching target, adjusted for a
  /// reference target by the hit's special point, edge and hit flags.
  static int candidateRank(const GPick& hit, const Arr<unsigned>& targets, bool preferEndPoints,
                           bool preferVisibleRefs);
  /// Writes the editor's target, its candidates and its selection.
  virtual void dump(ADumpContext& ctx) const;

  void setSelectionMode(int mode) { m_selectionMode = mode; }
  void setRightButtonSelects(bool on) { m_rightButtonSelects = on; }
  void setElementCommands(bool on) { m_elementCommands = on; }

protected:
  /// The kinds of graphics to pick, in order of preference (zero arguments are left out);
  /// the picker picks their union. The default is graphics, then curves.
  void setTarget(unsigned t1, unsigned t2, unsigned t3, unsigned t4);
  bool preferEndPoints() const { return m_preferEndPoints; }
  void setPreferEndPoints(bool on) { m_preferEndPoints = on; }
  bool preferVisibleRefs() const { return m_preferVisibleRefs; }
  void setPreferVisibleRefs(bool on) { m_preferVisibleRefs = on; }
  /// Ends (or, for -2, aborts) the open transaction of this command when the sub-editor
  /// finishes.
  void setPendingCommand(int command) { m_pendingCommand = command; }
  virtual bool canDragSelection() { return true; }
  /// The held selection pick that was under the cursor at the last press, or null.
  const Pick* pSelectedPick() const { return m_pSelectedPick.get(); }
  const double* getPressPosition() const { return m_pressPos; }

private:
  struct Cand {
    Pick pick;
    GPick raw;
  };

  /// The current candidate, controls included; null without one.
  const Cand* currentCand() const;
  void updateCandidates(MouseEvent* e);
  void clearCandidates();
  int compareCandidates(const Cand& a, const Cand& b) const;
  void preHiliteCandidate(int index, bool on);
  void updateSelection(MouseEvent* e);
  void recordCandidatesComment() const;
  /// The current candidate's pick, else the selection's only pick; null otherwise.
  const Pick* commandTarget() const;
  /// A click on a control runs its command: -2 drags the element (the building module's
  /// move editor), any other goes to the element; an editor that comes back runs as the
  /// sub-editor inside the command's transaction. True when the click was a control's.
  bool doControlHandling(int clickType, MouseEvent* e);

  Selection* m_pSelection;
  PickFilter* m_pFilter;
  int m_selectionMode = 1;
  bool m_preHiliteElements = true;
  bool m_rightButtonSelects = false;
  bool m_elementCommands = false;
  int m_pendingCommand = -1;
  double m_lastPos[3] = {0, 0, 0};
  bool m_positionKnown = false;
  bool m_candidatesValid = false;
  double m_pressPos[3] = {0, 0, 0};
  bool m_dragArmed = false;
  bool m_moved = false;
  // Compared by value: a change between press and release leaves no dangling pointer.
  Owner<Pick> m_pSelectedPick;
  Owner<Pick> m_pPickJustAdded;
  // The candidates belong to this editor and to the canvas they were found in.
  Arr<Cand> m_candidates;
  int m_candIdx = -1;
  Canvas* m_pCandidatesCanvas = nullptr;
  Owner<Selection> m_pPreHilite;
  Owner<Selection> m_pMoveSelection;
  Arr<unsigned> m_targets;
  unsigned m_pickerTarget = 0;
  bool m_preferEndPoints = false;
  bool m_preferVisibleRefs = true;
};
