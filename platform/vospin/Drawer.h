/// \file Drawer.h
/// Draws graphics trees into a view. A drawer is made for a view and, while a tree is
/// walked, one for each node below the one of its parent: it knows whether the node shows
/// (object type, the view filters of its groups) and which element the node draws for.
/// Headless, what is drawn goes to a `DrawRecord` when the drawer has one.
#pragma once

#include "tarnel/ElementId.h"
#include "tarnel/VecMath.h"

#include <cstdint>
#include <vector>

struct DCLine;
class GCurve;
class GNode;
class GView;
class RenderGeometrySink;
struct DrawerDCState;

/// One curve as drawn: its ends in model coordinates after the view's pushed transforms,
/// and how many transforms were pushed when it was drawn.
struct DrawnCurve {
  ElementId m_element;
  /// The colour and line style drawn over the element's own (invalid: none).
  ElementId m_colorId;
  ElementId m_lineStyleId;
  int32_t m_tag = -1;
  bool m_arc = false;
  Vec3 m_start;
  Vec3 m_end;
  int m_depth = 0;
};

/// What a walk of drawers drew, in drawing order.
class DrawRecord {
public:
  const std::vector<DrawnCurve>& getCurves() const { return m_curves; }
  void add(const DrawnCurve& curve) { m_curves.push_back(curve); }
  void clear() { m_curves.clear(); }
  /// The curves drawn for `element`, in order.
  std::vector<DrawnCurve> curvesOf(ElementId element) const;

private:
  std::vector<DrawnCurve> m_curves;
};

class Drawer {
public:
  /// Object type 1 draws all graphics, 2 only annotation graphics, 3 only model graphics.
  static constexpr int32_t kAnyObjectType = 1;

  /// A drawer for `view`, a view of `viewType` looking along `direction` (null: not known,
  /// groups shown only in some directions are judged by the type alone).
  Drawer(GView* view, int32_t viewType, const Vec3* direction, int32_t objectType,
         DrawRecord* record = nullptr);
  /// The drawer of `node`, below the drawer of its parent.
  Drawer(const Drawer& parent, const GNode* node);

  GView* getView() const { return m_view; }
  int32_t getViewType() const { return m_viewType; }
  const Vec3* getDirection() const { return m_hasDirection ? &m_direction : nullptr; }
  int32_t getObjectType() const { return m_objectType; }
  DrawRecord* getRecord() const { return m_record; }

  /// Whether the node of this drawer shows: its parent's shows, an element's graphics are of
  /// the drawn object type, and a view filter accepts the view.
  bool isCurrentNodeVisible() const { return m_visible; }
  /// The element whose graphics are being drawn (invalid above them).
  ElementId getCurrentElementId() const { return m_element; }

  /// Draws `curve` (in the coordinates of the current node).
  void drawCurve(const GCurve& curve) const;

  // --- the rendering kind ---------------------------------------------------------------------
  /// API type 4 hands faces to a rendering document; the other kinds draw lines.
  static constexpr int32_t kRenderApiType = 4;
  int32_t getApiType() const { return m_apiType; }
  void setApiType(int32_t type) { m_apiType = type; }
  RenderGeometrySink* getRenderDoc() const { return m_renderDoc; }
  void setRenderDoc(RenderGeometrySink* doc) { m_renderDoc = doc; }
  /// A flat face (in the coordinates of the current node): for the rendering document,
  /// when this is a drawer of the rendering kind with a document, or drawn as a polygon
  /// with OpenGL; either only when the node shows.
  void drawRenderPolygon(const Vec3* points, int count) const;

  // --- drawing into a device context ----------------------------------------------------------
  /// The context state this drawer (and the drawers below it) draw into; not owned.
  void setDCState(DrawerDCState* state) { m_pDCState = state; }
  DrawerDCState* getDCState() const { return m_pDCState; }

private:
  void drawCurveToDC(const GCurve& curve) const;
  /// The overriding colour and line style of the context state into `line`.
  void applyOverride(DCLine& line) const;
  void drawCurveToOpenGL(const GCurve& curve) const;
  void drawFaceToOpenGL(const Vec3* points, int count) const;
  /// The colour OpenGL draws the current element's lines and faces in.
  uint32_t openGLColour() const;

  GView* m_view = nullptr;
  int32_t m_viewType = 0;
  Vec3 m_direction;
  bool m_hasDirection = false;
  int32_t m_objectType = kAnyObjectType;
  DrawRecord* m_record = nullptr;
  ElementId m_element;
  int32_t m_tag = -1;
  bool m_visible = true;
  int32_t m_apiType = 0;
  RenderGeometrySink* m_renderDoc = nullptr;
  DrawerDCState* m_pDCState = nullptr;
};
