/// \file GraphicsItems.h
/// A flat list of what a graphics tree draws, for tests that check graphics point by
/// point: lines and polylines with their tag and the style of the group around them, and
/// grips with their tag, bitmap and command.
#pragma once

#include "tarnel/VecMath.h"
#include "vospin/GBitmap.h"
#include "vospin/GCurve.h"
#include "vospin/GNode.h"
#include "vospin/GPolyLine.h"
#include "vospin/GStyledGroup.h"

#include <cmath>
#include <vector>

struct GItem {
  enum Kind { Line, Poly, Grip } kind;
  std::vector<Vec3> points;
  int tag = -1;
  int style = -1; ///< the category style of the nearest styled group, -1 none
  int bitmap = 0;
  int command = 0;
  bool option = false;
};

inline void collectItems(const GNode* node, int style, std::vector<GItem>& out) {
  if (auto* styled = dynamic_cast<const GStyledGroup*>(node))
    if (styled->getStyleId().isValid()) style = styled->getStyleId().asInt();
  if (auto* group = dynamic_cast<const GGroup*>(node)) {
    for (int i = 0; i < group->getNodeCount(); ++i) collectItems(group->getNode(i), style, out);
  } else if (auto* poly = dynamic_cast<const GPolyLine*>(node)) {
    GItem item{GItem::Poly, {}, poly->getTag(), style};
    for (int i = 0; i < poly->getNumPoints(); ++i) item.points.push_back(poly->getPoint(i));
    item.option = poly->getPolylineOption();
    out.push_back(item);
  } else if (auto* line = dynamic_cast<const GLine*>(node)) {
    out.push_back(GItem{GItem::Line, {line->getStart(), line->getEnd()}, line->getTag(), style});
  } else if (auto* grip = dynamic_cast<const GBitmap*>(node)) {
    GItem item{GItem::Grip, {grip->getPoint()}, grip->getTag(), style};
    item.bitmap = grip->getResourceId();
    item.command = grip->getControlCommand();
    out.push_back(item);
  }
}

inline std::vector<GItem> itemsOf(const GNode* node) {
  std::vector<GItem> out;
  if (node) collectItems(node, -1, out);
  return out;
}

inline int countKind(const std::vector<GItem>& items, GItem::Kind kind) {
  int n = 0;
  for (const GItem& i : items) n += i.kind == kind;
  return n;
}

/// The first item of `kind` with `tag`, or null.
inline const GItem* findTagged(const std::vector<GItem>& items, GItem::Kind kind, int tag) {
  for (const GItem& i : items)
    if (i.kind == kind && i.tag == tag) return &i;
  return nullptr;
}

/// Whether some line runs from a to b (either way round).
inline bool hasLine(const std::vector<GItem>& items, const Vec3& a, const Vec3& b, int style = 0) {
  for (const GItem& i : items)
    if (i.kind == GItem::Line && (style == 0 || i.style == style) &&
        ((almostEqual(i.points[0], a) && almostEqual(i.points[1], b)) ||
         (almostEqual(i.points[0], b) && almostEqual(i.points[1], a))))
      return true;
  return false;
}

inline bool allFinite(const std::vector<GItem>& items) {
  for (const GItem& i : items)
    for (const Vec3& p : i.points)
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  return true;
}
