// The view window's settings dialogs. The dialogs are the layers above's, reached through
// the shell's seam; the window brackets them in the transactions they need.
#include "shell/view/CView.h"

#include "canvas/Canvas.h"
#include "model/ADocument.h"
#include "model/Register.h"
#include "shell/application/MFCApp.h"
#include "shell/application/ShellExtensions.h"
#include "shell/document/MFCDoc.h"
#include "undo/UndoMgrInterface.h"
#include "views/DBView.h"
#include "vospin/CameraBase.h"

namespace {
constexpr int kProjectionCommand = 32941;
constexpr int kVisibilityCommand = 33175;
constexpr int kOpenGLVersionCommand = 33180;
constexpr int kTimeDatePlaceCommand = 33216;
} // namespace

void MFCView::registerViewDialogCommands() {
  // The camera of a 3D view.
  m_commands.onCommand(
      kProjectionCommand, [this](unsigned) { onProjection(); },
      [this](CCmdUI& ui) {
        Canvas* canvas = getCanvas();
        DBView* view = canvas ? canvas->getDBView() : nullptr;
        ui.Enable(view && view->getViewType() == VT_ThreeD && view->getViewerId().isValid());
      });
  // The categories the window's view hides; the dialog brackets its changes itself.
  m_commands.onCommand(kVisibilityCommand, [this](unsigned) {
    MFCDoc* shell = GetDocument();
    Canvas* canvas = getCanvas();
    DBView* view = canvas ? canvas->getDBView() : nullptr;
    if (!shell || !shell->getADocument() || !view) return;
    ShellDialogData data;
    data.document = shell;
    data.element = view->id().asInt();
    runShellDialog(ShellDialog::CategoryVisibility, data);
  });
  // The document's times, dates and places for raytracing; the dialog opens its own
  // transactions. Offered while the rendering library is there.
  m_commands.onCommand(
      kTimeDatePlaceCommand,
      [this](unsigned) {
        MFCDoc* shell = GetDocument();
        Canvas* canvas = getCanvas();
        if (!shell || !shell->getADocument() || !canvas || !canvas->getDBView()) return;
        ShellDialogData data;
        data.document = shell;
        runShellDialog(ShellDialog::TimeDatePlace, data);
      },
      [](CCmdUI& ui) { ui.Enable(MFCApp::get() && MFCApp::get()->getAccuRenderTk()); });
  // What the machine's OpenGL told of itself, once a window had drawn with it.
  m_commands.onCommand(
      kOpenGLVersionCommand,
      [](unsigned) {
        ShellDialogData data;
        data.text =
            AString(getOpenGLVersionInfo().wstr() + L"\r\n\r\n" + qelVersionString().wstr());
        runShellDialog(ShellDialog::VersionInfo, data);
      },
      [](CCmdUI& ui) { ui.Enable(getStoredOpenGLVersionInfo()); });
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
  doc->endOrAbortUndoTransaction(answer == IDOK ? EoaType::kEnd : EoaType::kAbort,
                                 kProjectionCommand);
  doc->updateAllViews(nullptr, 0, nullptr);
}
