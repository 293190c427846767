// The shell's part of undo, reached by the undo manager through UndoShell.

#include "shell/document/ShellUndoHooks.h"

#include "canvas/CanvasBase.h"
#include "model/ADocument.h"
#include "shell/document/MFCDoc.h"
#include "shell/view/CView.h"
#include "tarnel/Debug.h"
#include "undo/UndoLayers.h"

namespace {

// Holds no state: the editing, modified and merge calls look the shell document up from the model
// each time, and a model without one is left alone or reported as not in a merge.
class ShellUndoHooks final : public UndoShell {
public:
  void endEditing(ADocument* doc) const override {
    if (MFCDoc* shell = MFCDoc::ofDocument(doc)) shell->endEditing(-3);
  }
  void setModified(ADocument* doc, bool modified) const override {
    if (MFCDoc* shell = MFCDoc::ofDocument(doc)) shell->SetModifiedFlag(modified);
  }
  bool isWindowInMerge(ADocument* doc) const override {
    return MFCDoc::ofDocument(doc) && MFCDoc::ofDocument(doc)->isInMerge();
  }
  void updateWindowTitles(ADocument* doc) const override {
    Arr<CanvasBase*> canvases;
    doc->getCanvases(canvases);
    for (CanvasBase* canvas : canvases) {
      // A missing canvas or view costs only its own title; the loop goes on to the rest.
      if (!canvas) {
        dbgWarn(__LINE__, __FILE__, "CanvasBase missing -- skipping!");
        continue;
      }
      if (!getCView(canvas)) {
        dbgWarn(__LINE__, __FILE__, "CView missing -- skipping!");
        continue;
      }
      getCView(canvas)->OnUpdateFrameTitle(false);
    }
  }
};

} // namespace

void registerShellUndoHooks() {
  // Static, so the address handed over stays valid after this function returns.
  static const ShellUndoHooks hooks;
  setUndoShell(&hooks);
}
