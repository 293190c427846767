// The OpenGL pass of a graphic view drawn for real, offscreen: the pixels a line lands on
// against where the page mapping puts it and against the device-context pass, the matrices
// and switches each viewport gets, and a page printed in tiles.

#include "CanvasFixture.h"

#include "kelgar/PlanarFace.h"
#include "model/ControlledDocAccess.h"
#include "shell/view/OpenGLCamera.h"
#include "views/DBDrawing.h"
#include "views/Viewer.h"
#include "views/Viewport.h"
#include "vospin/ADC.h"
#include "vospin/BBoxComputer.h"
#include "vospin/GCurve.h"
#include "vospin/GRep.h"
#include "vospin/GView.h"
#include "vospin/LightData.h"
#include "vospin/ViewDisplayMgr.h"

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace {

constexpr int kCullParam = -1005113;

/// A view whose type, clip-plane vectors and culling parameter a test chooses.
class GLTestView : public FixtureView {
public:
  explicit GLTestView(ADocument* doc) : FixtureView(doc) {}
  ViewType getViewType() const override { return type; }
  void getClipPlanes(Arr<Vec3>* planes) const override {
    if (!clipVectors) return FixtureView::getClipPlanes(planes);
    planes->clear();
    for (const Vec3& v : *clipVectors) planes->append(v);
  }
  Err getParamInt(ElementId id, int* value) override {
    if (id.asInt() == kCullParam && cull) {
      *value = *cull;
      return ErrSuccess;
    }
    if (id.asInt() == kCullParam) return ErrNotFound;
    return FixtureView::getParamInt(id, value);
  }
  ViewType type = static_cast<ViewType>(1); // a plan, as a building module names it
  std::optional<std::vector<Vec3>> clipVectors;
  std::optional<int> cull;
};

class OpenGLCameraTest : public CanvasFixture {
protected:
  OpenGLCameraTest() {
    transaction([&] { m_plan = new GLTestView(m_doc); });
    m_window = openWindow(m_plan->id(), 800, 600);
    m_canvas = m_window->getCanvas();
    // Twenty pixels a model unit; the model origin at client point (100, 150).
    showPlan(m_doc, m_plan, m_canvas);
    m_line = addMovable(m_doc, 0, 0);
    transaction([&] { giveLineGraphics(m_line, Vec3{2, 1, 0}, Vec3{12, 6, 0}); });
  }
  void setDisplay(bool openGL, bool gdi) { setViewDisplay(m_plan, openGL, gdi); }
  /// Draws the window into its pixels and answers them.
  const PixelImage& draw(bool openGL, bool gdi) {
    setDisplay(openGL, gdi);
    // The OpenGL pass clears the window itself; the context pass draws on what the
    // background's erasing left.
    m_window->getSurface().fill(openGL ? 0x00123456 : m_canvas->getBkColor() & 0x00FFFFFF);
    m_window->OnDraw(m_window->getClientDC());
    return m_window->getSurface();
  }
  OpenGLCamera* camera() { return m_window->getCamera(); }
  /// Runs `probe` with the camera set up for the plan's viewport, its context current.
  template <class F> void insideViewport(F probe) {
    ADC* dc = m_window->getClientDC();
    OpenGLCamera* cam = camera();
    cam->preDrawCanvas(m_canvas, dc);
    Viewport* viewport = m_canvas->getDBDrawing()->getViewport(0);
    GView local;
    m_canvas->initGView(&local, viewport);
    cam->preDrawViewport(m_canvas, dc, viewport, m_plan, &local, true, 0, 0);
    probe(local);
    cam->postDrawViewport();
    cam->postDrawCanvas(m_canvas, dc, 0, 0);
  }

  GLTestView* m_plan = nullptr;
  MovableElem* m_line = nullptr;
};

// The pixels of dark colour (the line), as a set of points.
std::vector<std::pair<int, int>> darkPixels(const PixelImage& image) {
  std::vector<std::pair<int, int>> out;
  for (int y = 0; y < image.getHeight(); ++y)
    for (int x = 0; x < image.getWidth(); ++x)
      if (colourRed(image.at(x, y)) < 128) out.emplace_back(x, y);
  return out;
}

double distanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  double dx = bx - ax, dy = by - ay;
  double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Model graphics of `element`: the given nodes, replacing what it had.
void giveGraphics(ADocument* doc, Element* element, std::vector<GNode*> nodes) {
  auto* rep = new GRep;
  rep->setObjectType(GElement::kModelObjectType);
  rep->setElementId(element->id());
  for (GNode* node : nodes) rep->addNode(Owner<GNode>(node));
  rep->setBBox(BBoxComputer());
  ControlledDocAccess(doc).addGRep(element->id(), rep);
}

// The six faces of a box between two corners, each running counter-clockwise seen from
// outside.
std::vector<GNode*> boxFaces(const Vec3& lo, const Vec3& hi) {
  auto face = [](std::initializer_list<Vec3> corners) {
    Arr<GPoint> polygon;
    for (const Vec3& c : corners) polygon.append(GPoint(c));
    return static_cast<GNode*>(new PlanarFace(polygon));
  };
  const double x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
  return {face({{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}),  // top
          face({{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}}),  // bottom
          face({{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}),  // front
          face({{x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}}),  // back
          face({{x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}}),  // left
          face({{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}})}; // right
}

bool dark(const PixelImage& image, int x, int y) { return colourRed(image.at(x, y)) < 128; }

std::string tempPng(const char* name) {
  return (std::filesystem::temp_directory_path() /
          ("zolmo-" + std::to_string(getpid()) + "-" + name + ".png"))
      .string();
}

} // namespace

TEST_F(OpenGLCameraTest, ALineDrawnWithOpenGLLiesWhereThePageMappingPutsItAndAsTheContextDrawsIt) {
  ASSERT_TRUE(camera()->hasDisplayContext()) << "no offscreen OpenGL on this machine";
  // Model (2, 1) and (12, 6) on the page, twenty pixels a unit from (100, -150): client
  // pixels (140, 130) and (340, 30).
  const double ax = 140, ay = 130, bx = 340, by = 30;
  PixelImage gl = draw(true, false);
  std::string path = tempPng("gl-line");
  ASSERT_TRUE(gl.savePng(path));
  PixelImage saved;
  ASSERT_TRUE(saved.loadPng(path));
  std::filesystem::remove(path);
  EXPECT_EQ(saved, gl);
  ASSERT_EQ(gl.getWidth(), 800);
  ASSERT_EQ(gl.getHeight(), 600);

  std::vector<std::pair<int, int>> lit = darkPixels(saved);
  ASSERT_GE(lit.size(), 199u) << "a line of 200 pixels across";
  EXPECT_LE(lit.size(), 202u);
  for (auto [x, y] : lit)
    EXPECT_LE(distanceToSegment(x + 0.5, y + 0.5, ax, ay, bx, by), 1.0) << x << "," << y;
  // Everything else is the canvas's colour: the clear covered the whole window.
  EXPECT_EQ(saved.count(m_canvas->getBkColor() & 0x00FFFFFF) + long(lit.size()), 800L * 600);

  // The device-context pass puts the same line on the same pixels, within one.
  PixelImage gdi = draw(false, true);
  std::vector<std::pair<int, int>> drawn = darkPixels(gdi);
  ASSERT_FALSE(drawn.empty());
  for (auto [x, y] : drawn) {
    double best = 1e9;
    for (auto [u, v] : lit) best = std::min(best, std::hypot(double(u - x), double(v - y)));
    EXPECT_LE(best, 1.5) << x << "," << y;
  }
}

TEST_F(OpenGLCameraTest,
       AParallelViewGetsTheOrthographicMatrixOfItsClientAreaAndTheModelToProjection) {
  ASSERT_TRUE(camera()->hasDisplayContext());
  insideViewport([&](const GView& g) {
    double projection[16], modelView[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    // The client area, (0, -600) to (800, 0) on the page, in projection coordinates.
    Trf toProj = g.getProjToPageTrf().inverse();
    Vec3 lo = toProj.transformPoint({0, -600, 0}), hi = toProj.transformPoint({800, 0, 0});
    double n = camera()->getNear(), f = camera()->getFar();
    const double expected[16] = {2 / (hi.x - lo.x),
                                 0,
                                 0,
                                 0,
                                 0,
                                 2 / (hi.y - lo.y),
                                 0,
                                 0,
                                 0,
                                 0,
                                 -2 / (f - n),
                                 0,
                                 -(hi.x + lo.x) / (hi.x - lo.x),
                                 -(hi.y + lo.y) / (hi.y - lo.y),
                                 -(f + n) / (f - n),
                                 1};
    for (int i = 0; i < 16; ++i)
      EXPECT_NEAR(projection[i], expected[i], 1e-6 * (1 + std::fabs(expected[i]))) << i;
    const Trf& m = g.getModelToProjTrf();
    const Vec3 cols[4] = {m.getXAxis(), m.getYAxis(), m.getZAxis(), m.getOrigin()};
    for (int c = 0; c < 4; ++c) {
      EXPECT_NEAR(modelView[4 * c], cols[c].x, 1e-7);
      EXPECT_NEAR(modelView[4 * c + 1], cols[c].y, 1e-7);
      EXPECT_NEAR(modelView[4 * c + 2], cols[c].z, 1e-7);
      EXPECT_NEAR(modelView[4 * c + 3], c == 3 ? 1 : 0, 1e-7);
    }
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(std::vector<float>(clear, clear + 4), (std::vector<float>{1, 1, 1, 1}))
        << "white clears to white";
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  });
}

namespace {

/// Column-major 4 x 4 matrices as OpenGL keeps them.
using Mat4 = std::array<double, 16>;
Mat4 identity4() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }
Mat4 times(const Mat4& a, const Mat4& b) {
  Mat4 out{};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k) out[4 * c + r] += a[4 * k + r] * b[4 * c + k];
  return out;
}
/// The matrix of a transform: its axes and origin as the columns, (0, 0, 0, 1) below.
Mat4 of(const Trf& t) {
  const Vec3 x = t.getXAxis(), y = t.getYAxis(), z = t.getZAxis(), o = t.getOrigin();
  return {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, o.x, o.y, o.z, 1};
}

TEST_F(OpenGLCameraTest, ABoxIsFilledWhenShadedOutlinedInWireframeAndHidesWhatLiesBehindWithHLR) {
  ASSERT_TRUE(camera()->hasDisplayContext()) << "no offscreen OpenGL on this machine";
  // A box over model (4, 2) to (8, 5), one unit high, above the plan's line, which runs
  // under it from client (180, 110) to (260, 70): client x 180 to 260, y 50 to 110.
  MovableElem* box = addMovable(m_doc, 0, 0);
  transaction([&] { giveGraphics(m_doc, box, boxFaces(Vec3{4, 2, 0}, Vec3{8, 5, 1})); });
  struct Case {
    const char* what;
    int32_t polygonMode;
    bool hlr;
    bool inside;    // a pixel of the top face away from its edges and the line
    bool edge;      // a pixel of the top face's edge
    bool lineUnder; // a pixel of the line where it runs under the box
    bool lineOut;   // and one where it runs beside it
  };
  const Case cases[] = {
      {"shaded", PolygonMode::kFill, false, true, true, true, true},
      {"wireframe", PolygonMode::kLine, false, false, true, true, true},
      {"hidden lines removed", PolygonMode::kLine, true, false, true, false, true},
  };
  for (const Case& c : cases) {
    transaction([&] {
      ViewDisplayMgr* display = m_plan->getViewDisplayMgrForWrite();
      display->setPolygonMode(c.polygonMode);
      display->setHiddenLineRemoval(c.hlr);
    });
    const PixelImage& image = draw(true, false);
    EXPECT_EQ(dark(image, 200, 62), c.inside) << c.what;
    EXPECT_EQ(dark(image, 230, 50) || dark(image, 230, 51), c.edge) << c.what;
    // The line at model x 6 (client 220) is at model y 3 (client 90).
    EXPECT_EQ(dark(image, 220, 90) || dark(image, 220, 89) || dark(image, 220, 91), c.lineUnder)
        << c.what;
    EXPECT_EQ(dark(image, 300, 50) || dark(image, 300, 49) || dark(image, 300, 51), c.lineOut)
        << c.what;
  }
}

TEST_F(OpenGLCameraTest, AFullCircleIsDrawnAsACircleAllRound) {
  ASSERT_TRUE(camera()->hasDisplayContext()) << "no offscreen OpenGL on this machine";
  // Centre model (25, -10), client (600, 350); radius 5 units, 100 pixels.
  const double cx = 600, cy = 350, r = 100, pi = 3.14159265358979323846;
  MovableElem* circle = addMovable(m_doc, 0, 0);
  transaction([&] {
    giveGraphics(m_doc, circle,
                 {new GArc(Vec3{25, -10, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}, 5.0, 0.0, 2 * pi)});
  });
  const PixelImage& image = draw(true, false);
  // Every dark pixel about the centre lies on the circle, within a pixel and a half.
  int onCircle = 0;
  for (int y = 230; y < 470; ++y)
    for (int x = 480; x < 720; ++x)
      if (dark(image, x, y)) {
        ++onCircle;
        EXPECT_NEAR(std::hypot(x + 0.5 - cx, y + 0.5 - cy), r, 1.5) << x << "," << y;
      }
  EXPECT_GE(onCircle, 560) << "a circle of 628 pixels round";
  // And the circle is drawn all round: a dark pixel near each degree of it.
  for (int degree = 0; degree < 360; ++degree) {
    const double a = degree * pi / 180;
    const int x = static_cast<int>(std::floor(cx + r * std::cos(a))),
              y = static_cast<int>(std::floor(cy - r * std::sin(a)));
    bool found = false;
    for (int dy = -1; dy <= 1 && !found; ++dy)
      for (int dx = -1; dx <= 1 && !found; ++dx) found = dark(image, x + dx, y + dy);
    EXPECT_TRUE(found) << degree << " degrees";
  }
}

TEST_F(OpenGLCameraTest,
       TheViewsPolygonModeLightingAndTheWindowsPolygonOffsetHoldForItsViewportOnly) {
  ASSERT_TRUE(camera()->hasDisplayContext());
  struct Case {
    int32_t mode;
    bool offset;
    bool lighting;
  };
  const Case cases[] = {{PolygonMode::kFill, false, false},
                        {PolygonMode::kLine, true, false},
                        {PolygonMode::kPoint, false, true},
                        {PolygonMode::kFill, true, true}};
  for (const Case& c : cases) {
    transaction([&] {
      ViewDisplayMgr* display = m_plan->getViewDisplayMgrForWrite();
      display->setPolygonMode(c.mode);
      display->setLighting(c.lighting);
    });
    camera()->setPolygonOffsetFill(c.offset);
    ADC* dc = m_window->getClientDC();
    OpenGLCamera* cam = camera();
    cam->preDrawCanvas(m_canvas, dc);
    Viewport* viewport = m_canvas->getDBDrawing()->getViewport(0);
    GView local;
    m_canvas->initGView(&local, viewport);
    cam->preDrawViewport(m_canvas, dc, viewport, m_plan, &local, true, 0, 0);
    GLint modes[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], c.mode);
    EXPECT_EQ(glIsEnabled(GL_POLYGON_OFFSET_FILL) == GL_TRUE, c.offset) << c.mode;
    EXPECT_EQ(glIsEnabled(GL_LIGHTING) == GL_TRUE, c.lighting) << c.mode;
    cam->postDrawViewport();
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL) << "after the viewport";
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    cam->postDrawCanvas(m_canvas, dc, 0, 0);
  }
  camera()->setPolygonOffsetFill(false);
}

} // namespace

TEST_F(OpenGLCameraTest,
       APerspectiveViewMultipliesItsFiveFactorsIntoTheProjectionAndLeavesTheModelView) {
  ASSERT_TRUE(camera()->hasDisplayContext());
  Viewer* viewer = m_plan->getViewer();
  ASSERT_NE(viewer, nullptr) << "the view has a camera";
  const double d = 7.5;
  transaction([&] { viewer->setProjDist(d); });
  // A view frame that is not the model's own, so that its inverse shows.
  double origin[3] = {3, -2, 1}, right[3] = {0, 1, 0}, up[3] = {0, 0, 1};
  transaction([&] { m_plan->setViewFrameInfo(0.05, origin, nullptr, right, up); });
  m_canvas->updateModelToProjTransformInfo();
  ADC* dc = m_window->getClientDC();
  OpenGLCamera* cam = camera();
  cam->preDrawCanvas(m_canvas, dc);
  Viewport* viewport = m_canvas->getDBDrawing()->getViewport(0);
  GView g;
  m_canvas->initGView(&g, viewport);
  g.setProjectionMethodType(2);
  const double e = 4.0;
  g.setDepthScale(e);
  cam->preDrawViewport(m_canvas, dc, viewport, m_plan, &g, true, 0, 0);
  double projection[16], modelView[16];
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
  cam->postDrawViewport();
  cam->postDrawCanvas(m_canvas, dc, 0, 0);

  // The client area on the page as it is: (0, -600) to (800, 0), not taken into projection.
  const double lx = 0, ly = -600, hx = 800, hy = 0;
  const double n = 0.5 * e, f = cam->getFar() * e;
  const Mat4 ortho = {2 / (hx - lx),
                      0,
                      0,
                      0,
                      0,
                      2 / (hy - ly),
                      0,
                      0,
                      0,
                      0,
                      -2 / (f - n),
                      0,
                      -(hx + lx) / (hx - lx),
                      -(hy + ly) / (hy - ly),
                      -(f + n) / (f - n),
                      1};
  Mat4 toPage = of(g.getProjToPageTrf());
  toPage[10] = 1; // the z axis's third component
  toPage[14] = 0; // the origin's third component
  const Mat4 scale = {e, 0, 0, 0, 0, e, 0, 0, 0, 0, e, 0, 0, 0, 0, 1};
  // Rows (d, 0, 0, 0), (0, d, 0, 0), (0, 0, d, d^2), (0, 0, -1, 0).
  const Mat4 perspective = {d, 0, 0, 0, 0, d, 0, 0, 0, 0, d, -1, 0, 0, d * d, 0};
  double o[3], dir[3], h[3], v[3];
  m_plan->getViewFrameInfo(nullptr, o, dir, h, v);
  const Trf frame(Vec3{h[0], h[1], h[2]}, Vec3{v[0], v[1], v[2]}, Vec3{dir[0], dir[1], dir[2]},
                  Vec3{o[0], o[1], o[2]});
  const Mat4 expected =
      times(times(times(times(times(identity4(), ortho), toPage), scale), perspective),
            of(frame.inverse()));
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(projection[i], expected[i], 1e-5 * (1 + std::fabs(expected[i]))) << i;
  // The whole transform is in the projection: the model view stays the identity.
  const Mat4 none = identity4();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(modelView[i], none[i], 1e-7) << i;
}

TEST_F(OpenGLCameraTest, BackFacesAreCulledUnlessTheViewsParameterSaysOtherwise) {
  ASSERT_TRUE(camera()->hasDisplayContext());
  const std::pair<std::optional<int>, bool> cases[] = {
      {std::nullopt, true}, {0, true}, {1, false}, {7, false}};
  for (const auto& c : cases) {
    // Named copies: clang 16 captures no structured binding in a lambda.
    const std::optional<int> param = c.first;
    const bool culled = c.second;
    m_plan->cull = param;
    insideViewport([&](const GView&) {
      EXPECT_EQ(glIsEnabled(GL_CULL_FACE) == GL_TRUE, culled) << param.value_or(-1);
      if (culled) {
        GLint face = 0;
        glGetIntegerv(GL_CULL_FACE_MODE, &face);
        EXPECT_EQ(face, GL_BACK);
      }
    });
  }
}

TEST_F(OpenGLCameraTest, LightsPastWhatOpenGLHasStayOffWithAWarningAndThoseOnAreSwitchedOffAfter) {
  ASSERT_TRUE(camera()->hasDisplayContext());
  ADC* dc = m_window->getClientDC();
  camera()->preDrawCanvas(m_canvas, dc);
  const int max = CameraBase::maxLights();
  std::vector<LightData> lights(static_cast<size_t>(max + 2));
  std::vector<const LightData*> pointers;
  for (const LightData& light : lights) pointers.push_back(&light);
  camera()->setLighting(true);
  camera()->invokeLights(pointers, 0.25, max + 2);
  EXPECT_EQ(camera()->getNumLightsOn(), max);
  for (int i = 0; i < max; ++i) EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + i)) << i;
  bool warned = false;
  for (const std::string& w : warnings()) warned |= w.find("lights") != std::string::npos;
  EXPECT_TRUE(warned);
  camera()->postDrawViewport();
  for (int i = 0; i < max; ++i) EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + i)) << i;
  camera()->postDrawCanvas(m_canvas, dc, 0, 0);
}

TEST_F(OpenGLCameraTest, ClipVectorsComeInPairsAndEachPairIsAPlaneSwitchedOffAfterTheViewport) {
  ASSERT_TRUE(camera()->hasDisplayContext());
  // z >= 1 and x <= 5: a point and a normal each.
  m_plan->clipVectors = std::vector<Vec3>{{0, 0, 1}, {0, 0, 1}, {5, 0, 0}, {-1, 0, 0}};
  insideViewport([&](const GView&) {
    EXPECT_TRUE(glIsEnabled(GL_CLIP_PLANE0));
    EXPECT_TRUE(glIsEnabled(GL_CLIP_PLANE1));
    EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE2));
    double equation[4];
    glGetClipPlane(GL_CLIP_PLANE1, equation);
    // OpenGL keeps the plane in eye coordinates: through the model-view matrix, which for
    // this plan scales x and y alike; the kept side and the sign stay.
    EXPECT_LT(equation[0], 0);
    EXPECT_EQ(camera()->getNumClipPlanesOn(), 2);
  });
  EXPECT_EQ(camera()->getNumClipPlanesOn(), 0);
  ASSERT_TRUE(camera()->makeRenderingContextCurrent(m_window->getClientDC()));
  EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));
  EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE1));
  camera()->makeRenderingContextNotCurrent();

  // More planes than OpenGL has: the rest stay off, with a developer warning.
  std::vector<Vec3> many;
  for (int i = 0; i < 10; ++i) many.insert(many.end(), {Vec3{0, 0, -100.0 - i}, Vec3{0, 0, 1}});
  m_plan->clipVectors = many;
  insideViewport([&](const GView&) {
    EXPECT_EQ(camera()->getNumClipPlanesOn(), CameraBase::maxClipPlanes());
  });
  bool warned = false;
  for (const std::string& w : warnings()) warned |= w.find("clip planes") != std::string::npos;
  EXPECT_TRUE(warned);

  m_plan->clipVectors = std::vector<Vec3>{{0, 0, 1}, {0, 0, 1}, {5, 0, 0}};
  ScopedThrowingCrashHandler crash;
  ADC* dc = m_window->getClientDC();
  camera()->preDrawCanvas(m_canvas, dc);
  GView local;
  Viewport* viewport = m_canvas->getDBDrawing()->getViewport(0);
  m_canvas->initGView(&local, viewport);
  EXPECT_THROW(camera()->preDrawViewport(m_canvas, dc, viewport, m_plan, &local, true, 0, 0),
               DbgCrashException);
  camera()->postDrawViewport();
  camera()->postDrawCanvas(m_canvas, dc, 0, 0);
}

TEST_F(OpenGLCameraTest, ACropSideOfA3DViewScissorsFromItsPositionAndNoneLeavesTheWindowWhole) {
  ASSERT_TRUE(camera()->hasDisplayContext());
  m_plan->type = VT_ThreeD;
  Viewer* viewer = m_plan->getViewer();
  ASSERT_NE(viewer, nullptr);
  insideViewport([&](const GView&) {
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(camera()->getScissorOn());
  });
  // The top side only (axis 1, side 0): from its page position down to the window's bottom.
  transaction([&] { viewer->setClipActive(1, 0, true); });
  Vec3 point, normal;
  ASSERT_TRUE(viewer->getClipPlane(1, 0, &point, &normal));
  double model[3] = {point.x, point.y, point.z}, page[3];
  m_canvas->modelToPage(model, page);
  double top = -page[1];
  insideViewport([&](const GView&) {
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 0);
    EXPECT_EQ(box[1], 0);
    EXPECT_EQ(box[2], 800);
    EXPECT_EQ(box[3], std::max(0, static_cast<int>(std::trunc(600 - top))));
  });
  EXPECT_FALSE(camera()->getScissorOn()) << "the scissor ends with the viewport";
  // A side far off the window above: the box's height is cut to 0, not negative.
  transaction([&] {
    viewer->setClipActive(1, 0, false);
    viewer->setClipActive(1, 1, true);
  });
  insideViewport([&](const GView&) {
    const int* box = camera()->getScissorBox();
    EXPECT_GE(box[2], 0);
    EXPECT_GE(box[3], 0);
  });
}

TEST_F(OpenGLCameraTest, APagePrintedInTwoByTwoTilesEqualsOneTileAndPutsTileZeroAtTheLowerLeft) {
  ASSERT_TRUE(camera()->hasDisplayContext());
  setDisplay(true, false);
  auto print = [&](int maxTile) {
    PixelImage page(400, 300, 0x00123456);
    ADC printer;
    printer.setPrinting(true);
    printer.setResolution(400, 300);
    printer.setSurface(&page);
    double lb[3], rt[3];
    m_canvas->getProjRect(lb, rt);
    m_canvas->pushPrevView();
    camera()->setMaxTileSize(maxTile);
    camera()->preparePrinterContext(&printer, 1.0, 1.0, 24);
    camera()->setPrintProjRect(Vec3{lb[0], lb[1], 0}, Vec3{rt[0], rt[1], 0});
    OpenGLCamera::CallLog log;
    camera()->clearCalls();
    m_window->OnDraw(&printer);
    m_canvas->gotoPrevView();
    std::vector<std::string> tiles;
    for (const std::string& call : camera()->getCalls())
      if (call.rfind("postDrawCanvas", 0) == 0) tiles.push_back(call);
    camera()->cleanupPrintMem();
    return std::pair{page, tiles};
  };
  auto [whole, one] = print(2048);
  auto [tiled, four] = print(200);
  EXPECT_EQ(one, (std::vector<std::string>{"postDrawCanvas 0 0"}));
  EXPECT_EQ(four, (std::vector<std::string>{"postDrawCanvas 0 0", "postDrawCanvas 1 0",
                                            "postDrawCanvas 0 1", "postDrawCanvas 1 1"}));
  EXPECT_EQ(whole.count(0x00123456), 0) << "the tiles cover the page";
  ASSERT_FALSE(darkPixels(whole).empty());
  // Tiles may differ on the seam where a line is cut; elsewhere they are the same picture.
  long differ = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) differ += whole.at(x, y) != tiled.at(x, y);
  EXPECT_LE(differ, 2);
  // The line runs from the page's lower left part up to the right: with the screen's
  // projection rectangle on a page of half the window, it is where the window has it, halved.
  for (auto [x, y] : darkPixels(whole))
    EXPECT_LE(distanceToSegment(x + 0.5, y + 0.5, 70, 65, 170, 15), 1.5) << x << "," << y;
  // The screen's zoom and pan are as before.
  double origin[3];
  m_canvas->getProjToPageOrigin(origin);
  EXPECT_NEAR(origin[0], 100, 1e-9);
  EXPECT_NEAR(origin[1], -150, 1e-9);
}
