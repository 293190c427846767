/// \file Face.h
/// One face of an element's generated solid, as a node of its geometry, and the record of
/// where a face came from (its face history).
#pragma once

#include "vospin/GNode.h"

#include <cstdint>

class Face : public GNode {
  DECLARE_SERIAL(Face)
public:
  Face() = default;
};

/// Which geometry step made a face, and under which geometry id it stands in the table.
struct FaceHist {
  int32_t m_generatorId = -1;
  int32_t m_geometryId = -1;
  friend bool operator==(const FaceHist&, const FaceHist&) = default;
};
