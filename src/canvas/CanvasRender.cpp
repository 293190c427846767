// Raytraced rendering in a canvas: the view's faces, sun and lights go to the view's
// rendering document, its raytracing view takes the window's size and the camera, and the
// raytrace runs under a modal progress dialog that the library's progress callback updates
// and closes. A raytraced image that went stale is offered for recalculation through a
// queued dialog that finds its window by identity.

#include "canvas/CanvasRender.h"
#include "canvas/Canvas.h"
#include "canvas/CanvasWindow.h"

#include "model/ADocument.h"
#include "model/AppInfo.h"
#include "render/CAr3Light.h"
#include "render/CAr3Sun.h"
#include "render/CAr3View.h"
#include "tarnel/Debug.h"
#include "tarnel/DrawingImproperMeter.h"
#include "views/AccuRenderDoc.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"
#include "views/LightElement.h"
#include "views/LightMgr.h"
#include "views/TimeDatePlaceElement.h"
#include "views/TimeDatePlaceMgr.h"
#include "views/Viewer.h"
#include "views/Viewer3d.h"
#include "views/Viewport.h"
#include "vospin/ADC.h"
#include "vospin/Drawer.h"
#include "vospin/DrawerDC.h"
#include "vospin/GRep.h"
#include "vospin/GView.h"
#include "vospin/LightData.h"
#include "vospin/ViewDisplayMgr.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

RenderWaitDialogInterface::~RenderWaitDialogInterface() = default;
CanvasRenderDialogs::~CanvasRenderDialogs() = default;

namespace {

CanvasRenderDialogs* s_dialogs = nullptr;

// Never destroyed: canvases held by static objects outlive this file's statics.
std::map<uint64_t, Canvas*>& canvasesByIdentity() {
  static auto* canvases = new std::map<uint64_t, Canvas*>;
  return *canvases;
}
uint64_t s_nextIdentity = 1;

/// Developer messages of the raytrace, kept for whoever reads them.
void trace(const std::string& message) { canvasRenderTrace().push_back(message); }

constexpr int kParallel = 1;
constexpr int kPerspective = 2;
constexpr float kDefaultLumens = 1700.0f;
// The name the raytracing view is made with.
const unsigned short kRaytraceViewName[] = {'F', 'O', 'O', 'O', 'O', 0};

} // namespace

std::vector<std::string>& canvasRenderTrace() {
  static std::vector<std::string> lines;
  return lines;
}

CanvasRenderDialogs* setCanvasRenderDialogs(CanvasRenderDialogs* dialogs) {
  CanvasRenderDialogs* previous = s_dialogs;
  s_dialogs = dialogs;
  return previous;
}

CanvasRenderDialogs* getCanvasRenderDialogs() { return s_dialogs; }

CanvasIdentity::CanvasIdentity(Canvas* canvas) : m_value(s_nextIdentity++) {
  canvasesByIdentity()[m_value] = canvas;
}

CanvasIdentity::~CanvasIdentity() { canvasesByIdentity().erase(m_value); }

Canvas* CanvasIdentity::find(uint64_t identity) {
  auto it = canvasesByIdentity().find(identity);
  return it == canvasesByIdentity().end() ? nullptr : it->second;
}

std::vector<Canvas*> CanvasIdentity::liveCanvases() {
  std::vector<Canvas*> canvases;
  canvases.reserve(canvasesByIdentity().size());
  for (const auto& [identity, canvas] : canvasesByIdentity()) canvases.push_back(canvas);
  return canvases;
}

// --- rendering -------------------------------------------------------------------------------

void Canvas::onRender() {
  if (isDrawingImproper()) return;
  DBView* view = getDBView();
  DBG_ASSERT_MSG(view, "rendering a canvas without its view");
  AccuRenderDoc* renderDoc = view->getAccuRenderDocForWrite();
  DBG_ASSERT_MSG(renderDoc, "rendering a view without its rendering document");
  onRaytraceSettings();

  Arr<GRep*> graphics;
  view->getGRepsToDraw(&graphics, nullptr, nullptr, false);
  Viewport* viewport = getViewport();
  DBG_ASSERT_MSG(viewport, "rendering a canvas without its active viewport");
  GView gview;
  initGView(&gview, viewport);
  DBG_ASSERT_MSG(getWindow(), "rendering a canvas without its window");
  // The model graphics go to the rendering document through a drawer of the rendering kind,
  // drawn as the full redraw draws them, into the window's client context.
  if (ADC* dc = getWindow()->getClientDC()) {
    DrawerDCState state;
    Owner<Drawer> drawer = createDrawer(&gview, view, dc, Drawer::kRenderApiType,
                                        GElement::kModelObjectType, false, &state);
    drawer->setApiType(Drawer::kRenderApiType);
    drawer->setRenderDoc(renderDoc);
    DBView* previous = m_pCurrentView;
    m_pCurrentView = view;
    drawGReps(dc, graphics, drawer.get(), nullptr, 1, true);
    m_pCurrentView = previous;
  } else {
    // A window without a drawing context of its own: the graphics are walked directly.
    Drawer drawer(&gview, static_cast<int32_t>(view->getViewType()), nullptr,
                  GElement::kModelObjectType);
    drawer.setApiType(Drawer::kRenderApiType);
    drawer.setRenderDoc(renderDoc);
    for (GRep* rep : graphics)
      if (rep) rep->draw(drawer);
  }

  setCanvasClean(true);
  onRaytraceRender();
}

void Canvas::onRaytraceSettings() {
  ADocument* doc = getADocument();
  DBView* view = getDBView();
  DBG_ASSERT_MSG(doc && view, "raytrace settings without the document and the view");
  AccuRenderDoc* renderDoc = view->getAccuRenderDoc();
  DBG_ASSERT_MSG(renderDoc, "raytrace settings without the rendering document");
  auto* camera = dynamic_cast<Viewer3d*>(view->getViewer());
  DBG_ASSERT_MSG(camera, "raytrace settings need a 3D camera");

  // The sun follows the camera's sun position; without one the scene has no sun, so that a
  // sun of an earlier rendering does not stay.
  CAr3Sun* sun = nullptr;
  ElementId sunId = camera->getTDPElementId();
  if (sunId.isValid()) {
    DBG_ASSERT_MSG(getAppInfoAs<TimeDatePlaceMgr>(doc, AIT_TimeDatePlaceMgr),
                   "a sun position without the document's sun position record");
    if (auto* place = dynamic_cast<TimeDatePlaceElement*>(doc->getElement(sunId))) {
      sun = new CAr3Sun(renderDoc);
      sun->SetTime(place->getTime());
      sun->SetDate(place->getDate());
      sun->SetLatitude(place->getLatitude());
      sun->SetLongitude(place->getLongitude());
    }
  }
  renderDoc->SetSun(sun);

  renderDoc->RemoveAllGeometry();
  renderDoc->RemoveAllLights();
  LightMgr* lights = getAppInfoAs<LightMgr>(doc, AIT_LightMgr);
  if (!lights) return;
  qel::Set<ElementId> on;
  lights->getOnLights(doc, on);
  int n = 0;
  for (ElementId id : on) {
    Element* element = doc->getElement(id);
    const LightData* data = nullptr;
    if (element && element->getCategoryId().asInt() == kLightingFixturesCategory) {
      data = lights->getLightDataForLightingFixture(doc, id);
    } else {
      auto* light = dynamic_cast<LightElement*>(element);
      DBG_ASSERT_MSG(light, "a light that is neither a lighting fixture nor a light element");
      data = &light->getLightData();
    }
    DBG_ASSERT_MSG(data, "a light without its light data");
    auto* point = new CAr3PointLight(renderDoc, 1);
    double p[3];
    data->getPosition(p);
    point->SetPosition(p[0], p[1], p[2]);
    float lumens = data->getLumens();
    point->SetLumens(lumens < 1.0f ? kDefaultLumens : lumens);
    point->SetName((L"Light" + std::to_wstring(n)).c_str());
    renderDoc->AddLight(point);
    ++n;
  }
}

void Canvas::onRaytraceRender() {
  DBView* view = getDBView();
  DBG_ASSERT_MSG(view, "a raytrace without its view");
  Viewer* camera = view->getViewer();
  DBG_ASSERT_MSG(camera, "a raytrace without its camera");
  AccuRenderDoc* renderDoc = view->getAccuRenderDoc();
  DBG_ASSERT_MSG(renderDoc, "a raytrace without its rendering document");
  if (!view->getCAr3View()) view->setCAr3View(new CAr3View(renderDoc, kRaytraceViewName));
  CAr3View* raytrace = view->getCAr3View();

  DBG_ASSERT_MSG(getWindow(), "a raytrace without its window");
  int width = 0, height = 0;
  getWindow()->getClientSize(&width, &height);
  raytrace->SetImageSize(width, height);

  double viewDir[3], horzDir[3];
  view->getViewFrameInfo(nullptr, nullptr, viewDir, horzDir, nullptr);
  raytrace->SetViewDirection(-viewDir[0], -viewDir[1], -viewDir[2]);

  int mode = 0;
  switch (camera->getProjectionMethodType()) {
  case PMT_Parallel: {
    // The visible rectangle of the window as it is now.
    setPageRect();
    double lb[3], rt[3];
    getModelRect(lb, rt);
    raytrace->SetPosition((lb[0] + rt[0]) / 2, (lb[1] + rt[1]) / 2, (lb[2] + rt[2]) / 2);
    const Vec3 diagonal{rt[0] - lb[0], rt[1] - lb[1], rt[2] - lb[2]};
    Vec3 horizontal{horzDir[0], horzDir[1], horzDir[2]};
    Vec3 unitHorizontal;
    if (!vecUnit(horizontal, unitHorizontal)) unitHorizontal = Vec3{1, 0, 0};
    raytrace->SetWidth(vecLength(vecScale(unitHorizontal, vecDot(diagonal, unitHorizontal))));
    mode = kParallel;
    break;
  }
  case PMT_Perspective: {
    double eye[3];
    camera->getEyePos(eye);
    raytrace->SetPosition(eye[0], eye[1], eye[2]);
    raytrace->SetLensAngle(0.7);
    mode = kPerspective;
    break;
  }
  default: DBG_ASSERT_MSG(false, "a camera projection other than parallel and perspective");
  }
  raytrace->SetProjectionMode(mode);

  // The progress dialog is registered before the raytrace starts, so that a raytrace that
  // completes (or is stopped) at once closes it through the callback. It runs modally only
  // while the raytrace still runs: after the completion, or when nothing started, nothing
  // would ever close it.
  std::unique_ptr<RenderWaitDialogInterface> dialog;
  if (s_dialogs) dialog = s_dialogs->makeRenderWaitDialog(view);
  setRenderWaitDialog(dialog.get());
  struct Unregister {
    Canvas* canvas;
    ~Unregister() { canvas->setRenderWaitDialog(nullptr); }
  } unregister{this};
  bool started = raytrace->StartRaytracing(&Canvas::raytraceCallback, this, 0, nullptr);
  if (dialog && started && getRenderWaitDialog() == dialog.get() && raytrace->IsRaytracing())
    dialog->doModal();
}

int Canvas::raytraceCallback(int status, float fraction, void* data) {
  auto* canvas = static_cast<Canvas*>(data);
  DBG_ASSERT_MSG(canvas, "a raytrace report without its canvas");
  RenderWaitDialogInterface* dialog = canvas->getRenderWaitDialog();
  auto finish = [&] {
    canvas->setRenderWaitDialog(nullptr);
    if (dialog) dialog->close();
  };
  switch (status) {
  case -1:
    trace("Raytrace interuppted.\n");
    finish();
    break;
  case 1: {
    const double percent = fraction * 100.0;
    char line[64];
    std::snprintf(line, sizeof line, "%3.0f per cent complete.\n", percent);
    trace(std::string("Raytrace updated: ") + line);
    if (dialog) dialog->setPercent(static_cast<int>(percent));
    if (percent == 100.0) finish();
    break;
  }
  case 2:
    trace("Raytrace complete.\n");
    finish();
    break;
  default: DBG_ASSERT_MSG(false, "a raytrace report of an unknown status");
  }
  canvas->invalidate(0);
  return 1;
}

// --- a stale raytraced image -----------------------------------------------------------------

void Canvas::popupRaytraceImageDirtyMBox() {
  DBView* view = getDBView();
  DBG_ASSERT_MSG(view && view->getViewDisplayMgr(),
                 "a raytraced image without its view's display settings");
  if (view->getViewDisplayMgr()->getViewDisplayRenderType() != VDRT_Raytraced) return;
  if (changedSinceLastFullRedraw() && s_dialogs) s_dialogs->postRecalcRaytrace(getWindowIdentity());
}
