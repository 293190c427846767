/// \file RenderGeometrySink.h
/// Where a drawer of the rendering kind (API type 4) hands the faces it walks: a rendering
/// document takes each face as a polygon in model coordinates.
#pragma once

#include "tarnel/ElementId.h"
#include "tarnel/VecMath.h"

class RenderGeometrySink {
public:
  virtual ~RenderGeometrySink() = default;
  /// A flat polygon of `count` points (at least three), drawn for `element`.
  virtual void addRenderPolygon(const Vec3* points, int count, ElementId element) = 0;
};
