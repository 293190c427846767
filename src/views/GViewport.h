/// \file GViewport.h
/// The graphics nodes of a viewport on a sheet: the box around the region its view takes,
/// and the title below it. Both look their viewport up when they draw, pick, export or
/// measure, so that they follow the view's outline and the viewport's type as they are now.
#pragma once

#include "model/ControlledDocAccess.h"
#include "tarnel/ElementId.h"
#include "tarnel/Outline.h"
#include "tarnel/Trf.h"
#include "vospin/GCurve.h"
#include "vospin/GNode.h"
#include "vospin/GPoint.h"
#include "vospin/GStyledGroup.h"

class Viewport;
class ViewportAttributes;

/// The view's projected outline moved by `offset`: where the viewport's view lies on the
/// sheet. Cleans the view first.
Outline computeViewOutline(const Viewport* viewport, const double* offset);

namespace views_detail {
Viewport* viewportOf(const ControlledDocAccess& cda, ElementId id);
ViewportAttributes* typeOf(const ControlledDocAccess& cda, const Viewport* viewport);
} // namespace views_detail

/// What the box and the title share: the document access, the viewport they belong to and
/// where the viewport's view lies on the sheet. `Node` is the graphics node each one is;
/// the members are stored by each under their own names.
template <class Node> class GViewportNode : public Node {
public:
  Viewport* getViewport() const { return views_detail::viewportOf(m_cda, m_viewportId); }
  ViewportAttributes* getViewportAttributes() const {
    return views_detail::typeOf(m_cda, getViewport());
  }

protected:
  GViewportNode() = default;
  GViewportNode(const ControlledDocAccess& cda, ElementId viewportId, const Vec3& viewportOffset)
      : m_cda(cda), m_viewportId(viewportId), m_viewportOffset(viewportOffset) {}

  /// The view's outline on the sheet; the viewport must exist.
  Outline viewOutline() const {
    Vec3 offset = m_viewportOffset;
    double o[3] = {offset.x, offset.y, offset.z};
    return computeViewOutline(getViewport(), o);
  }

  ControlledDocAccess m_cda;
  ElementId m_viewportId;
  GPoint m_viewportOffset;
};

/// The box: drawn when the viewport's type shows it, always picked (a hit moves the whole
/// viewport); exports nothing.
class GViewportBox : public GViewportNode<GNode> {
  DECLARE_SERIAL(GViewportBox)
public:
  GViewportBox() = default;
  /// An empty `extraBox` adds nothing to the box.
  GViewportBox(const ControlledDocAccess& cda, ElementId viewportId, const double* viewportOffset,
               const Outline& extraBox);
  ~GViewportBox() override;

  /// The view's outline on the sheet (with the extra box) widened by 0.01 on every side.
  Outline computeBoxOutline() const;

  void internalDraw(const Drawer& drawer) const override;
  void exportTo(const Exporter&) const override {}
  bool hitByRay(const Vec3& origin, const Vec3& direction, double tolerance, double* param,
                Vec3* point) const override;
  void addToBox(Outline& box) const override;

private:
  // An empty outline stands for none.
  Outline m_oExtraBox;
};

/// The title: the title tag type's graphics, hung below the view's lower left corner and
/// moved by the label offset, with an optional extension line to the view's right edge.
/// Its style is the category of view titles.
class GViewportLabel : public GViewportNode<GStyledGroup> {
  DECLARE_SERIAL(GViewportLabel)
public:
  GViewportLabel() = default;
  /// The viewport, its type, its drawing, the drawing's drafting viewport and the sheet's
  /// view must exist.
  GViewportLabel(const ControlledDocAccess& cda, ElementId viewportId, const double* viewportOffset,
                 const double* labelOffset);
  ~GViewportLabel() override;

  /// "Show Title": never, always, or when the sheet holds at least two placed views.
  bool isShown() const;
  bool isExtensionLineShown() const;
  /// The translation to the title's origin on the sheet.
  Trf getTitleTrf() const;
  /// The extension line in the title's frame: along its baseline to the view's right edge.
  GLine getExtensionLine() const;

  void internalDraw(const Drawer& drawer) const override;
  void exportTo(const Exporter& exporter) const override;
  /// Not picked when not shown; the children in the title's frame.
  bool getPickFrame(Trf* frame) const override;
  /// The extension line, in the title's frame.
  bool hitByRay(const Vec3& origin, const Vec3& direction, double tolerance, double* param,
                Vec3* point) const override;
  /// The children's box in the title's place; nothing when not shown.
  void addToBox(Outline& box) const override;

private:
  GPoint m_labelOffset;
  GPoint m_systemOffset;
};
