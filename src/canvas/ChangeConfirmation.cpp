// The change confirmation. A canvas may already show alarms when it is asked (the
// document's warning dialog highlights the failing elements that way): each canvas's own
// alarm selection is kept aside while the question is up and given back afterwards, on
// every path.

#include "canvas/ChangeConfirmation.h"

#include "canvas/Canvas.h"
#include "canvas/CanvasMessage.h"
#include "canvas/Selection.h"
#include "model/ADocument.h"
#include "model/DocumentDialogs.h"
#include "model/Element.h"
#include "regen/GeomRef.h"
#include "tarnel/Err.h"
#include "vospin/Pick.h"

#include <utility>
#include <vector>

namespace {

constexpr unsigned kStrQuestion = 38626; // "%s"
constexpr int kIdYes = 6;

Selection* alarmsFor(ADocument* doc, const Arr<GeomRef>& refs, ElementId view) {
  auto* selection = new Selection;
  for (const GeomRef& ref : refs) {
    Element* elem = doc->getElement(ref.getElementId());
    if (!elem) continue;
    Owner<Pick> pick;
    if (elem->convertGeomRefToPick(ref, &pick) == ErrSuccess && pick)
      selection->addSelected(pick.release(), view);
    else
      selection->addSelected(ref.getElementId(), view);
  }
  return selection;
}

/// The canvases that showed the confirmation's alarms, each with the alarm selection it
/// had before; the destructor gives those back to the canvases still open.
class SavedAlarms {
public:
  explicit SavedAlarms(ADocument* doc) : m_doc(doc) {}
  SavedAlarms(const SavedAlarms&) = delete;
  SavedAlarms& operator=(const SavedAlarms&) = delete;
  ~SavedAlarms() {
    // A window may have closed while the question was up: only open canvases are touched.
    Arr<CanvasBase*> open;
    m_doc->getCanvases(open);
    for (auto& [canvas, previous] : m_saved) {
      if (!open.contains(canvas)) continue;
      canvas->setAlarmHiliting(previous.release());
    }
    m_doc->updateAllViews(nullptr, 0, nullptr);
  }

  void replace(Canvas* canvas, Selection* alarms) {
    m_saved.emplace_back(canvas, canvas->takeAlarmHiliting());
    canvas->setAlarmHiliting(alarms);
  }

private:
  ADocument* m_doc;
  std::vector<std::pair<Canvas*, Owner<Selection>>> m_saved;
};

} // namespace

bool proceedWithChangeDialog(ADocument* doc, AString text, const Arr<GeomRef>& refs) {
  int answer = 0;
  {
    SavedAlarms saved(doc);
    Arr<CanvasBase*> canvases;
    doc->getCanvases(canvases);
    for (CanvasBase* base : canvases)
      if (auto* canvas = dynamic_cast<Canvas*>(base))
        saved.replace(canvas, alarmsFor(doc, refs, canvas->getDBViewId()));
    doc->updateAllViews(nullptr, 0, nullptr);
    answer = CanvasMessage(kStrQuestion, text).messageBox(MB_YESNO | MB_ICONQUESTION, 0);
  }
  return answer == kIdYes;
}
