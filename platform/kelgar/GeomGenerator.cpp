#include "kelgar/GeomGenerator.h"

#include "kelgar/Face.h"
#include "tarnel/ADDTable.h"

IMPLEMENT_SERIAL(GeomGenerator, AObject)

ADDTable GeomGenerator::describe() { return ADDTable(1).field<&GeomGenerator::m_id>("m_id"); }

Err GeomGenerator::getFaceHistForId(int geometryId, FaceHist* out) const {
  if (out) *out = FaceHist{m_id, geometryId};
  return ErrSuccess;
}
