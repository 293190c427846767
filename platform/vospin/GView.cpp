#include "vospin/GView.h"

void GView::setCombinedTrf() { m_modelToPage = m_projToPage.compose(m_modelToProj); }

void GView::setPageRect(const Vec3& leftBottom, const Vec3& rightTop) {
  m_pageLeftBottom = leftBottom;
  m_pageRightTop = rightTop;
}

void GView::getModelRect(Vec3* leftBottom, Vec3* rightTop) const {
  Trf back = m_modelToPage.inverse();
  if (leftBottom) *leftBottom = back.transformPoint(m_pageLeftBottom);
  if (rightTop) *rightTop = back.transformPoint(m_pageRightTop);
}

double GView::getModelPickEps() const {
  double scale = getModelToPageScale();
  return scale > 0.0 ? kPickPageEps / scale : kPickPageEps;
}
