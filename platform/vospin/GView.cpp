/*
 * Combines a view's transforms, maps the page back to the model and keeps the stack of pushed
 * transforms. The combined transform is a stored product that the setters of its factors leave
 * alone, so setCombinedTrf must be called after them and before getModelRect.
 */
#include "vospin/GView.h"

#include "tarnel/Debug.h"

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
  // At a scale of 2, 4 page units become 2 model units; a scale of 0 or less would not divide
  // usefully, so the tolerance stays 4.
  return scale > 0.0 ? kPickPageEps / scale : kPickPageEps;
}

void GView::pushModelTrf(GView* view, const Trf& trf, int) {
  if (!view) return;
  // Each entry is the product of all pushes so far, so the top is the total and a pop restores the
  // previous one without an inverse.
  Trf total = view->m_pushed.empty() ? trf : view->m_pushed.back().compose(trf);
  view->m_pushed.push_back(total);
  ++view->m_pushCount;
}

void GView::popModelTrf(GView* view) {
  if (!view) return;
  DBG_ASSERT_MSG(!view->m_pushed.empty(), "a model transform popped that was never pushed");
  if (view->m_pushed.empty()) return;
  view->m_pushed.pop_back();
  ++view->m_popCount;
}

Trf GView::getPushedModelTrf() const { return m_pushed.empty() ? Trf() : m_pushed.back(); }
