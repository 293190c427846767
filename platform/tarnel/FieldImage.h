/// \file FieldImage.h
/// A compact image of a model in memory: the values of every stored field of a value (and
/// of everything it owns) in data-dictionary order, written by a direct walk over the typed
/// fields, without the class descriptions of a stream. Images are for this process only:
/// they name classes and the objects outside the model by address. An image is read back
/// into a fresh copy, and two images of models that hold the same stored values are equal
/// byte for byte, so that a model can be compared with the one an image was taken of.
#pragma once

#include "tarnel/AObject.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

class FieldImage {
public:
  FieldImage() = default;
  FieldImage(FieldImage&&) noexcept = default;
  FieldImage& operator=(FieldImage&&) noexcept = default;

  /// The image of `root`, a value of class `cls` (with a data dictionary; an AObject* for
  /// object classes, whose own class `cls` must then be), and of what it owns. References between the objects of the model lead to their copies when the image
  /// is read; references that lead outside keep pointing where they did. An empty image
  /// when the model cannot be taken (a field kind the walk does not take, such as a set
  /// of values that hold references); `why` then says why.
  static FieldImage capture(const void* root, const ARuntimeClass& cls, std::string* why = nullptr);

  /// Reads the image over `target`, a value of the class it was taken of (default state
  /// expected): owned objects are created anew, then the post-read steps run as they run
  /// for a copy read from a stream.
  void restore(void* target) const;

  /// Whether the image of `root` (of the class this image was taken of) would be this
  /// image, without keeping it: the model holds equal stored values (doubles compared bit
  /// for bit) and refers to the same objects outside.
  bool matches(const void* root) const;

  bool isEmpty() const { return !m_block; }
  const ARuntimeClass* rootClass() const;
  /// The bytes of the fields.
  size_t size() const;
  /// The heap bytes the image keeps.
  size_t heapBytes() const;

  /// The same bytes: the models hold equal stored values.
  bool sameAs(const FieldImage& other) const;

  // Packed images: the bytes of an image without its zero and all-ones bytes, which a few
  // bits a word put back (the fields of an element are mostly unset ids, zeros and small
  // numbers), about half the size, for a holder that keeps them in storage of its own. A
  // packed image does not name its class: its holder passes the class it was taken of. Two
  // packed images of one class are equal byte for byte exactly when their images are.

  /// The packed image of `root`, as capture takes it; the bytes stay valid until the next
  /// packing on this thread. Empty when the model cannot be taken.
  static std::span<const unsigned char> capturePacked(const void* root, const ARuntimeClass& cls);
  /// Reads a packed image of class `cls` over `target`, as restore does.
  static void restorePacked(std::span<const unsigned char> packed, const ARuntimeClass& cls,
                            void* target);
  /// Whether the image of `root` would be the one packed, as matches answers.
  static bool matchesPacked(std::span<const unsigned char> packed, const ARuntimeClass& cls,
                            const void* root);

private:
  // One block: the root's class, the size, then the bytes.
  struct Header {
    const ARuntimeClass* cls;
    uint32_t size;
    /// Where the image holds the probed run (see FieldImage.cpp), or 0.
    uint32_t probe;
  };
  const Header* header() const { return reinterpret_cast<const Header*>(m_block.get()); }
  const unsigned char* bytes() const { return m_block.get() + sizeof(Header); }

  std::unique_ptr<unsigned char[]> m_block;
};
