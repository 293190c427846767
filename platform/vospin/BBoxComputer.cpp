/*
 * Adds the graphics, then their geometry if present, to one fresh box.
 */
#include "vospin/BBoxComputer.h"

#include "vospin/GRep.h"

Outline BBoxComputer::compute(const GRep& grep) const {
  Outline box;
  grep.addToBox(box);
  if (grep.getGeometry()) grep.getGeometry()->addToBox(box);
  return box;
}
