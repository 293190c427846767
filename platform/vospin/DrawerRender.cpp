// Flat faces: the drawer of the rendering kind hands them to the rendering document in
// model coordinates; an OpenGL drawer draws them as polygons.

#include "vospin/Drawer.h"

#include "vospin/DrawerDC.h"
#include "vospin/GView.h"
#include "vospin/RenderGeometrySink.h"

#include <vector>

void Drawer::drawRenderPolygon(const Vec3* points, int count) const {
  if (!m_visible || !points || count < 3) return;
  if (m_pDCState && m_pDCState->apiType == GraphicsAPI::kOpenGL) {
    drawFaceToOpenGL(points, count);
    return;
  }
  if (m_apiType != kRenderApiType || !m_renderDoc) return;
  Trf pushed = m_view ? m_view->getPushedModelTrf() : Trf();
  std::vector<Vec3> model(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) model[static_cast<size_t>(i)] = pushed.transformPoint(points[i]);
  m_renderDoc->addRenderPolygon(model.data(), count, m_element);
}
