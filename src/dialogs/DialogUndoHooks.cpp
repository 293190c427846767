// The dialogs' part of undo, reached by the undo manager through UndoDialogs.

#include "dialogs/DialogUndoHooks.h"

#include "canvas/Canvas.h"
#include "dialogs/StdMessage.h"
#include "model/ADocument.h"
#include "model/MessageIds.h"
#include "undo/UndoLayers.h"

namespace {

// "DebugMode"

class DialogUndoHooks final : public UndoDialogs {
public:
  void showRecordedElements(ADocument* doc, const Arr<ElementId>&) const override {
    Canvas* active = getActiveCanvas();
    if (!doc || !active || active->getADocument() != doc) return;
    // The elements stay shown in the active view while the developer looks.
    doc->updateAllViews(nullptr, 0, nullptr);
    stdMessageBox(msg::kDebugMode, MB_OK, 0);
    doc->updateAllViews(nullptr, 0, nullptr);
  }
};

} // namespace

void registerDialogUndoHooks() {
  static const DialogUndoHooks hooks;
  setUndoDialogs(&hooks);
}
