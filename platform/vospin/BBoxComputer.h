/// \file BBoxComputer.h
/// Computes the bounding box of graphics: the extent of every node, geometry included.
#pragma once

#include "tarnel/Outline.h"

class GRep;

class BBoxComputer {
public:
  BBoxComputer() = default;
  virtual ~BBoxComputer() = default;
  /// The box of the nodes and of the geometry node; empty for graphics without extent.
  virtual Outline compute(const GRep& grep) const;
};
