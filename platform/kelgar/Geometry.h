/// \file Geometry.h
/// An element's generated geometry as one node of its graphics: a group whose sub-nodes are
/// the faces, edges and curves the element's geometry steps made.
#pragma once

#include "vospin/GNode.h"

class ADumpContext;

class Geometry : public GGroup {
  DECLARE_SERIAL(Geometry)
public:
  Geometry() = default;

  /// One line naming the geometry and how many nodes it holds.
  virtual void dump(ADumpContext& ctx) const;
};
