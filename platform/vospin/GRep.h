/// \file GRep.h
/// The graphics of an element: a group of nodes drawn for it with its object type, and the
/// geometry node its regeneration built. A symbol's (type's) graphics are a GSymbol.
#pragma once

#include "tarnel/ElementId.h"
#include "tarnel/Outline.h"
#include "vospin/GNode.h"
#include "vospin/GStyledGroup.h"

#include <cstdint>

/// A group that draws one element: in the style of the element's category, or of the
/// category its root names (a crop boundary, a thin pixel line), with the root's flags.
class GElement : public GStyledGroup {
  DECLARE_SERIAL(GElement)
public:
  /// Object type 3 marks model graphics; other values are the drawing modules' own.
  static constexpr int32_t kModelObjectType = 3;

  GElement() = default;

  int32_t getObjectType() const { return m_objectType; }
  void setObjectType(int32_t type) { m_objectType = type; }

private:
  int32_t m_objectType = 0;
};

class BBoxComputer;
class GPick;
class Picker;
template <class T> class Arr;

/// An element's base graphics, owned by the element's record.
class GRep : public GElement {
  DECLARE_SERIAL(GRep)
public:
  GRep() = default;

  /// The geometry node (the geometry library's solids and curves), or null.
  GNode* getGeometry() const { return m_pGeometry.get(); }
  /// Takes `geometry`, deleting the node held before.
  void setGeometry(Owner<GNode> geometry) { m_pGeometry = std::move(geometry); }
  /// Hands the geometry node to the caller; the graphics then hold none.
  Owner<GNode> takeGeometry() { return std::move(m_pGeometry); }

  /// The element the graphics were made for (-1 until stamped).
  ElementId getElementId() const { return m_elementId; }
  void setElementId(ElementId id) { m_elementId = id; }
  /// The bounding box, set by `setBBox`; empty until then.
  const Outline& getBBox() const { return m_bbox; }
  bool hasBBox() const { return !m_bbox.isEmpty(); }
  void setBBox(const BBoxComputer& computer);
  void setBBox(const Outline& box) { m_bbox = box; }

  /// Adds the hits of the picker on these graphics to `hits`: point picks per leaf node
  /// that the ray passes near, area picks once for the whole graphics when they lie in
  /// the area (or cross it, for a crossing pick). `notTarget` and `showSecret` are the
  /// caller's target and secret-node flags, passed on to the hits.
  void pick(Picker& picker, bool notTarget, bool showSecret, Arr<GPick>& hits) const;

  /// Pre-highlighted as its bounding box rather than its curves (not stored).
  bool getBoxPrehilite() const { return m_boxPrehilite; }
  void setBoxPrehilite(bool on) { m_boxPrehilite = on; }

private:
  Owner<GNode> m_pGeometry;
  ElementId m_elementId;
  Outline m_bbox;
  bool m_boxPrehilite = false;
};

/// The graphics of a symbol, which instances place.
class GSymbol : public GRep {
  DECLARE_SERIAL(GSymbol)
public:
  GSymbol() = default;
};
