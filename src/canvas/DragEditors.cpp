/*
 * Turns mouse events into two tools, a drag of a picked element and a one-click choice of an
 * element. The drag works on differences: a move applies the distance since the previous event,
 * and the release regenerates the document and ends the editor. The chooser leaves hit testing to
 * its PickEditor base and only reads the shared selection on a press. Return codes steer the
 * editor stack: 0 carries on, while other values finish the editor.
 */
#include "canvas/DragEditors.h"

#include "canvas/Canvas.h"
#include "canvas/Selection.h"
#include "model/ADocument.h"
#include "model/Element.h"
#include "tarnel/Debug.h"
#include "views/DBView.h"
#include "views/SimpleDragEditorFactory.h"
#include "vospin/Picker.h"

SimpleDragEditor::SimpleDragEditor(const Pick& pick, bool regenerate)
    : m_pPick(new Pick(pick)), m_pHilite(new Selection), m_regenerate(regenerate) {}

SimpleDragEditor::~SimpleDragEditor() = default;

EditorResult SimpleDragEditor::onMouseMove(MouseEvent* e) {
  if (!m_started) {
    m_started = true;
    for (int i = 0; i < 3; ++i) m_lastPos[i] = e->position[i];
    // The highlight waits for the first move because getDBViewId() needs the canvas, which the
    // constructor does not have yet.
    m_pHilite->addSelected(m_pPick->getElementId(), getDBViewId());
    return 0;
  }
  ADocument* doc = getADocument();
  Element* element = doc->getElement(m_pPick->getElementId());
  if (!element) return -2;
  double step[3];
  for (int i = 0; i < 3; ++i) {
    // The step is relative: from 2.0 to 5.0 it is 3.0, and 5.0 becomes the base of the next step.
    step[i] = e->position[i] - m_lastPos[i];
    m_lastPos[i] = e->position[i];
  }
  doc->clearRegenSteps();
  element->movePick(step, *m_pPick, nullptr);
  if (m_regenerate) {
    if (doc->regenerate() != ErrSuccess) return -2;
  } else {
    element->changeAppearance();
  }
  dynamicRedrawRequest();
  return 0;
}

EditorResult SimpleDragEditor::onLButtonUp(MouseEvent*) {
  ADocument* doc = getADocument();
  if (!doc->getElement(m_pPick->getElementId())) return -2;
  // Needed even when the moves did not regenerate, since they then refreshed only the appearance.
  if (doc->regenerate() != ErrSuccess) return -2;
  doc->updateAllViews(nullptr, 0, nullptr);
  return 1;
}

SingleElementPickEditor::SingleElementPickEditor(PickFilter* filter, ElementId* resultId,
                                                 int finishCode, int statusPrompt,
                                                 double* resultPosition, int cursor)
    : SingleElementPickEditor(Owner<Selection>(new Selection), filter, resultId, finishCode,
                              statusPrompt, resultPosition, cursor) {}

// The base is initialised before the members, so selection.get() is read before the move empties
// `selection`.
SingleElementPickEditor::SingleElementPickEditor(Owner<Selection> selection, PickFilter* filter,
                                                 ElementId* resultId, int finishCode,
                                                 int statusPrompt, double* resultPosition,
                                                 int cursor)
    : PickEditor(selection.get(), filter), m_pResultId(resultId), m_prompt(statusPrompt),
      m_cursor(cursor), m_pOwnSelection(std::move(selection)), m_pOwnFilter(filter),
      m_finishCode(finishCode), m_pResultPosition(resultPosition) {
  DBG_ASSERT_MSG(finishCode != 0, "a single pick needs a finish code");
  if (m_pResultId) *m_pResultId = ElementId();
}

SingleElementPickEditor::~SingleElementPickEditor() = default;

EditorResult SingleElementPickEditor::onLButtonDown(MouseEvent* e) {
  Arr<ElementId> ids;
  m_pOwnSelection->getSelectedElements(ids);
  // A press on nothing also finishes, leaving the id invalid and the position unwritten.
  if (ids.isEmpty()) return m_finishCode;
  DBG_ASSERT_MSG(ids.size() == 1, "SingleElementPickEditor should only have one selection!\n");
  if (m_pResultId) *m_pResultId = ids[0];
  if (m_pResultPosition)
    for (int i = 0; i < 3; ++i) m_pResultPosition[i] = e->position[i];
  return m_finishCode;
}

namespace {
Editor* makeSimpleDragEditor(const Pick& pick, bool regenerate) {
  return new SimpleDragEditor(pick, regenerate);
}
} // namespace

void registerCanvasEditors() { setSimpleDragEditorFactory(&makeSimpleDragEditor); }
