/*
 * Keeps pixels as packed rows of three bytes each and passes them to and from libpng one row at a
 * time. Writing and reading take the same path: open the file, make libpng's two structs, set the
 * jump point its errors return to, then handle the header and the rows. Each exit after the
 * structs exist must destroy them, while the file closes itself through its unique_ptr.
 */
#include "render/Ar3Image.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

// Negative sizes become 0. m_rgb is declared after the two sizes and so is built from the clamped
// values. The cast comes first to keep the product out of int: 40000 by 30000 pixels need
// 3,600,000,000 bytes.
Ar3Image::Ar3Image(int width, int height)
    : m_width(width > 0 ? width : 0), m_height(height > 0 ? height : 0),
      m_rgb(static_cast<size_t>(m_width) * m_height * 3, 0) {}

void Ar3Image::setPixel(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
  // The position is not checked, so x and y must lie inside the image. In an image 4 pixels wide,
  // column 1 of row 2 starts at byte (2 * 4 + 1) * 3 = 27.
  uint8_t* p = &m_rgb[index(x, y)];
  p[0] = r;
  p[1] = g;
  p[2] = b;
}

namespace {
struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
} // namespace

bool Ar3Image::writePng(const std::string& path, std::string* failure) const {
  auto fail = [&](const char* why) {
    if (failure) *failure = why;
    return false;
  };
  // Tested before fopen, because "wb" would already have emptied an existing file.
  if (empty()) return fail("the image is empty");
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return fail("the file cannot be opened for writing");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return fail("the PNG writer cannot be made");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return fail("the PNG writer cannot be made");
  }
  // No error handler was given above, so libpng reports a failure by jumping back here. The file
  // was opened before this point and is still closed on return.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return fail("the PNG file could not be written");
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(m_width), static_cast<png_uint_32>(m_height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < m_height; ++y) png_write_row(png, const_cast<png_bytep>(&m_rgb[index(0, y)]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only now, so a full disk can first show here. FileCloser
  // drops the result of fclose.
  if (std::fflush(file.get()) != 0) return fail("the PNG file could not be written");
  return true;
}

bool Ar3Image::readPng(const std::string& path, Ar3Image* out, std::string* failure) {
  auto fail = [&](const char* why) {
    if (failure) *failure = why;
    return false;
  };
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return fail("the file cannot be opened");
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return fail("the PNG reader cannot be made");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return fail("the PNG reader cannot be made");
  }
  // Locals the jump may return to are kept outside the protected region's changes.
  Ar3Image image;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return fail("the file is not a readable PNG image");
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  // Eight-bit RGB makes a decoded row exactly 3 * width bytes, the length of a row in m_rgb; a
  // wider format would write past it. The size limit holds the allocation to 16384 * 16384 * 3,
  // about 805 million bytes, whatever the header claims.
  if (png_get_bit_depth(png, info) != 8 || png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB ||
      width == 0 || height == 0 || width > 16384 || height > 16384) {
    png_destroy_read_struct(&png, &info, nullptr);
    return fail("the file is not an 8-bit RGB image of a readable size");
  }
  // Rows are decoded into the local image, and *out is assigned only after the last one, so a
  // failed read leaves it as it was.
  image = Ar3Image(static_cast<int>(width), static_cast<int>(height));
  for (png_uint_32 y = 0; y < height; ++y)
    png_read_row(png, &image.m_rgb[image.index(0, static_cast<int>(y))], nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  *out = std::move(image);
  return true;
}
