// The graphic view window's own commands: raytracing the view, the default light, and the
// view's display settings, each in an undo transaction of its own; and the raytraced image
// the window shows in place of its drawing.

#include "canvas/Canvas.h"
#include "frame/MessageBox.h"
#include "model/ADocument.h"
#include "render/Ar3Image.h"
#include "render/CAr3View.h"
#include "shell/application/MFCApp.h"
#include "shell/application/ShellExtensions.h"
#include "shell/document/MFCDoc.h"
#include "shell/view/CView.h"
#include "shell/view/MFCViewWnd.h"
#include "shell/view/OpenGLCamera.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/AccuRenderDoc.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"
#include "views/LightElement.h"
#include "views/Viewer.h"
#include "views/Viewer3d.h"
#include "vospin/ViewDisplayMgr.h"

namespace {

// Ids of the commands registered apart from the display table below. The raytrace and default
// light handlers also pass theirs to the undo transaction, the same id at its begin and at its
// end.
constexpr int kRaytraceCommand = 33217;
constexpr int kRecalcRaytraceCommand = 33331;
constexpr int kEnvironmentCommand = 33215;
constexpr int kAddDefaultLightCommand = 33193;
constexpr int kPolyOffsetFillCommand = 33064;
constexpr int kShowHiddenEdgesCommand = 32924;
constexpr int kDeactivateViewCommand = 33185;
constexpr int kDrawVectorHLRCommand = 33152;
// The name the window's raytracing view is made with.
const unsigned short kRaytraceViewName[] = {'F', 'O', 'O', 'O', 'O', 0};
// Where the default light goes, in model coordinates.
constexpr double kDefaultLightPosition[3] = {0.0, 0.0, 10.0};

/// What a display-settings command changes.
enum class DisplayChange {
  ToggleGDI,
  ToggleOpenGL,
  PolygonMode,
  RenderType,
  ToggleLighting,
  ToggleNormals,
  ToggleHLR
};

// One row ties a command id to the setting it changes. PolygonMode and RenderType write `value` as
// it stands and compare it for the check mark; the toggles derive the new state from the current
// one and leave `value` unread, hence the 0 in their rows.
struct DisplayCommand {
  int id;
  DisplayChange change;
  int value;
};

// Read twice: registerDisplayCommands makes a menu entry from each row, and onDisplayCommand finds
// the row again by id when the command arrives. An id must therefore stay unique here, since the
// search stops at the first match.
constexpr DisplayCommand kDisplayCommands[] = {
    {32910, DisplayChange::ToggleGDI, 0},                     // "Windows &GDI"
    {32909, DisplayChange::ToggleOpenGL, 0},                  // "&Use OpenGL"
    {32906, DisplayChange::PolygonMode, PolygonMode::kFill},  // "&Shaded"
    {32907, DisplayChange::PolygonMode, PolygonMode::kLine},  // "&Wireframe"
    {32908, DisplayChange::PolygonMode, PolygonMode::kPoint}, // "&Points"
    {33015, DisplayChange::ToggleLighting, 0},                // "&Lighting"
    {33016, DisplayChange::ToggleNormals, 0},                 // "Display &Normals"
    {33033, DisplayChange::ToggleHLR, 0},                     // "&HLR"
    {32921, DisplayChange::RenderType, 1},                    // "&Wireframe" (render)
    {32923, DisplayChange::RenderType, 2},                    // "&Hidden Line"
    {32922, DisplayChange::RenderType, 3},                    // "&Shading"
    {33041, DisplayChange::RenderType, 4},                    // "Shading with &Edges"
};

// Gives null for an id outside the table, which onDisplayCommand turns into its false result. The
// pointer leads into the constant table, so it stays valid for the whole run.
const DisplayCommand* findDisplayCommand(int id) {
  for (const DisplayCommand& command : kDisplayCommands)
    if (command.id == id) return &command;
  return nullptr;
}

} // namespace

// Fills the window's command table with pairs of a handler and, where given, an update that sets
// the menu item's enabled and checked state. The lambdas run long after this method has returned,
// so they capture the small helper lambdas by value and reach the view through `this`.
void MFCView::registerDisplayCommands() {
  // Looked up afresh at each update, as the canvas, its view and the view's settings may each be
  // missing. Null then shows as an unchecked item in the updates below.
  auto settings = [this]() -> const ViewDisplayMgr* {
    Canvas* canvas = getCanvas();
    DBView* view = canvas ? canvas->getDBView() : nullptr;
    return view ? view->getViewDisplayMgr() : nullptr;
  };
  // Asks the canvas, while the check marks come from the view's stored settings. The polygon
  // modes, lighting, normals and HLR are enabled by this answer.
  auto openGL = [this] { return getCanvas() && getCanvas()->getUseOpenGL(); };
  auto notDrafting = [this] { return getCanvas() && getCanvas()->getViewType() != VT_Drafting; };
  for (const DisplayCommand& command : kDisplayCommands) {
    // A copy of the row for the update lambda to capture; the handler needs no row, as it passes
    // on the id it is called with.
    const DisplayCommand c = command;
    m_commands.onCommand(
        static_cast<unsigned>(c.id),
        [this](unsigned id) { onDisplayCommand(static_cast<int>(id)); },
        [this, c, settings, openGL, notDrafting](CCmdUI& ui) {
          const ViewDisplayMgr* d = settings();
          switch (c.change) {
          // The two drawing switches stay enabled even without display settings. Choosing one then
          // ends in the warning of onDisplayCommand, with no transaction begun.
          case DisplayChange::ToggleGDI:
            ui.Enable(true);
            ui.SetCheck(d && d->getUseGDI());
            break;
          case DisplayChange::ToggleOpenGL:
            ui.Enable(true);
            ui.SetCheck(d && d->getUseOpenGL());
            break;
          case DisplayChange::PolygonMode:
            ui.Enable(openGL());
            // The three polygon rows act as a radio group: with the mode at kLine, 32907 is
            // checked while 32906 and 32908 are not.
            ui.SetCheck(d && d->getPolygonMode() == c.value);
            break;
          case DisplayChange::ToggleLighting:
            ui.Enable(openGL());
            ui.SetCheck(d && d->getLighting());
            break;
          case DisplayChange::ToggleNormals:
            ui.Enable(openGL());
            ui.SetCheck(d && d->getShowNormals());
            break;
          case DisplayChange::ToggleHLR:
            ui.Enable(openGL());
            ui.SetCheck(d && d->getHiddenLineRemoval());
            break;
          case DisplayChange::RenderType: {
            // Render types depend on the kind of view and not on OpenGL. Without a canvas the
            // helper gives false, so the item is disabled.
            bool on = notDrafting();
            // The render wireframe needs a viewer, and a parallel one.
            if (c.id == 32921) {
              Canvas* canvas = getCanvas();
              DBView* view = canvas ? canvas->getDBView() : nullptr;
              Viewer* viewer = view ? view->getViewer() : nullptr;
              on = on && viewer && viewer->getProjectionMethodType() == PMT_Parallel;
            }
            ui.Enable(on);
            // Also a radio group: a stored type of 3 checks 32922 and clears the rows with 1, 2
            // and 4.
            ui.SetCheck(d && d->getViewDisplayRenderType() == c.value);
            break;
          }
          }
        });
  }
  // Raytracing is offered for a 3D view that has no valid sheet viewport id and whose drawing, if
  // there is one, has no drafting viewport. The application must also have its rendering toolkit.
  // A canvas without a drawing passes that part of the test.
  auto raytraceAvailable = [this]() {
    Canvas* canvas = getCanvas();
    DBView* view = canvas ? canvas->getDBView() : nullptr;
    if (!view || view->getSheetViewportId().isValid()) return false;
    DBDrawing* drawing = canvas->getDBDrawing();
    MFCApp* app = MFCApp::get();
    return (!drawing || !drawing->getDraftingViewport()) && view->getViewType() == VT_ThreeD &&
           app && app->getAccuRenderTk();
  };
  auto raytraced = [settings] {
    return settings() && settings()->getViewDisplayRenderType() == VDRT_Raytraced;
  };
  // The raytrace command and the recalculate command share one handler. They differ in their
  // updates: the first is enabled wherever raytracing is available and shows a check once the view
  // is raytraced, the second is enabled only from then on, to render again.
  m_commands.onCommand(
      kRaytraceCommand, [this](unsigned) { onRaytrace(); },
      [raytraceAvailable, raytraced](CCmdUI& ui) {
        bool available = raytraceAvailable();
        ui.Enable(available);
        ui.SetCheck(available && raytraced());
      });
  m_commands.onCommand(
      kRecalcRaytraceCommand, [this](unsigned) { onRaytrace(); },
      [raytraceAvailable, raytraced](CCmdUI& ui) {
        ui.Enable(raytraceAvailable() && raytraced());
      });
  m_commands.onCommand(
      kEnvironmentCommand, [this](unsigned) { onEnvironment(); },
      [raytraceAvailable, raytraced](CCmdUI& ui) {
        ui.Enable(raytraceAvailable() && raytraced());
      });
  m_commands.onCommand(kAddDefaultLightCommand, [this](unsigned) { onAddDefaultLight(); });
  // The camera's own switches change no document.
  m_commands.onCommand(
      kPolyOffsetFillCommand,
      [this](unsigned) {
        // The handler goes through getCamera(), while the update reads the member with a null
        // test, so a window that has no camera yet shows the item unchecked.
        getCamera()->setPolygonOffsetFill(!getCamera()->getPolygonOffsetFill());
        invalidate(true);
      },
      [this](CCmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(m_pOpenGLCamera && m_pOpenGLCamera->getPolygonOffsetFill());
      });
  m_commands.onCommand(
      kShowHiddenEdgesCommand,
      [this](unsigned) {
        getCamera()->setShowHiddenEdges(!getCamera()->getShowHiddenEdges());
        invalidate(true);
      },
      [](CCmdUI& ui) {
        ui.Enable(false);
        ui.SetCheck(0);
      });
  m_commands.onCommand(
      kDeactivateViewCommand,
      [this](unsigned) {
        // Index 0 means that no viewport is active: the update below disables the command when the
        // index is already 0.
        if (Canvas* canvas = getCanvas()) canvas->setActiveViewport(0);
        if (ADocument* doc = GetDocument()->getADocument())
          doc->updateAllViews(nullptr, 0, nullptr);
      },
      [this](CCmdUI& ui) { ui.Enable(getCanvas() && getCanvas()->getActiveViewportIndex() != 0); });
  m_commands.onCommand(kDrawVectorHLRCommand, [this](unsigned) {
    Canvas* canvas = getCanvas();
    ADocument* doc = GetDocument()->getADocument();
    if (!canvas || !doc) return;
    // The flag is set just for the time the message is up. The first update draws with it, the
    // second, after it is cleared, draws the views as before; leaving out either update would
    // leave the views out of step with the flag.
    canvas->setDrawVectorHLR(true);
    doc->updateAllViews(nullptr, 0, nullptr);
    AfxMessageBox(AString(L"Behold Vector HLR"), MB_OK);
    canvas->setDrawVectorHLR(false);
    doc->updateAllViews(nullptr, 0, nullptr);
  });
  // Print asks the print dialog first (cancelled: nothing prints); the print command
  // without its dialog prints at once.
  m_commands.onCommand(57607, [this](unsigned) {
    // A result other than IDOK drops the command here, before onFilePrint is reached.
    ShellDialogData data;
    if (runShellDialog(ShellDialog::Print, data) == IDOK) onFilePrint();
  });
  m_commands.onCommand(57608, [this](unsigned) { onFilePrint(); });
  m_commands.onCommand(57609, [this](unsigned) { onFilePrintPreview(); });
  registerViewDialogCommands();
}

// Returns false, with the display count and the shown size untouched, when there is no canvas,
// view or rendering document. Otherwise the raytracing view is made on the first call and found
// again through the view on later ones.
bool MFCView::showRaytracedImage() {
  Canvas* canvas = getCanvas();
  DBView* view = canvas ? canvas->getDBView() : nullptr;
  AccuRenderDoc* renderDoc = view ? view->getAccuRenderDocForWrite() : nullptr;
  if (!renderDoc) return false;
  if (!view->getCAr3View()) view->setCAr3View(new CAr3View(renderDoc, kRaytraceViewName));
  // The image is held by reference, so its size is copied at once and nothing later depends on the
  // image itself.
  const Ar3Image& shown = view->getCAr3View()->DisplayRaytracingInWindow(this);
  ++m_raytraceDisplays;
  m_raytraceShownWidth = shown.width();
  m_raytraceShownHeight = shown.height();
  return true;
}

// Only a 3D view is raytraced. A command that reaches another view (a journal, a menu
// whose state was not updated) is refused before anything is begun, so that no
// transaction is left open behind it.
void MFCView::onRaytrace() {
  // The checks cover everything used below: the document for the transaction, the view and its 3D
  // camera, and the rendering document. Canvas needs no test of its own, because a view is found
  // only through one.
  ADocument* doc = GetDocument()->getADocument();
  Canvas* canvas = getCanvas();
  DBView* view = canvas ? canvas->getDBView() : nullptr;
  if (!doc || !view || view->getViewType() != VT_ThreeD ||
      !dynamic_cast<Viewer3d*>(view->getViewer()) || !view->getAccuRenderDocForWrite()) {
    dbgWarn(__LINE__, __FILE__,
            "Raytrace needs a 3D view with its camera and a rendering document.",
            "the command is ignored");
    return;
  }
  // The order matters: the view is registered as changed before its settings are opened for
  // writing, and both happen inside the transaction, so that undo can bring back the earlier
  // render type.
  doc->beginUndoTransaction(kRaytraceCommand, ElementId(), false);
  doc->registerElementForUserChange(view->id());
  view->getViewDisplayMgrForWrite()->setViewDisplayRenderType(VDRT_Raytraced);
  // Renders after the type is set and before the transaction ends, so document changes made while
  // rendering fall into the same undo step.
  canvas->onRender();
  doc->endOrAbortUndoTransaction(EoaType::kEnd, kRaytraceCommand);
  invalidate(false);
}

// The rendering library's environment window of the view's rendering document, owned by
// this window; what it changes is the library's. A command that reaches a view without a
// rendering document (a journal, a stale menu) is refused.
void MFCView::onEnvironment() {
  Canvas* canvas = getCanvas();
  DBView* view = canvas ? canvas->getDBView() : nullptr;
  AccuRenderDoc* renderDoc = view ? view->getAccuRenderDocForWrite() : nullptr;
  if (!renderDoc) {
    dbgWarn(__LINE__, __FILE__, "Environment needs a view with a rendering document.",
            "the command is ignored");
    return;
  }
  renderDoc->UIEnvironment(getViewWnd()->GetSafeHwnd());
}

// Unlike the raytrace and display commands, this one asserts its document instead of refusing with
// a warning, and it asks for no canvas or particular kind of view.
void MFCView::onAddDefaultLight() {
  ADocument* doc = GetDocument()->getADocument();
  DBG_ASSERT_MSG(doc, "a light without a document");
  doc->beginUndoTransaction(kAddDefaultLightCommand, ElementId(), false);
  createLightElement(doc, kDefaultLightPosition);
  // Regenerated before the transaction ends, so the light and what follows from it are undone
  // together. The views are updated after the end, and all of them, since the light belongs to the
  // document and not to this window.
  doc->regenerate();
  doc->endOrAbortUndoTransaction(EoaType::kEnd, kAddDefaultLightCommand);
  doc->updateAllViews(nullptr, 0, nullptr);
}

// The result tells whether the id is a display command, not whether a setting changed: a known id
// that is refused for want of a document, view or settings still gives true.
bool MFCView::onDisplayCommand(int id) {
  const DisplayCommand* command = findDisplayCommand(id);
  if (!command) return false;
  ADocument* doc = GetDocument()->getADocument();
  Canvas* canvas = getCanvas();
  DBView* view = canvas ? canvas->getDBView() : nullptr;
  // Settings are tested through the read access; write access is taken only once the transaction
  // is open and the view registered.
  if (!doc || !view || !view->getViewDisplayMgr()) {
    dbgWarn(__LINE__, __FILE__, "A display command needs a view with display settings.",
            "the command is ignored");
    return true;
  }
  doc->beginUndoTransaction(id, ElementId(), false);
  doc->registerElementForUserChange(view->id());
  ViewDisplayMgr* display = view->getViewDisplayMgrForWrite();
  // Toggles flip what they read, so the same command twice restores the setting. The valued rows
  // are absolute: 32922 writes render type 3 however often it is chosen, and each time makes its
  // own undo step.
  switch (command->change) {
  case DisplayChange::ToggleGDI: display->setUseGDI(!display->getUseGDI()); break;
  case DisplayChange::ToggleOpenGL: display->setUseOpenGL(!display->getUseOpenGL()); break;
  case DisplayChange::PolygonMode: display->setPolygonMode(command->value); break;
  case DisplayChange::RenderType: display->setViewDisplayRenderType(command->value); break;
  case DisplayChange::ToggleLighting: display->setLighting(!display->getLighting()); break;
  case DisplayChange::ToggleNormals: display->setShowNormals(!display->getShowNormals()); break;
  case DisplayChange::ToggleHLR:
    display->setHiddenLineRemoval(!display->getHiddenLineRemoval());
    break;
  }
  doc->endOrAbortUndoTransaction(EoaType::kEnd, id);
  invalidate(true);
  return true;
}
