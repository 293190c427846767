/// \file DisplayInfo.h
/// The drawing record handed to views when an element's graphics change or go: the
/// graphics, so that a view can erase what it drew, and the element they belonged to.
#pragma once

#include "tarnel/ElementId.h"
#include "tarnel/Owner.h"
#include "vospin/GRep.h"

class DisplayInfo {
public:
  /// The record owns `grep` (which may be null).
  DisplayInfo(Owner<GRep> grep, ElementId elementId);
  DisplayInfo(DisplayInfo&&) noexcept = default;
  DisplayInfo& operator=(DisplayInfo&&) noexcept = default;

  GRep* getGRep() const { return m_pGRep.get(); }
  ElementId getElementId() const { return m_elementId; }
  /// Hands the graphics to the caller; the record then holds none.
  Owner<GRep> takeGRep() { return std::move(m_pGRep); }

private:
  Owner<GRep> m_pGRep;
  ElementId m_elementId;
};
