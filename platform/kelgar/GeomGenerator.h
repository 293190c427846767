/// \file GeomGenerator.h
/// The base of everything that generates an element's geometry: it carries the generator
/// id by which the geometry table credits each generated node to its maker.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/Err.h"

#include <cstdint>

struct FaceHist;

class GeomGenerator : public AObject {
  DECLARE_SERIAL(GeomGenerator)
public:
  GeomGenerator() = default;

  /// The generator's id within its element; -1 until the owner assigns one.
  int32_t getId() const { return m_id; }
  void setId(int32_t id) { m_id = id; }

  /// The history of the face this generator made under `geometryId`. A generator that
  /// keeps no more than its own id answers that it made the face.
  virtual Err getFaceHistForId(int geometryId, FaceHist* out) const;

private:
  int32_t m_id = -1;
};
