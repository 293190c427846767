/// \file GRep.h
/// The graphics of an element: a group of nodes drawn for it with its object type, and the
/// geometry node its regeneration built. A symbol's (type's) graphics are a GSymbol.
#pragma once

#include "vospin/GNode.h"

#include <cstdint>

/// A group that draws one element.
class GElement : public GGroup {
  DECLARE_SERIAL(GElement)
public:
  /// Object type 3 marks model graphics; other values are the drawing modules' own.
  static constexpr int32_t kModelObjectType = 3;

  GElement() = default;

  int32_t getObjectType() const { return m_objectType; }
  void setObjectType(int32_t type) { m_objectType = type; }

private:
  int32_t m_objectType = 0;
};

/// An element's base graphics, owned by the element's record.
class GRep : public GElement {
  DECLARE_SERIAL(GRep)
public:
  GRep() = default;

  /// The geometry node (the geometry library's solids and curves), or null.
  GNode* getGeometry() const { return m_pGeometry.get(); }
  /// Takes `geometry`, deleting the node held before.
  void setGeometry(Owner<GNode> geometry) { m_pGeometry = std::move(geometry); }
  /// Hands the geometry node to the caller; the graphics then hold none.
  Owner<GNode> takeGeometry() { return std::move(m_pGeometry); }

private:
  Owner<GNode> m_pGeometry;
};

/// The graphics of a symbol, which instances place.
class GSymbol : public GRep {
  DECLARE_SERIAL(GSymbol)
public:
  GSymbol() = default;
};
