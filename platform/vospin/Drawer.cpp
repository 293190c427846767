#include "vospin/Drawer.h"

#include "vospin/ADC.h"
#include "vospin/CameraBase.h"
#include "vospin/ColorData.h"
#include "vospin/ColorTable.h"
#include "vospin/DrawerDC.h"
#include "vospin/GCurve.h"
#include "vospin/GFilter.h"
#include "vospin/GNode.h"
#include "vospin/GRep.h"
#include "vospin/GView.h"
#include "vospin/StyleSettings.h"

#include <GL/gl.h>

#include <cmath>
#include <vector>

std::vector<DrawnCurve> DrawRecord::curvesOf(ElementId element) const {
  std::vector<DrawnCurve> out;
  for (const DrawnCurve& curve : m_curves)
    if (curve.m_element == element) out.push_back(curve);
  return out;
}

Drawer::Drawer(GView* view, int32_t viewType, const Vec3* direction, int32_t objectType,
               DrawRecord* record)
    : m_view(view), m_viewType(viewType), m_objectType(objectType), m_record(record) {
  if (direction) {
    m_direction = *direction;
    m_hasDirection = true;
  }
}

Drawer::Drawer(const Drawer& parent, const GNode* node) : Drawer(parent) {
  if (!node || !m_visible) return;
  if (node->getTag() != -1) m_tag = node->getTag();
  if (auto* rep = dynamic_cast<const GRep*>(node)) m_element = rep->getElementId();
  if (auto* element = dynamic_cast<const GElement*>(node))
    if (m_objectType != kAnyObjectType && element->getObjectType() != m_objectType)
      m_visible = false;
  if (auto* filter = dynamic_cast<const GFilter*>(node))
    if (!filter->isGoodView(m_viewType, getDirection())) m_visible = false;
}

void Drawer::drawCurve(const GCurve& curve) const {
  if (m_visible && m_pDCState) drawCurveToDC(curve);
  if (!m_visible || !m_record) return;
  double t0 = 0, t1 = 0;
  curve.getEndParams(&t0, &t1);
  Trf pushed = m_view ? m_view->getPushedModelTrf() : Trf();
  DrawnCurve drawn;
  drawn.m_element = m_element;
  if (m_pDCState) {
    drawn.m_colorId = m_pDCState->overrideColour;
    drawn.m_lineStyleId = m_pDCState->overrideLineStyle;
  }
  drawn.m_tag = curve.getTag() != -1 ? curve.getTag() : m_tag;
  drawn.m_arc = dynamic_cast<const GArc*>(&curve) != nullptr;
  drawn.m_start = pushed.transformPoint(curve.evaluate(t0));
  drawn.m_end = pushed.transformPoint(curve.evaluate(t1));
  drawn.m_depth = m_view ? m_view->getModelTrfDepth() : 0;
  m_record->add(drawn);
}

// A curve reaches the context as one line between its ends on the page, with how the
// element is drawn just now.
void Drawer::drawCurveToDC(const GCurve& curve) const {
  DrawerDCState& state = *m_pDCState;
  ++state.drawnCurves;
  if (state.apiType == GraphicsAPI::kOpenGL) {
    drawCurveToOpenGL(curve);
    return;
  }
  if (!state.dc || state.apiType != GraphicsAPI::kDC) return;
  double t0 = 0, t1 = 0;
  curve.getEndParams(&t0, &t1);
  Trf pushed = m_view ? m_view->getPushedModelTrf() : Trf();
  Trf toPage = m_view ? m_view->getModelToPageTrf() : Trf();
  Vec3 a = toPage.transformPoint(pushed.transformPoint(curve.evaluate(t0)));
  Vec3 b = toPage.transformPoint(pushed.transformPoint(curve.evaluate(t1)));
  DCLine line;
  line.m_element = m_element;
  line.m_x0 = a.x;
  line.m_y0 = a.y;
  line.m_x1 = b.x;
  line.m_y1 = b.y;
  line.m_hilite = state.drawPicks && state.hasPicks ? state.hiliteType : 0;
  line.m_drawMode = m_view ? m_view->getDrawMode() : 0;
  line.m_elementFaint = state.elementFaint;
  line.m_viewportFaint = state.viewportFaint;
  applyOverride(line);
  state.dc->drawLine(line);
}

uint32_t Drawer::openGLColour() const {
  const DrawerDCState& state = *m_pDCState;
  DCLine line;
  line.m_hilite = state.drawPicks && state.hasPicks ? state.hiliteType : 0;
  line.m_drawMode = m_view ? m_view->getDrawMode() : 0;
  line.m_elementFaint = state.elementFaint;
  line.m_viewportFaint = state.viewportFaint;
  applyOverride(line);
  return ADC::lineColour(state.bkColor, line, false);
}

namespace {
void setGLColour(uint32_t colour) {
  glColor3ub(static_cast<GLubyte>(colourRed(colour)), static_cast<GLubyte>(colourGreen(colour)),
             static_cast<GLubyte>(colourBlue(colour)));
}
} // namespace

// With OpenGL a curve is drawn as a curve: a strip through points along it in model
// coordinates (the camera's matrices take it to the window), in the colour the device
// context would give it. Lines are never lit.
void Drawer::drawCurveToOpenGL(const GCurve& curve) const {
  const DrawerDCState& state = *m_pDCState;
  if (!state.camera || !state.camera->isRenderingContextCurrent()) return;
  double t0 = 0, t1 = 0;
  curve.getEndParams(&t0, &t1);
  const int pieces = curve.getDrawSegments();
  Trf pushed = m_view ? m_view->getPushedModelTrf() : Trf();
  if (state.lighting) glDisable(GL_LIGHTING);
  setGLColour(openGLColour());
  glBegin(GL_LINE_STRIP);
  for (int i = 0; i <= pieces; ++i) {
    const double t = i == pieces ? t1 : t0 + (t1 - t0) * i / pieces;
    Vec3 p = pushed.transformPoint(curve.evaluate(t));
    glVertex3d(p.x, p.y, p.z);
  }
  glEnd();
  if (state.lighting) glEnable(GL_LIGHTING);
}

// A face is a polygon in the element's colour, drawn as the polygon mode says; with hidden
// lines removed it also hides what lies behind it; its normal (Newell's, from its
// corners) lights it and, when normals are shown, stands on its centre as a short line.
void Drawer::drawFaceToOpenGL(const Vec3* points, int count) const {
  DrawerDCState& state = *m_pDCState;
  if (!state.camera || !state.camera->isRenderingContextCurrent()) return;
  Trf pushed = m_view ? m_view->getPushedModelTrf() : Trf();
  std::vector<Vec3> model(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) model[static_cast<size_t>(i)] = pushed.transformPoint(points[i]);
  Vec3 normal = newellAreaVector(model), centre{0, 0, 0};
  for (const Vec3& p : model) centre = vecAdd(centre, p);
  centre = vecScale(centre, 1.0 / static_cast<double>(model.size()));
  const double area2 = vecLength(normal);
  if (area2 <= 0) return;
  normal = vecScale(normal, 1.0 / area2);
  ++state.drawnFaces;
  const uint32_t colour = openGLColour();
  auto polygon = [&model] {
    glBegin(GL_POLYGON);
    for (const Vec3& p : model) glVertex3d(p.x, p.y, p.z);
    glEnd();
  };
  glNormal3d(normal.x, normal.y, normal.z);
  GLint mode[2] = {GL_FILL, GL_FILL};
  if (state.hiddenLineRemoval) {
    // Filled in the background a little behind its plane, so that its own outline and the
    // edges on it stay in front; then, unless the view fills its faces, its outline as
    // the polygon mode draws it.
    glGetIntegerv(GL_POLYGON_MODE, mode);
    const bool offset = glIsEnabled(GL_POLYGON_OFFSET_FILL) == GL_TRUE;
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (!offset) {
      glPolygonOffset(1.0f, 1.0f);
      glEnable(GL_POLYGON_OFFSET_FILL);
    }
    setGLColour(state.bkColor & 0x00FFFFFF);
    polygon();
    if (!offset) glDisable(GL_POLYGON_OFFSET_FILL);
    glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(mode[0]));
  }
  if (!state.hiddenLineRemoval || mode[0] != GL_FILL) {
    setGLColour(colour);
    polygon();
  }
  if (!state.showNormals) return;
  // As long as the side of a square of the face's area.
  const Vec3 tip = vecAdd(centre, vecScale(normal, std::sqrt(area2 / 2.0)));
  if (state.lighting) glDisable(GL_LIGHTING);
  setGLColour(colour);
  glBegin(GL_LINES);
  glVertex3d(centre.x, centre.y, centre.z);
  glVertex3d(tip.x, tip.y, tip.z);
  glEnd();
  if (state.lighting) glEnable(GL_LIGHTING);
}

void Drawer::applyOverride(DCLine& line) const {
  const DrawerDCState& state = *m_pDCState;
  line.m_colorId = state.overrideColour;
  line.m_lineStyleId = state.overrideLineStyle;
  line.m_perView = state.overridePerView;
  ColorData data;
  if (state.overrideColour.isValid() && state.styles &&
      state.styles->getColorTable().getColorData(state.overrideColour, &data)) {
    line.m_hasColour = true;
    line.m_colour = data.getColor();
  }
}
