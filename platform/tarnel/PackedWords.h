/// \file PackedWords.h
/// The word steps of packed field images (the layout is described in FieldImage.cpp): an
/// image's bytes eight at a time, each word reduced to the bytes that are neither 0 nor
/// 0xFF, and back. One set of steps moves the kept bytes one at a time and runs anywhere;
/// the other moves them with one byte shuffle and is built in PackedWordsShuffled.cpp for
/// processors that have it. Both write the same bytes.
///
/// For the two image sources only. The steps are templates over their lanes, instantiated
/// in each source with lanes of its own, so that no code built for the shuffling processor
/// is shared with the plain build.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace packed_words {

// The words are read and written as they lie in memory; the lowest byte of a word is the
// first.
static_assert(std::endian::native == std::endian::little, "packed images are read by words");

constexpr size_t kGroupWords = 8;

/// For the bits of a byte: how many are set, and for each bit j how many set bits lie
/// below it, the place among the kept bytes of a word of byte j.
struct ByteRanks {
  uint8_t count = 0;
  uint8_t below[8] = {};
};

struct Tables {
  ByteRanks ranks[256] = {};
  /// The bits set in each byte.
  uint8_t count[256] = {};
  /// Byte j all ones for each bit j set.
  uint64_t spread[256] = {};
  /// The shuffles that take the kept bytes of a word down to its start (byte r: where the
  /// r-th kept byte lies) and back up to their places (byte j: the place among the kept
  /// bytes of byte j); 0x80 clears a byte.
  uint64_t compact[256] = {};
  uint64_t expand[256] = {};
};

constexpr Tables makeTables() {
  Tables t{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    ByteRanks& ranks = t.ranks[bits];
    for (unsigned j = 0; j < 8; ++j) {
      ranks.below[j] = ranks.count;
      uint64_t expandByte = 0x80;
      if (bits >> j & 1) {
        t.spread[bits] |= uint64_t(0xFF) << (8 * j);
        t.compact[bits] |= uint64_t(j) << (8 * ranks.count);
        expandByte = ranks.count;
        ranks.count = uint8_t(ranks.count + 1);
      }
      t.expand[bits] |= expandByte << (8 * j);
    }
    for (unsigned r = ranks.count; r < 8; ++r) t.compact[bits] |= uint64_t(0x80) << (8 * r);
    t.count[bits] = ranks.count;
  }
  return t;
}
inline constexpr Tables kTables = makeTables();

static inline uint64_t load8(const unsigned char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}
/// 0x80 in each byte of `w` that is zero, nothing elsewhere (no carry crosses a byte).
static inline uint64_t zeroBytes(uint64_t w) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  return ~(((w & kLow7) + kLow7) | w | kLow7);
}
/// Bit j from the high bit of byte j.
static inline unsigned byteBits(uint64_t highBits) {
  return static_cast<unsigned>(((highBits >> 7) * 0x0102040810204080ull) >> 56);
}

/// A word of an image as packing keeps it: which bytes are kept and how many, which are
/// 0xFF, and the kept bytes in order from the lowest, zeros above them.
struct PackedWord {
  unsigned kept;
  unsigned count;
  unsigned ones;
  uint64_t bytes;
};

/// Moves the kept bytes one at a time.
struct PlainLanes {
  /// The eight bytes at `p`, packed.
  static PackedWord pack(const unsigned char* p) {
    const uint64_t w = load8(p);
    const unsigned ones = byteBits(zeroBytes(~w));
    const unsigned kept = ~(byteBits(zeroBytes(w)) | ones) & 0xFF;
    const ByteRanks& ranks = kTables.ranks[kept];
    const uint64_t keptBytes = w & kTables.spread[kept];
    uint64_t packed = 0;
    for (unsigned j = 0; j < 8; ++j)
      packed |= ((keptBytes >> (8 * j)) & 0xFF) << (8 * ranks.below[j]);
    return {kept, ranks.count, ones, packed};
  }
  /// The word whose bytes set in `kept` are those of `packed` in order, zeros elsewhere.
  static uint64_t expand(uint64_t packed, unsigned kept) {
    const ByteRanks& ranks = kTables.ranks[kept];
    uint64_t w = 0;
    for (unsigned j = 0; j < 8; ++j) w |= ((packed >> (8 * ranks.below[j])) & 0xFF) << (8 * j);
    return w & kTables.spread[kept];
  }
};

/// Where packing put the word and the group that hold the probed run.
struct PackedPlaces {
  size_t group = 0;
  size_t word = 0;
};

/// Packs the `size` bytes at `raw` (the last word filled up with zeros) into `out`, which
/// has room for ten bytes a word, one a group and eight more; returns the bytes written.
template <class Lanes>
static size_t packWords(const unsigned char* raw, size_t size, size_t probeAt, unsigned char* out,
                        PackedPlaces* places) {
  const size_t words = (size + 7) / 8;
  const size_t probeWord = probeAt / 8;
  unsigned char* o = out;
  for (size_t first = 0; first < words; first += kGroupWords) {
    if (first / kGroupWords == probeWord / kGroupWords) places->group = size_t(o - out);
    unsigned char* const group = o++;
    unsigned groupOnes = 0;
    const size_t stop = words - first < kGroupWords ? words : first + kGroupWords;
    for (size_t k = first; k < stop; ++k) {
      // The probed run's word, with its group's byte when it opens the group.
      if (k == probeWord) places->word = size_t((k == first ? group : o) - out);
      unsigned char last[8] = {};
      const unsigned char* from = raw + 8 * k;
      if (8 * k + 8 > size)
        from = static_cast<unsigned char*>(std::memcpy(last, from, size - 8 * k));
      const PackedWord w = Lanes::pack(from);
      *o++ = static_cast<unsigned char>(w.kept);
      if (w.ones) {
        groupOnes |= 1u << (k - first);
        *o++ = static_cast<unsigned char>(w.ones);
      }
      // All eight bytes are written and only the kept ones counted.
      std::memcpy(o, &w.bytes, 8);
      o += w.count;
    }
    *group = static_cast<unsigned char>(groupOnes);
  }
  return size_t(o - out);
}

/// Unpacks from `p` (before `end`) the words from `word` up to `stop` into their places in
/// `out`; `withOnes` is the byte of the group of `word` when it does not begin the group.
/// False when the bytes end too soon.
template <class Lanes>
static bool unpackWords(const unsigned char*& p, const unsigned char* end, unsigned char* out,
                        size_t word, size_t stop, unsigned withOnes) {
  for (; word < stop; ++word) {
    if (word % kGroupWords == 0) {
      if (p == end) return false;
      withOnes = *p++;
    }
    if (p == end) return false;
    const unsigned kept = *p++;
    unsigned ones = 0;
    if (withOnes >> (word % kGroupWords) & 1) {
      if (p == end) return false;
      ones = *p++;
    }
    const size_t n = kTables.count[kept];
    if (size_t(end - p) < n) return false;
    uint64_t keptBytes = 0;
    if (end - p >= 8)
      keptBytes = load8(p);
    else
      std::memcpy(&keptBytes, p, n);
    const uint64_t w = Lanes::expand(keptBytes, kept) | kTables.spread[ones];
    std::memcpy(out + 8 * word, &w, 8);
    p += n;
  }
  return true;
}

/// Whether this processor runs the shuffled steps; they stand in for the plain ones only
/// then.
bool shufflesAvailable();
size_t packWordsShuffled(const unsigned char* raw, size_t size, size_t probeAt, unsigned char* out,
                         PackedPlaces* places);
bool unpackWordsShuffled(const unsigned char*& p, const unsigned char* end, unsigned char* out,
                         size_t word, size_t stop, unsigned withOnes);

} // namespace packed_words
