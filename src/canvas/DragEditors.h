/// \file DragEditors.h
/// Two ready-made editors: one drags a picked element (or part of it) until the left
/// button is released; the other asks the user to click one element and returns its id.
#pragma once

#include "canvas/PickEditor.h"

class SimpleDragEditor : public Editor {
public:
  /// With `regenerate` the document regenerates after every step, else only the element's
  /// appearance is refreshed until the release.
  SimpleDragEditor(const Pick& pick, bool regenerate);
  ~SimpleDragEditor() override;
  int statusPrompt() override { return 10816; }
  /// The first move only remembers where the drag starts; every later one moves the pick
  /// by the step. An element gone or a failed regeneration ends the drag with -2, so that
  /// the parent aborts its transaction.
  EditorResult onMouseMove(MouseEvent* e) override;
  EditorResult onLButtonUp(MouseEvent* e) override;
  Selection* getSelectionToHilite(bool) override { return m_pHilite.get(); }

private:
  Owner<Pick> m_pPick;
  double m_lastPos[3] = {0, 0, 0};
  bool m_started = false;
  Owner<Selection> m_pHilite;
  bool m_regenerate;
};

class SingleElementPickEditor : public PickEditor {
public:
  /// Takes the filter; `finishCode` (not 0) is returned on the first press. The id is
  /// invalid until a whole element is clicked; the position (may be null) receives the
  /// click's model position.
  SingleElementPickEditor(PickFilter* filter, ElementId* resultId, int finishCode, int statusPrompt,
                          double* resultPosition, int cursor);
  ~SingleElementPickEditor() override;
  int statusPrompt() override { return m_prompt == -1 ? 0 : m_prompt; }
  int getCursor() override { return m_cursor; }
  bool restartOnViewSwitch() override { return false; }
  EditorResult onLButtonDown(MouseEvent* e) override;

private:
  SingleElementPickEditor(Owner<Selection> selection, PickFilter* filter, ElementId* resultId,
                          int finishCode, int statusPrompt, double* resultPosition, int cursor);
  ElementId* m_pResultId;
  int m_prompt;
  int m_cursor;
  Owner<Selection> m_pOwnSelection;
  Owner<PickFilter> m_pOwnFilter;
  int m_finishCode;
  double* m_pResultPosition;
};

/// Makes the drag editor the one elements hand out for their grips.
void registerCanvasEditors();
