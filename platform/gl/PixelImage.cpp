/*
 * Holds a picture as one array of packed 32-bit colours, row after row, and moves it to and from
 * PNG files through libpng's simplified interface. The size and the array are set together in
 * resize, and saving relies on their agreement. Both directions pass through a buffer of three
 * bytes per pixel, so alpha is not kept.
 */
#include "gl/PixelImage.h"

#include <png.h>

#include <cstdio>
#include <memory>

void PixelImage::resize(int width, int height, uint32_t colour) {
  m_width = width < 0 ? 0 : width;
  m_height = height < 0 ? 0 : height;
  // Old pixels are discarded, not rescaled. The cast makes the product size_t, so large pictures
  // do not overflow int.
  m_pixels.assign(static_cast<size_t>(m_width) * m_height, colour);
}

void PixelImage::fill(uint32_t colour) { m_pixels.assign(m_pixels.size(), colour); }

long PixelImage::count(uint32_t colour) const {
  long n = 0;
  for (uint32_t p : m_pixels) n += p == colour;
  return n;
}

namespace {
struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
void setError(std::string* error, const char* text) {
  if (error) *error = text;
}
} // namespace

bool PixelImage::savePng(const std::string& path, std::string* error) const {
  if (isEmpty()) {
    setError(error, "an empty picture");
    return false;
  }
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    setError(error, "the file cannot be written");
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(m_width);
  image.height = static_cast<png_uint_32>(m_height);
  image.format = PNG_FORMAT_RGB;
  // A printed page is mostly one colour: the fast filters and compression write it in a
  // fraction of the time at a few percent more bytes.
  image.flags = PNG_IMAGE_FLAG_FAST;
  std::vector<unsigned char> rgb(static_cast<size_t>(m_width) * m_height * 3);
  unsigned char* out = rgb.data();
  for (const uint32_t pixel : m_pixels) {
    *out++ = static_cast<unsigned char>(colourRed(pixel));
    *out++ = static_cast<unsigned char>(colourGreen(pixel));
    *out++ = static_cast<unsigned char>(colourBlue(pixel));
  }
  // The row stride of 0 tells libpng that the rows follow each other without gaps.
  if (!png_image_write_to_stdio(&image, file.get(), 0, rgb.data(), 0, nullptr)) {
    setError(error, image.message);
    return false;
  }
  // Flushing pushes out buffered bytes, so a full disk shows up as false here instead of being
  // lost in the closer.
  return std::fflush(file.get()) == 0;
}

bool PixelImage::loadPng(const std::string& path, std::string* error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    setError(error, image.message);
    return false;
  }
  // Set after the header is read and before the size is computed: libpng then converts greyscale
  // or palette files to three bytes per pixel.
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    setError(error, image.message);
    png_image_free(&image);
    return false;
  }
  // Reached only after a complete decode, so a failed load leaves the earlier picture as it was.
  resize(static_cast<int>(image.width), static_cast<int>(image.height));
  for (size_t i = 0; i < m_pixels.size(); ++i)
    m_pixels[i] = makeColour(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  return true;
}
