// The graphic view window's own commands: raytracing the view, the default light, and the
// view's display settings, each in an undo transaction of its own; and the raytraced image
// the window shows in place of its drawing.

#include "canvas/Canvas.h"
#include "model/ADocument.h"
#include "render/Ar3Image.h"
#include "render/CAr3View.h"
#include "shell/CView.h"
#include "shell/MFCDoc.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/AccuRenderDoc.h"
#include "views/DBView.h"
#include "views/LightElement.h"
#include "vospin/ViewDisplayMgr.h"

namespace {

constexpr int kRaytraceCommand = 33217;
constexpr int kRecalcRaytraceCommand = 33331;
constexpr int kAddDefaultLightCommand = 33193;
// The name the window's raytracing view is made with.
const unsigned short kRaytraceViewName[] = {'F', 'O', 'O', 'O', 'O', 0};
// Where the default light goes, in model coordinates.
constexpr double kDefaultLightPosition[3] = {0.0, 0.0, 10.0};

/// What a display-settings command changes.
enum class DisplayChange { ToggleGDI, ToggleOpenGL, PolygonMode, RenderType };

struct DisplayCommand {
  int id;
  DisplayChange change;
  int value;
};

constexpr DisplayCommand kDisplayCommands[] = {
    {32910, DisplayChange::ToggleGDI, 0},                       // "Windows &GDI"
    {32909, DisplayChange::ToggleOpenGL, 0},                    // "&Use OpenGL"
    {32906, DisplayChange::PolygonMode, PolygonMode::kFill},    // "&Shaded"
    {32907, DisplayChange::PolygonMode, PolygonMode::kLine},    // "&Wireframe"
    {32908, DisplayChange::PolygonMode, PolygonMode::kPoint},   // "&Points"
    {32921, DisplayChange::RenderType, 1},                      // "&Wireframe" (render)
    {32923, DisplayChange::RenderType, 2},                      // "&Hidden Line"
    {32922, DisplayChange::RenderType, 3},                      // "&Shading"
    {33041, DisplayChange::RenderType, 4},                      // "Shading with &Edges"
};

const DisplayCommand* findDisplayCommand(int id) {
  for (const DisplayCommand& command : kDisplayCommands)
    if (command.id == id) return &command;
  return nullptr;
}

} // namespace

bool MFCView::onViewCommand(int id) {
  if (id == kRaytraceCommand || id == kRecalcRaytraceCommand) {
    onRaytrace();
    return true;
  }
  if (id == kAddDefaultLightCommand) {
    onAddDefaultLight();
    return true;
  }
  // Print and the print command without its dialog; the preview shows what would print.
  if (id == 57607 || id == 57608) {
    onFilePrint();
    return true;
  }
  return onDisplayCommand(id);
}

bool MFCView::showRaytracedImage() {
  Canvas* canvas = getCanvas();
  DBView* view = canvas ? canvas->getDBView() : nullptr;
  AccuRenderDoc* renderDoc = view ? view->getAccuRenderDocForWrite() : nullptr;
  if (!renderDoc) return false;
  if (!view->getCAr3View()) view->setCAr3View(new CAr3View(renderDoc, kRaytraceViewName));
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
  ADocument* doc = GetDocument()->getADocument();
  Canvas* canvas = getCanvas();
  DBView* view = canvas ? canvas->getDBView() : nullptr;
  if (!doc || !view || view->getViewType() != VT_ThreeD || !view->getAccuRenderDocForWrite()) {
    dbgWarn(__LINE__, __FILE__, "Raytrace needs a 3D view with a rendering document.", "the command is ignored");
    return;
  }
  doc->beginUndoTransaction(kRaytraceCommand, ElementId(), false);
  doc->registerElementForUserChange(view->id());
  view->getViewDisplayMgrForWrite()->setViewDisplayRenderType(VDRT_Raytraced);
  canvas->onRender();
  doc->endOrAbortUndoTransaction(EoaType::kEnd, kRaytraceCommand);
  invalidate(false);
}

void MFCView::onAddDefaultLight() {
  ADocument* doc = GetDocument()->getADocument();
  DBG_ASSERT_MSG(doc, "a light without a document");
  doc->beginUndoTransaction(kAddDefaultLightCommand, ElementId(), false);
  createLightElement(doc, kDefaultLightPosition);
  doc->regenerate();
  doc->endOrAbortUndoTransaction(EoaType::kEnd, kAddDefaultLightCommand);
  doc->updateAllViews(nullptr, 0, nullptr);
}

bool MFCView::onDisplayCommand(int id) {
  const DisplayCommand* command = findDisplayCommand(id);
  if (!command) return false;
  ADocument* doc = GetDocument()->getADocument();
  Canvas* canvas = getCanvas();
  DBView* view = canvas ? canvas->getDBView() : nullptr;
  if (!doc || !view || !view->getViewDisplayMgr()) {
    dbgWarn(__LINE__, __FILE__, "A display command needs a view with display settings.", "the command is ignored");
    return true;
  }
  doc->beginUndoTransaction(id, ElementId(), false);
  doc->registerElementForUserChange(view->id());
  ViewDisplayMgr* display = view->getViewDisplayMgrForWrite();
  switch (command->change) {
  case DisplayChange::ToggleGDI:
    display->setUseGDI(!display->getUseGDI());
    break;
  case DisplayChange::ToggleOpenGL:
    display->setUseOpenGL(!display->getUseOpenGL());
    break;
  case DisplayChange::PolygonMode:
    display->setPolygonMode(command->value);
    break;
  case DisplayChange::RenderType:
    display->setViewDisplayRenderType(command->value);
    break;
  }
  doc->endOrAbortUndoTransaction(EoaType::kEnd, id);
  invalidate(true);
  return true;
}
