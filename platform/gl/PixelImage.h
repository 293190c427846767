/// \file PixelImage.h
/// A picture in memory: rows of pixels, the top row first, each pixel a colour in the
/// 0x00BBGGRR layout the drawing code uses for colours. It is saved and read as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class PixelImage {
public:
  PixelImage() = default;
  PixelImage(int width, int height, uint32_t colour = 0x00FFFFFF) { resize(width, height, colour); }

  /// A negative size is taken as 0.
  void resize(int width, int height, uint32_t colour = 0x00FFFFFF);
  void fill(uint32_t colour);
  int getWidth() const { return m_width; }
  int getHeight() const { return m_height; }
  bool isEmpty() const { return m_width == 0 || m_height == 0; }

  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
  /// Outside the picture, `at` answers 0 and `set` does nothing.
  uint32_t at(int x, int y) const { return contains(x, y) ? m_pixels[index(x, y)] : 0u; }
  void set(int x, int y, uint32_t colour) {
    if (contains(x, y)) m_pixels[index(x, y)] = colour;
  }
  uint32_t* row(int y) { return m_pixels.data() + static_cast<size_t>(y) * m_width; }
  const uint32_t* row(int y) const { return m_pixels.data() + static_cast<size_t>(y) * m_width; }
  /// How many pixels have the colour.
  long count(uint32_t colour) const;

  /// Writes an 8-bit RGB PNG file; false (and the reason in `error`) when it cannot.
  bool savePng(const std::string& path, std::string* error = nullptr) const;
  /// Reads a PNG file of any colour type; false when the file is missing or not a PNG.
  bool loadPng(const std::string& path, std::string* error = nullptr);

  bool operator==(const PixelImage& other) const {
    return m_width == other.m_width && m_height == other.m_height && m_pixels == other.m_pixels;
  }

private:
  int m_width = 0;
  int m_height = 0;
  std::vector<uint32_t> m_pixels;

  size_t index(int x, int y) const { return static_cast<size_t>(y) * m_width + x; }
};

/// The red, green and blue parts of a colour.
inline int colourRed(uint32_t c) { return c & 0xFF; }
inline int colourGreen(uint32_t c) { return (c >> 8) & 0xFF; }
inline int colourBlue(uint32_t c) { return (c >> 16) & 0xFF; }
inline uint32_t makeColour(int r, int g, int b) {
  return static_cast<uint32_t>(r & 0xFF) | (static_cast<uint32_t>(g & 0xFF) << 8) |
         (static_cast<uint32_t>(b & 0xFF) << 16);
}
