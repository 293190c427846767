// Every OpenGL call of a model view's drawing pass that is not the drawing of elements:
// the canvas brackets its pass with preDrawCanvas and postDrawCanvas and each viewport
// drawn with OpenGL with preDrawViewport and postDrawViewport. Matrices are built from the
// view's transforms so that a model point lands on the pixel the device-context pass puts
// it on.

#include "shell/view/OpenGLCamera.h"

#include "canvas/Canvas.h"
#include "model/ADocument.h"
#include "model/AppInfo.h"
#include "tarnel/Debug.h"
#include "views/DBDrawing.h"
#include "views/DBView.h"
#include "views/LightElement.h"
#include "views/LightMgr.h"
#include "views/Viewer.h"
#include "views/Viewport.h"
#include "vospin/GView.h"
#include "vospin/LightData.h"
#include "vospin/ViewDisplayMgr.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

// View parameter read by preDrawViewport. A nonzero value turns back-face culling off; zero, or a
// parameter that cannot be read, leaves it on.
constexpr int kCullParam = -1005113;

// A transform as the 4 x 4 matrix OpenGL takes, column by column: its axes, then its
// origin, with a last row (0, 0, 0, 1).
void toGL(const Trf& t, double m[16]) {
  const Vec3 cols[4] = {t.getXAxis(), t.getYAxis(), t.getZAxis(), t.getOrigin()};
  for (int c = 0; c < 4; ++c) {
    m[4 * c] = cols[c].x;
    m[4 * c + 1] = cols[c].y;
    m[4 * c + 2] = cols[c].z;
    m[4 * c + 3] = c == 3 ? 1.0 : 0.0;
  }
}

// Multiplies the current OpenGL matrix from the right, so of several calls in a row the last
// transform given is the first applied to a point.
void multiply(const Trf& t) {
  double m[16];
  toGL(t, m);
  glMultMatrixd(m);
}

// Position of the viewport in the canvas's drawing, found by comparing pointers; -1 without a
// drawing or when the viewport is not in it.
int viewportIndex(Canvas* canvas, Viewport* viewport) {
  DBDrawing* drawing = canvas->getDBDrawing();
  if (!drawing) return -1;
  for (int i = 0; i < drawing->getViewports().size(); ++i)
    if (drawing->getViewport(i) == viewport) return i;
  return -1;
}

} // namespace

// Adds to the call log and touches no OpenGL state: the polygon mode in force is the one
// preDrawViewport takes from the view's display manager.
void OpenGLCamera::setDisplaySettings(int32_t polygonMode, bool gdi, bool openGL, bool vectorHLR) {
  if (isLoggingCalls())
    m_calls.push_back("settings " + std::to_string(polygonMode) + (gdi ? " gdi" : "") +
                      (openGL ? " gl" : "") + (vectorHLR ? " hlr" : ""));
}

// Opens the pass and must be matched by postDrawCanvas, which releases the context and puts back
// the mapping, world transform and view changed here. The old values are read before
// SetWorldTransform and SetMapMode replace them.
void OpenGLCamera::preDrawCanvas(Canvas* canvas, ADC* dc) {
  DBG_ASSERT_MSG(canvas && dc, "the OpenGL camera needs a canvas and a device context");
  if (isLoggingCalls()) m_calls.push_back("preDrawCanvas");
  m_printing = dc->isPrinting();
  // The decision is kept in a member because going back a view changes what isPrevViewValid
  // answers; postDrawCanvas must undo exactly the step made here.
  m_swappedViews = m_printing && canvas->isPrevViewValid();
  if (m_swappedViews) canvas->gotoPrevView();
  setSavedWorldTransform(dc->GetWorldTransform());
  dc->SetWorldTransform(getCameraWorldTransform());
  double x, y;
  setMapMode(dc->GetMapMode());
  dc->GetWindowOrg(&x, &y);
  setWndOrg(x, y);
  dc->GetWindowExt(&x, &y);
  setSizeWnd(x, y);
  dc->GetViewportOrg(&x, &y);
  setViewOrg(x, y);
  dc->GetViewportExt(&x, &y);
  setSizeView(x, y);
  dc->SetMapMode(ADC::kMapText);

  // Without a current context the pass still runs its bookkeeping and logging; m_live then holds
  // back the OpenGL calls in the later steps.
  m_live = makeRenderingContextCurrent(dc);
  if (!m_live) return;
  // A prepared print draws one tile at a time, so the viewport has the size of the tile's bitmap
  // instead of the window's.
  bool tile = m_printing && isPreparedForPrinting();
  glViewport(0, 0, tile ? getPrintBitmapWidth() : getWidth(),
             tile ? getPrintBitmapHeight() : getHeight());
  uint32_t bk = canvas->getBkColor();
  glClearColor(colourRed(bk) / 255.0f, colourGreen(bk) / 255.0f, colourBlue(bk) / 255.0f, 1.0f);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  // glClear obeys the scissor test, so it relies on postDrawViewport having switched off the last
  // viewport's crop box; otherwise only that box would be cleared.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Sets up one viewport in a fixed order: the rectangle shown, the matrices, the lights, the clip
// planes and last the crop box. Lights and planes come after the matrices because OpenGL
// transforms them by the model-view matrix current when they are given.
void OpenGLCamera::preDrawViewport(Canvas* canvas, ADC* dc, Viewport* viewport, DBView* view,
                                   const GView* gview, bool /*flag*/, int column, int row) {
  DBG_ASSERT_MSG(canvas && dc && viewport && view && gview,
                 "the OpenGL camera needs a canvas, a context, a viewport, a view and its GView");
  int index = viewportIndex(canvas, viewport);
  if (isLoggingCalls())
    m_calls.push_back("preDrawViewport " + std::to_string(index) +
                      (index == canvas->getActiveViewportIndex() ? " active " : " inactive ") +
                      std::to_string(column) + " " + std::to_string(row));
  int kind = gview->getProjectionMethodType();
  DBG_ASSERT_MSG(kind == 1 || kind == 2, "a projection that is neither parallel nor perspective");
  Viewer* viewer = view->getViewer();
  DBG_ASSERT_MSG(kind != 2 || viewer, "a perspective view without its camera");

  // The rectangle shown, in this viewport's projection coordinates.
  Vec3 low, high;
  if (m_printing) {
    getPrintProjRect(&low, &high);
    const Trf& baseToPage = canvas->getBaseGView()->getProjToPageTrf();
    low = baseToPage.transformPoint(low);
    high = baseToPage.transformPoint(high);
    // Only a parallel view goes on from page to projection coordinates. A perspective view keeps
    // the page rectangle, because its projection matrix below already includes the page transform.
    if (kind == 1) {
      Trf toProj = gview->getProjToPageTrf().inverse();
      low = toProj.transformPoint(low);
      high = toProj.transformPoint(high);
    }
    // Narrows the rectangle to one tile, with row 0 at the bottom. From 0 to 100 in 4 columns,
    // column 1 gets 25 to 50.
    int columns = getTilesX(), rows = getTilesY();
    double w = (high.x - low.x) / columns, h = (high.y - low.y) / rows;
    double x0 = low.x, y0 = low.y;
    low.x = x0 + column * w;
    high.x = x0 + (column + 1) * w;
    low.y = y0 + row * h;
    high.y = y0 + (row + 1) * h;
  } else {
    int w = 0, h = 0;
    canvas->getScreenRect(&w, &h);
    // Device y grows downwards and page y upwards, so the signs turn and the window's bottom
    // becomes the low side: with a one-to-one mapping, 800 by 600 gives (0, -600) to (800, 0).
    double l = 0, t = 0, r = w, b = h;
    dc->DPtoLP(&l, &t);
    dc->DPtoLP(&r, &b);
    low = Vec3{l, -b, 0};
    high = Vec3{r, -t, 0};
    if (kind == 1) {
      Trf toProj = gview->getProjToPageTrf().inverse();
      low = toProj.transformPoint(low);
      high = toProj.transformPoint(high);
    }
  }

  int cull = 0;
  bool culled = !(view->getParamInt(ElementId(kCullParam), &cull) == ErrSuccess && cull != 0);
  // The view's polygon mode and lighting, and the window's polygon offset, which keeps the
  // lines on a filled face in front of it.
  const ViewDisplayMgr* display = view->getViewDisplayMgr();
  // Stored even without a context, since postDrawViewport asks the same flag to know which
  // lighting states to switch off.
  setLighting(display && display->getLighting());
  if (m_live) {
    if (culled) {
      glCullFace(GL_BACK);
      glEnable(GL_CULL_FACE);
    } else {
      glDisable(GL_CULL_FACE);
    }
    glPolygonMode(GL_FRONT_AND_BACK,
                  static_cast<GLenum>(display ? display->getPolygonMode() : PolygonMode::kFill));
    if (m_polygonOffsetFill) {
      glPolygonOffset(1.0f, 1.0f);
      glEnable(GL_POLYGON_OFFSET_FILL);
    } else {
      glDisable(GL_POLYGON_OFFSET_FILL);
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (kind == 1) {
      glOrtho(low.x, high.x, low.y, high.y, getNear(), getFar());
    } else {
      // The perspective chain is multiplied from the window end back to the model. A point
      // therefore passes through the inverse view frame, the perspective division, the scale e and
      // the page transform, and last the ortho matrix, which maps low to -1 and high to 1.
      double e = gview->getDepthScale();
      double n = 0.5 * e, f = getFar() * e;
      Trf ortho(Vec3{2 / (high.x - low.x), 0, 0}, Vec3{0, 2 / (high.y - low.y), 0},
                Vec3{0, 0, -2 / (f - n)},
                Vec3{-(high.x + low.x) / (high.x - low.x), -(high.y + low.y) / (high.y - low.y),
                     -(f + n) / (f - n)});
      multiply(ortho);
      Trf toPage = gview->getProjToPageTrf();
      Vec3 z = toPage.getZAxis(), o = toPage.getOrigin();
      // The page transform's own z scale and z origin are replaced, so that they do not move
      // depths out of the range n to f, which is scaled by e alone.
      z.z = 1;
      o.z = 0;
      multiply(Trf(toPage.getXAxis(), toPage.getYAxis(), z, o));
      multiply(Trf(Vec3{e, 0, 0}, Vec3{0, e, 0}, Vec3{0, 0, e}, Vec3{0, 0, 0}));
      // After the division by w = -z, a point at distance d keeps its size and one twice as far is
      // halved: x = 10 at z = -2d becomes 10d / 2d = 5.
      double d = viewer->getProjDist();
      // Rows (d, 0, 0, 0), (0, d, 0, 0), (0, 0, d, d²), (0, 0, -1, 0), column by column.
      const double perspective[16] = {d, 0, 0, 0, 0, d, 0, 0, 0, 0, d, -1, 0, 0, d * d, 0};
      glMultMatrixd(perspective);
      double origin[3], viewDir[3], horz[3], vert[3];
      view->getViewFrameInfo(nullptr, origin, viewDir, horz, vert);
      Trf frame(Vec3{horz[0], horz[1], horz[2]}, Vec3{vert[0], vert[1], vert[2]},
                Vec3{viewDir[0], viewDir[1], viewDir[2]}, Vec3{origin[0], origin[1], origin[2]});
      multiply(frame.inverse());
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // In a perspective view the model-view matrix stays the identity, as the view frame is already
    // in the projection matrix.
    if (kind != 2) multiply(gview->getModelToProjTrf());
  }

  // Lights.
  if (getLighting()) {
    // Normals are brought back to unit length after the model-view matrix, whose scale would
    // otherwise change the brightness of lit faces.
    if (m_live) glEnable(GL_NORMALIZE);
    ADocument* doc = canvas->getADocument();
    if (LightMgr* lights = doc ? getAppInfoAs<LightMgr>(doc, AIT_LightMgr) : nullptr) {
      qel::Set<ElementId> on;
      lights->getOnLights(doc, on);
      std::vector<const LightData*> data;
      for (ElementId id : on) {
        Element* element = doc->getElement(id);
        // A lighting fixture's data comes from the light manager, any other light's from the
        // element itself. An id without an element fails the assertion below.
        if (element && element->getCategoryId().asInt() == kLightingFixturesCategory) {
          data.push_back(lights->getLightDataForLightingFixture(doc, id));
        } else {
          auto* light = dynamic_cast<LightElement*>(element);
          DBG_ASSERT_MSG(light, "a light that is neither a lighting fixture nor a light element");
          data.push_back(&light->getLightData());
        }
      }
      if (m_live) invokeLights(data, lights->getAmbientLight(), lights->getNumLights());
    }
    // Faces are lit in the colour they are drawn in.
    if (m_live) {
      // The material properties are chosen before colour tracking is enabled, because enabling it
      // copies the current colour into them at once.
      glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
      glEnable(GL_COLOR_MATERIAL);
      glEnable(GL_LIGHTING);
    }
  }

  // Clip planes: pairs of a point on the plane and its normal. OpenGL has only so many;
  // those beyond are left off with a developer warning.
  DBG_ASSERT_MSG(getNumClipPlanesOn() == 0, "clip planes are still on from the last viewport");
  Arr<Vec3> planes;
  view->getClipPlanes(&planes);
  DBG_ASSERT_MSG(planes.size() % 2 == 0, "clip planes come as pairs of a point and a normal");
  int pairs = planes.size() / 2;
  if (m_live) {
    int max = maxClipPlanes();
    if (pairs > max) {
      dbgWarn(__LINE__, __FILE__, "More clip planes than OpenGL has; the rest are left off",
              std::to_string(pairs).c_str(), std::to_string(max).c_str());
      pairs = max;
    }
    for (int i = 0; i < pairs; ++i) {
      const Vec3& p = planes[2 * i];
      const Vec3& n = planes[2 * i + 1];
      // OpenGL keeps the side the normal points to: point (0, 0, 5) with normal (0, 0, 1) gives
      // (0, 0, 1, -5), which keeps z >= 5.
      const double equation[4] = {n.x, n.y, n.z, -(n.x * p.x + n.y * p.y + n.z * p.z)};
      glClipPlane(GL_CLIP_PLANE0 + i, equation);
      glEnable(GL_CLIP_PLANE0 + i);
    }
  }
  // postDrawViewport switches off this many planes, so the count is taken after the cut to
  // OpenGL's limit.
  setNumClipPlanesOn(m_live ? pairs : 0);
  invokeScreenClipRect(viewport, canvas, view, dc, gview, column, row);
}

// Turns a 3D view's crop planes into a scissor box. It starts from the whole window or page, and
// each crop plane found replaces one side; with none found the scissor test stays off.
void OpenGLCamera::invokeScreenClipRect(Viewport* viewport, Canvas* canvas, DBView* view, ADC* dc,
                                        const GView* gview, int column, int row) {
  m_scissorOn = false;
  if (view->getViewType() != VT_ThreeD) return;
  double left = 0, top = 0, right = 0, bottom = 0;
  if (m_printing) {
    right = dc->getDeviceCaps(ADC::kHorzRes);
    bottom = dc->getDeviceCaps(ADC::kVertRes);
  } else {
    int w = 0, h = 0;
    canvas->getScreenRect(&w, &h);
    right = w;
    bottom = h;
  }
  // The full size is kept before crop planes move the sides. The scissor box counts y from the
  // bottom, so in a window 600 high a bottom side at 450 becomes y = 150.
  double frameW = right, frameH = bottom;
  GView printing;
  const GView* g = gview;
  // The canvas is at the screen's pan and zoom during a print pass, but the crop must be measured
  // in the print's view; hence the step forward and a GView set up from there.
  if (m_swappedViews) {
    canvas->gotoNextView();
    canvas->initGView(&printing, viewport);
    g = &printing;
  }
  Viewer* viewer = view->getViewer();
  bool any = false;
  if (viewer) {
    const Trf& toPage = g->getModelToPageTrf();
    for (int axis = 0; axis < 2; ++axis) {
      for (int side = 0; side < 2; ++side) {
        Vec3 point, normal;
        if (!viewer->getClipPlane(axis, side, &point, &normal)) continue;
        any = true;
        Vec3 page = toPage.transformPoint(point);
        double x = page.x, y = -page.y;
        // Side 0 is the right or the top, side 1 the left or the bottom.
        if (axis == 0)
          (side == 0 ? right : left) = x;
        else
          (side == 0 ? top : bottom) = y;
      }
    }
  }
  // A crop side off the window could make a side negative: such a box is empty.
  double box[4] = {std::trunc(left), std::trunc(frameH - bottom),
                   std::max(0.0, std::trunc(right - left)),
                   std::max(0.0, std::trunc(bottom - top))};
  if (m_printing) {
    // Steps back whether or not a plane was found, so the canvas leaves in the view it came in.
    if (m_swappedViews) canvas->gotoPrevView();
    if (any) {
      // Scales page pixels to the pixels of all tiles together, then subtracts the tile's origin.
      // With a page 2000 wide and 4 columns of 1000, sx is 2, so x = 600 becomes 1200, or 200
      // within column 1. A negative x is valid for glScissor; a negative width is not.
      double sx = getPrintBitmapWidth() * getTilesX() / frameW;
      double sy = getPrintBitmapHeight() * getTilesY() / frameH;
      box[0] = box[0] * sx - column * getPrintBitmapWidth();
      box[1] = box[1] * sy - row * getPrintBitmapHeight();
      box[2] *= sx;
      box[3] *= sy;
    }
  }
  if (!any) return;
  for (int i = 0; i < 4; ++i) m_scissor[i] = static_cast<int>(box[i]);
  m_scissorOn = true;
  if (m_live) {
    glScissor(m_scissor[0], m_scissor[1], m_scissor[2], m_scissor[3]);
    glEnable(GL_SCISSOR_TEST);
  }
}

// Switches off what preDrawViewport enabled, so that nothing leaks into the next viewport. Culling
// is left alone, since preDrawViewport sets it either way; the zeroed plane count is what its
// assertion expects.
void OpenGLCamera::postDrawViewport() {
  if (isLoggingCalls()) m_calls.push_back("postDrawViewport");
  if (m_live) {
    for (int i = 0; i < getNumClipPlanesOn(); ++i) glDisable(GL_CLIP_PLANE0 + i);
    if (getLighting()) {
      glDisable(GL_NORMALIZE);
      glDisable(GL_LIGHTING);
      glDisable(GL_COLOR_MATERIAL);
      for (int i = 0; i < getNumLightsOn(); ++i) glDisable(GL_LIGHT0 + i);
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  }
  setNumClipPlanesOn(0);
  m_scissorOn = false;
}

void OpenGLCamera::postDrawCanvas(Canvas* canvas, ADC* dc, int column, int row) {
  DBG_ASSERT_MSG(canvas && dc, "the OpenGL camera needs a canvas and a device context");
  if (isLoggingCalls())
    m_calls.push_back("postDrawCanvas " + std::to_string(column) + " " + std::to_string(row));
  bool tile = m_printing && isPreparedForPrinting();
  if (m_live) {
    // Drawing must be finished and the context still current when the tile is read back or the
    // buffers are swapped; only then is the context released.
    glFlush();
    glFinish();
    if (tile) {
      readPrintBitmap();
    } else if (!m_printing) {
      if (!swapBuffers(dc))
        dbgWarn(__LINE__, __FILE__, "SwapBuffers", "the frame could not be shown");
    }
    makeRenderingContextNotCurrent();
  }
  // The device context is restored even when no rendering context was current, because
  // preDrawCanvas changes it before trying for one.
  restoreMapping(dc);
  dc->SetWorldTransform(getSavedWorldTransform());
  if (m_printing) {
    if (tile && m_live) {
      // The tile's part of the page in device pixels, row 0 at the bottom.
      double W = dc->getDeviceCaps(ADC::kHorzRes), H = dc->getDeviceCaps(ADC::kVertRes);
      int C = getTilesX(), R = getTilesY();
      auto nearest = [](double v) { return static_cast<int>(std::floor(v + 0.5)); };
      // Neighbouring tiles round their shared edge by the same formula, so they neither gap nor
      // overlap: 1001 pixels in 2 columns give 0 to 501 and 501 to 1001.
      int x0 = nearest(W * column / C), x1 = nearest(W * (column + 1) / C);
      // Device rows run downwards, so row 0 takes the lowest strip: of 900 pixels in 3 rows it
      // gets 600 to 900.
      int y0 = nearest(H * (R - row - 1) / R), y1 = nearest(H * (R - row) / R);
      if (dc->StretchDIBits(x0, y0, x1 - x0, y1 - y0, getPrintBitmap()) == 0)
        dbgWarn(__LINE__, __FILE__, "StretchDIBits failed in OpenGLCamera::postDraw!\n");
    }
    if (m_swappedViews) canvas->gotoNextView();
  }
  m_swappedViews = false;
  m_live = false;
}
