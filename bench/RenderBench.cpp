// Raytraced rendering of a 3D view of 10^4 faces in a 640 x 480 window: the whole road
// (faces handed to the rendering document, the scene built, every pixel traced and shaded)
// against a direct loop of the ray tracer's own intersection calls on the same triangles
// and the same primary rays. Counters: rays per second.

#include "canvas/Canvas.h"
#include "kelgar/PlanarFace.h"
#include "model/ADocument.h"
#include "model/ControlledDocAccess.h"
#include "model/Element.h"
#include "render/CAr3Doc.h"
#include "render/CAr3View.h"
#include "shell/document/MFCDoc.h"
#include "shell/view/CView.h"
#include "tarnel/ADDTable.h"
#include "tarnel/Debug.h"
#include "undo/UndoMgrInterface.h"
#include "views/AccuRenderDoc.h"
#include "views/DBView.h"
#include "views/LightElement.h"
#include "views/Viewer3d.h"
#include "vospin/GRep.h"

#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>

#include <cmath>
#include <memory>

namespace {

class RenderBenchView : public DBView {
  DECLARE_SERIAL(RenderBenchView)
public:
  RenderBenchView() = default;
  explicit RenderBenchView(ADocument* doc)
      : DBView(doc, Viewer3d::makeDefaultViewer3d(doc, false)->id(), ElementId()) {}
  ViewType getViewType() const override { return VT_ThreeD; }
};
IMPLEMENT_SERIAL(RenderBenchView, DBView)
ADDTable RenderBenchView::describe() { return ADDTable(1); }

class RenderBenchElem : public Element {
  DECLARE_SERIAL(RenderBenchElem)
public:
  RenderBenchElem() = default;
  explicit RenderBenchElem(const ControlledDocAccess& access) : Element(access) {}
  void move(const double* const, Arr<Atom>*) override {}
};
IMPLEMENT_SERIAL(RenderBenchElem, Element)
ADDTable RenderBenchElem::describe() { return ADDTable(1); }

constexpr int kFaces = 10000;
constexpr int kSide = 100; // faces per row
constexpr int kFacesPerElement = 100;

/// 10^4 square faces facing the camera (which looks along +y), in steps of depth.
struct Scene {
  explicit Scene(bool withLight) {
    setDbgWarnSink([](const std::string&) {});
    shell.OnNewDocument(UT_Metric);
    doc = shell.getADocument();
    doc->beginUndoTransaction(33041, ElementId(), false);
    for (int e = 0; e < kFaces / kFacesPerElement; ++e) {
      auto* element = new RenderBenchElem(ControlledDocAccess(doc));
      doc->addElement(element);
      auto* rep = new GRep;
      rep->setObjectType(GElement::kModelObjectType);
      rep->setElementId(element->id());
      for (int k = 0; k < kFacesPerElement; ++k) {
        int f = e * kFacesPerElement + k;
        double x = f % kSide - kSide / 2.0, z = f / kSide - kSide / 2.0, y = 10.0 + (f % 7) * 0.25;
        Arr<GPoint> quad;
        for (Vec3 c :
             {Vec3{x, y, z}, Vec3{x + 0.9, y, z}, Vec3{x + 0.9, y, z + 0.9}, Vec3{x, y, z + 0.9}})
          quad.append(GPoint(c));
        rep->addNode(Owner<GNode>(new PlanarFace(quad)));
      }
      rep->setBBox(Outline(Vec3{-60, 9, -60}, Vec3{60, 13, 60}));
      ControlledDocAccess(doc).addGRep(element->id(), rep);
    }
    view = new RenderBenchView(doc);
    if (withLight) {
      double at[3] = {0, 2, 0};
      createLightElement(doc, at);
    }
    doc->regenerate();
    doc->endOrAbortUndoTransaction(EoaType::kEnd, 33041);
    doc->setDBViewIdForNextWindow(view->id());
    window = static_cast<MFCView*>(shell.addView(Owner<CView>(new MFCView(&shell))));
    window->setClientSize(640, 480);
    setActiveCView(window);
    canvas = window->getCanvas();
    canvas->zoomFit();
    view->cleanDBView();
  }
  ~Scene() { setActiveCView(nullptr); }

  MFCDoc shell;
  ADocument* doc = nullptr;
  RenderBenchView* view = nullptr;
  MFCView* window = nullptr;
  Canvas* canvas = nullptr;
};

Scene& scene(bool withLight) {
  static std::unique_ptr<Scene> made[2];
  auto& slot = made[withLight ? 1 : 0];
  if (!slot) slot.reset(new Scene(withLight));
  return *slot;
}

// The whole road, as the window's Raytrace command takes it.
void BM_RenderView(benchmark::State& state) {
  Scene& s = scene(state.range(0) != 0);
  long long rays = 0;
  for (auto _ : state) {
    s.canvas->onRender();
    rays += s.view->getCAr3View()->GetRayCount();
  }
  state.counters["rays_per_s"] =
      benchmark::Counter(static_cast<double>(rays), benchmark::Counter::kIsRate);
  state.counters["triangles"] = s.view->getAccuRenderDoc()->GetTriangleCount();
}
BENCHMARK(BM_RenderView)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The ray tracer alone on the same triangles and the same parallel primary rays, one ray
// at a time as the renderer traces them.
void BM_DirectIntersection(benchmark::State& state) {
  Scene& s = scene(false);
  s.canvas->onRender();
  CAr3Doc* doc = s.view->getAccuRenderDoc();
  RTCScene rtc = doc->GetScene();
  CAr3View* v = s.view->getCAr3View();
  const int w = v->GetImageWidth(), h = v->GetImageHeight();
  double lb[3], rt[3];
  s.canvas->getModelRect(lb, rt);
  long long rays = 0, hits = 0;
  RTCIntersectContext context;
  for (auto _ : state) {
    for (int py = 0; py < h; ++py)
      for (int px = 0; px < w; ++px) {
        RTCRayHit rh{};
        rh.ray.org_x = static_cast<float>(lb[0] + (rt[0] - lb[0]) * (px + 0.5) / w);
        rh.ray.org_y = -100.0f;
        rh.ray.org_z = static_cast<float>(rt[2] - (rt[2] - lb[2]) * (py + 0.5) / h);
        rh.ray.dir_y = 1.0f;
        rh.ray.tfar = INFINITY;
        rh.ray.mask = 0xFFFFFFFFu;
        rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rtcInitIntersectContext(&context);
        rtcIntersect1(rtc, &context, &rh);
        hits += rh.hit.geomID != RTC_INVALID_GEOMETRY_ID;
        ++rays;
      }
  }
  benchmark::DoNotOptimize(hits);
  state.counters["rays_per_s"] =
      benchmark::Counter(static_cast<double>(rays), benchmark::Counter::kIsRate);
  state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(rays);
}
BENCHMARK(BM_DirectIntersection)->Unit(benchmark::kMillisecond);

} // namespace
