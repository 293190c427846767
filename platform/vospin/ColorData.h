/// \file ColorData.h
/// One named colour of a document's colour table, with its value as red, green and blue
/// bytes in one integer (0x00BBGGRR, red in the lowest byte).
#pragma once

#include "tarnel/AObject.h"
#include "tarnel/AString.h"

#include <cstdint>

/// The colour value of red, green and blue (0 to 255 each).
constexpr uint32_t makeColorValue(uint8_t red, uint8_t green, uint8_t blue) {
  return uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16;
}

class ColorData {
  DECLARE_VALUE_CLASS(ColorData)
public:
  ColorData() = default;
  ColorData(const AString& name, uint32_t color) : m_name(name), m_color(color) {}

  const AString& getName() const { return m_name; }
  void setName(const AString& name) { m_name = name; }
  uint32_t getColor() const { return m_color; }
  void setColor(uint32_t color) { m_color = color; }
  uint8_t getRed() const { return uint8_t(m_color & 0xFF); }
  uint8_t getGreen() const { return uint8_t(m_color >> 8 & 0xFF); }
  uint8_t getBlue() const { return uint8_t(m_color >> 16 & 0xFF); }

  friend bool operator==(const ColorData&, const ColorData&) = default;

private:
  AString m_name;
  uint32_t m_color = 0;
};
