// The view window's settings dialogs. The dialogs are the layers above's, reached through
// the shell's seam; the window brackets them in the transactions they need.
#include "shell/CView.h"

#include "canvas/Canvas.h"
#include "model/ADocument.h"
#include "shell/MFCDoc.h"
#include "shell/ShellExtensions.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"

namespace {
constexpr int kProjectionCommand = 32941;
} // namespace

void MFCView::registerViewDialogCommands() {
  // A camera to edit: the window's view has one.
  m_commands.onCommand(
      kProjectionCommand, [this](unsigned) { onProjection(); },
      [this](CCmdUI& ui) {
        Canvas* canvas = getCanvas();
        DBView* view = canvas ? canvas->getDBView() : nullptr;
        ui.Enable(view && view->getViewerId().isValid());
      });
}

// Every move the dialog makes goes straight to the camera inside this one transaction:
// OK keeps them as one step, Cancel takes them all back.
void MFCView::onProjection() {
  MFCDoc* shell = GetDocument();
  ADocument* doc = shell ? shell->getADocument() : nullptr;
  Canvas* canvas = getCanvas();
  DBView* view = canvas ? canvas->getDBView() : nullptr;
  if (!doc || !view || !view->getViewerId().isValid()) return;
  doc->beginUndoTransaction(kProjectionCommand, ElementId(), false);
  doc->getUndoMgrForWrite()->addToUserChangeableElements(view->getViewerId());
  ShellDialogData data;
  data.document = shell;
  data.element = view->getViewerId().asInt();
  const int answer = runShellDialog(ShellDialog::Projection, data);
  doc->endOrAbortUndoTransaction(answer == IDOK ? EoaType::kEnd : EoaType::kAbort, kProjectionCommand);
  doc->updateAllViews(nullptr, 0, nullptr);
}
