/// \file ViewDisplayMgr.h
/// The display settings of a view (how polygons are drawn, whether the window draws
/// through the operating system's drawing calls), the categories a view hides, and the
/// style overrider that colours every element while documents are merged.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/ElementId.h"
#include "tarnel/QelSet.h"

#include <cstdint>

class StyleSettings;

/// Polygon modes of the drawing library.
namespace PolygonMode {
inline constexpr int32_t kPoint = 6912;
inline constexpr int32_t kLine = 6913;
inline constexpr int32_t kFill = 6914; ///< filled, shaded polygons
} // namespace PolygonMode

/// How a view's window shows the model: 5 is the raytraced image of the rendering library;
/// the other kinds are drawn by the drawing library.
enum ViewDisplayRenderType : int32_t { VDRT_Drawn = 0, VDRT_Raytraced = 5 };

class ViewDisplayMgr : public AObject {
  DECLARE_SERIAL(ViewDisplayMgr)
public:
  ViewDisplayMgr() = default;
  int32_t getPolygonMode() const { return m_polygonMode; }
  void setPolygonMode(int32_t mode) { m_polygonMode = mode; }
  bool getUseGDI() const { return m_useGDI; }
  void setUseGDI(bool on) { m_useGDI = on; }
  int32_t getViewDisplayRenderType() const { return m_renderType; }
  void setViewDisplayRenderType(int32_t type) { m_renderType = type; }
  /// The view's model graphics are drawn with OpenGL.
  bool getUseOpenGL() const { return m_useOpenGL; }
  void setUseOpenGL(bool on) { m_useOpenGL = on; }
  /// OpenGL's switches: the document's lights, the polygons' normals shown, hidden-line
  /// removal.
  bool getLighting() const { return m_lighting; }
  void setLighting(bool on) { m_lighting = on; }
  bool getShowNormals() const { return m_showNormals; }
  void setShowNormals(bool on) { m_showNormals = on; }
  bool getHiddenLineRemoval() const { return m_hiddenLineRemoval; }
  void setHiddenLineRemoval(bool on) { m_hiddenLineRemoval = on; }

private:
  int32_t m_polygonMode = PolygonMode::kLine;
  bool m_useGDI = false;
  int32_t m_renderType = VDRT_Drawn;
  bool m_useOpenGL = true;
  // Stored from version 2 on; older data reads all three as off.
  bool m_lighting = false;
  bool m_showNormals = false;
  bool m_hiddenLineRemoval = false;
};

/// The categories hidden in one view: all annotation categories, all model categories,
/// and a set of single categories and subcategories.
class IckyExcludedCategoriesSetPtrWrapper : public AObject {
  DECLARE_SERIAL(IckyExcludedCategoriesSetPtrWrapper)
public:
  IckyExcludedCategoriesSetPtrWrapper() = default;
  /// Whether `category` is hidden: it is in the set, its group is hidden, or its parent (in
  /// the settings' table) is in the set. Invalid ids are never hidden; without settings
  /// only the set is asked.
  bool isExcluded(const StyleSettings* settings, ElementId category) const;
  const qel::Set<ElementId>& getSet() const { return m_set; }
  qel::Set<ElementId>& getSetForWrite() { return m_set; }
  void setExclusionSet(const qel::Set<ElementId>& set) { m_set = set; }

  bool getAllAnnotationHidden() const { return m_allAnnotationHidden; }
  bool getAllModelHidden() const { return m_allModelHidden; }
  void setAllAnnotationHidden(bool hidden) { m_allAnnotationHidden = hidden; }
  void setAllModelHidden(bool hidden) { m_allModelHidden = hidden; }

private:
  // Stored from version 2 on; older data reads both as false.
  bool m_allAnnotationHidden = false;
  bool m_allModelHidden = false;
  qel::Set<ElementId> m_set;
};

/// How one element is drawn over its own style: a colour and a line style (-1: as its
/// style says), a value kept for the caller (-1), whether the element is a view to be
/// marked, and an element whose style is borrowed (-1: none).
struct StyleOverridingInfo {
  ElementId m_colorId;
  ElementId m_lineStyleId;
  int m_extra = -1;
  int m_perView = 0;
  ElementId m_styleElementId;
};

/// Applied by every view of a document while it is merged; its working is the merge's own.
/// `view` is the view element being drawn (a model element), `id` the
/// element drawn in it; the caller owns the answer.
class StyleOverrider {
public:
  virtual ~StyleOverrider() = default;
  virtual StyleOverridingInfo* getOverridingInfo(const AObject* /*view*/, ElementId /*id*/,
                                                 bool /*highlight*/) {
    return new StyleOverridingInfo;
  }
};
