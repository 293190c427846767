/// \file GStyle.h
/// The graphic style of a category: the pen its lines are drawn with and the colour, line
/// pattern and material they take from the document's style tables.
#pragma once

#include "tarnel/AObject.h"
#include "vospin/StyleIds.h"

#include <cstdint>

class GStyle : public AObject {
  DECLARE_SERIAL(GStyle)
public:
  GStyle() = default;
  GStyle(int32_t penNumber, ColorId color, LineStyleId lineStyle, MaterialId material)
      : m_penNumber(penNumber), m_colorId(color), m_lineStyleId(lineStyle), m_materialId(material) {
  }

  /// 0 to 16; the widths are in the document's PenWidthTable.
  int32_t getPenNumber() const { return m_penNumber; }
  void setPenNumber(int32_t pen) { m_penNumber = pen; }
  ColorId getColorId() const { return m_colorId; }
  void setColorId(ColorId id) { m_colorId = id; }
  LineStyleId getLineStyleId() const { return m_lineStyleId; }
  void setLineStyleId(LineStyleId id) { m_lineStyleId = id; }
  MaterialId getMaterialId() const { return m_materialId; }
  void setMaterialId(MaterialId id) { m_materialId = id; }

  friend bool operator==(const GStyle& a, const GStyle& b) {
    return a.m_penNumber == b.m_penNumber && a.m_colorId == b.m_colorId &&
           a.m_lineStyleId == b.m_lineStyleId && a.m_materialId == b.m_materialId;
  }

private:
  int32_t m_penNumber = 1;
  ColorId m_colorId;
  LineStyleId m_lineStyleId;
  MaterialId m_materialId;
};
