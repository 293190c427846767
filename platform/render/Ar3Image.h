/// \file Ar3Image.h
/// An image of 8-bit RGB pixels, rows from the top, and its writing as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Ar3Image {
public:
  Ar3Image() = default;
  Ar3Image(int width, int height);

  int width() const { return m_width; }
  int height() const { return m_height; }
  bool empty() const { return m_width == 0 || m_height == 0; }
  /// The pixel at column x, row y (from the top): its red, green and blue.
  const uint8_t* pixel(int x, int y) const { return &m_rgb[index(x, y)]; }
  void setPixel(int x, int y, uint8_t r, uint8_t g, uint8_t b);
  const std::vector<uint8_t>& data() const { return m_rgb; }

  /// Writes the image as a PNG file; false (with the reason) when it cannot.
  bool writePng(const std::string& path, std::string* failure) const;
  /// Reads a PNG file written by writePng (8-bit RGB); false when it is not one.
  static bool readPng(const std::string& path, Ar3Image* out, std::string* failure);

private:
  size_t index(int x, int y) const { return (static_cast<size_t>(y) * m_width + x) * 3; }

  int m_width = 0;
  int m_height = 0;
  std::vector<uint8_t> m_rgb;
};
