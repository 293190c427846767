/// \file GView.h
/// The chain of transforms that places a model view in a window: model to projection (the
/// view's frame and scale), projection to page (zoom and pan) and the two combined.
#pragma once

#include "tarnel/Trf.h"
#include "tarnel/VecMath.h"

#include <cstdint>
#include <vector>

class GView {
public:
  /// The model-to-projection transform and its scale.
  const Trf& getModelToProjTrf() const { return m_modelToProj; }
  void setModelToProjTrf(const Trf& trf) { m_modelToProj = trf; }
  double getModelToProjScale() const { return m_modelToProjScale; }
  void setModelToProjScale(double scale) { m_modelToProjScale = scale; }

  /// The projection-to-page transform (axis vectors: the zoom; origin: the pan).
  const Trf& getProjToPageTrf() const { return m_projToPage; }
  Trf& getProjToPageTrfForWrite() { return m_projToPage; }
  void setProjToPageTrf(const Trf& trf) { m_projToPage = trf; }
  double getProjToPageScale() const { return m_projToPageScale; }
  void setProjToPageScale(double scale) { m_projToPageScale = scale; }

  /// The projection-to-page transform applied after the model-to-projection one.
  void setCombinedTrf();
  const Trf& getModelToPageTrf() const { return m_modelToPage; }
  double getModelToPageScale() const { return m_modelToProjScale * m_projToPageScale; }

  double getPageToMMScale() const { return m_pageToMM; }
  void setPageToMMScale(double scale) { m_pageToMM = scale; }
  /// The window's rectangle in page coordinates.
  void setPageRect(const Vec3& leftBottom, const Vec3& rightTop);
  Vec3 getPageLeftBottom() const { return m_pageLeftBottom; }
  Vec3 getPageRightTop() const { return m_pageRightTop; }
  /// The page rectangle mapped back into the model (its two corners).
  void getModelRect(Vec3* leftBottom, Vec3* rightTop) const;
  /// The pick tolerance (a few page units) in model units.
  double getModelPickEps() const;

  /// The depth scale of a perspective projection (1 unless set).
  double getDepthScale() const { return m_depthScale; }
  void setDepthScale(double scale) { m_depthScale = scale; }
  int getProjectionMethodType() const { return m_projectionMethod; }
  void setProjectionMethodType(int type) { m_projectionMethod = type; }
  int32_t getViewType() const { return m_viewType; }
  void setViewType(int32_t type) { m_viewType = type; }
  const void* getCanvasPenSet() const { return m_penSet; }
  void setCanvasPenSet(const void* pens) { m_penSet = pens; }

  /// Transforms pushed while drawing a node's content in its own frame (a title placed on
  /// a sheet, say): drawn points go through the pushed transforms, the last pushed first,
  /// then on to the page. Every push is matched by a pop; popping more than was pushed is
  /// refused.
  static void pushModelTrf(GView* view, const Trf& trf, int flags);
  static void popModelTrf(GView* view);
  int getModelTrfDepth() const { return static_cast<int>(m_pushed.size()); }
  /// The product of the pushed transforms (the identity when none is pushed).
  Trf getPushedModelTrf() const;
  /// How many pushes and pops were made since the view was made.
  int getModelTrfPushCount() const { return m_pushCount; }
  int getModelTrfPopCount() const { return m_popCount; }

  /// 0 draw, 1 undraw (what is drawn removes what draw mode 0 drew); returns the mode
  /// before.
  int setDrawMode(int mode) {
    int before = m_drawMode;
    m_drawMode = mode;
    return before;
  }
  int getDrawMode() const { return m_drawMode; }

  /// Page units a pick may miss by.
  static constexpr double kPickPageEps = 4.0;

private:
  Trf m_modelToProj;
  double m_modelToProjScale = 1.0;
  Trf m_projToPage;
  double m_projToPageScale = 1.0;
  Trf m_modelToPage;
  double m_pageToMM = 0.25;
  Vec3 m_pageLeftBottom;
  Vec3 m_pageRightTop;
  double m_depthScale = 1.0;
  int m_projectionMethod = 1;
  int32_t m_viewType = 0;
  const void* m_penSet = nullptr;
  std::vector<Trf> m_pushed;
  int m_pushCount = 0;
  int m_popCount = 0;
  int m_drawMode = 0;
};
