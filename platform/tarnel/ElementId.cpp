/*
 * Builds ElementId's runtime class on first request and registers the class.
 */
#include "tarnel/ElementId.h"

#include "tarnel/AObject.h"

const ARuntimeClass& ElementId::classInfo() {
  static const ARuntimeClass c = ARuntimeClass::forLeaf("ElementId", sizeof(ElementId));
  return c;
}

ZOLMO_REGISTER_CLASS(ElementId)
