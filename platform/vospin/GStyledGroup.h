/// \file GStyledGroup.h
/// A group drawn in the style of a category (a line style such as a dashed thin pixel line,
/// or an element category), with the graphics library's node flags.
#pragma once

#include "tarnel/ElementId.h"
#include "vospin/GNode.h"

#include <cstdint>

class GStyledGroup : public GGroup {
  DECLARE_SERIAL(GStyledGroup)
public:
  GStyledGroup() = default;
  /// `style` is the category whose style the sub-nodes take; invalid for the parent's.
  explicit GStyledGroup(ElementId style, uint32_t flags = 0) : m_styleId(style), m_flags(flags) {}

  ElementId getStyleId() const { return m_styleId; }
  void setStyleId(ElementId id) { m_styleId = id; }
  uint32_t getFlags() const { return m_flags; }
  void setFlags(uint32_t set, uint32_t clear) { m_flags = (m_flags | set) & ~clear; }

private:
  ElementId m_styleId;
  uint32_t m_flags = 0;
};
