/// \file IdentifierSource.h
/// The 32-bit counter from which a document hands out new element ids.
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/ElementId.h"

class IdentifierSource : public AObject {
  DECLARE_SERIAL(IdentifierSource)
public:
  IdentifierSource() = default;
  explicit IdentifierSource(int32_t last) : m_last(last) {}

  /// The last id handed out; the next one is this plus one.
  int32_t last() const { return m_last; }
  void setLast(int32_t last) { m_last = last; }
  ElementId next() { return ElementId(++m_last); }

private:
  int32_t m_last = -1;
};
