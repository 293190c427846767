#include "tarnel/PackedWords.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace packed_words;

/// Every kind of word: each of its bytes zero, all ones or kept, in all 3^8 mixes, the
/// kept bytes differing from byte to byte and word to word.
std::vector<unsigned char> everyMixOfWords() {
  std::vector<unsigned char> raw;
  for (unsigned mix = 0; mix < 6561; ++mix) {
    unsigned rest = mix;
    for (unsigned j = 0; j < 8; ++j, rest /= 3) {
      const unsigned kind = rest % 3;
      raw.push_back(kind == 0   ? 0
                    : kind == 1 ? 0xFF
                                : static_cast<unsigned char>(1 + (mix * 8 + j) % 254));
    }
  }
  return raw;
}

struct Packed {
  std::vector<unsigned char> bytes;
  PackedPlaces places;
};

template <class Pack>
Packed packWith(Pack pack, const unsigned char* raw, size_t size, size_t probeAt) {
  const size_t words = (size + 7) / 8;
  Packed out;
  out.bytes.assign(words * 10 + words / kGroupWords + 16, 0xAA);
  out.bytes.resize(pack(raw, size, probeAt, out.bytes.data(), &out.places));
  return out;
}

template <class Unpack>
std::vector<unsigned char> unpackWith(Unpack unpack, const Packed& packed, size_t size) {
  std::vector<unsigned char> raw((size + 7) / 8 * 8, 0xAA);
  const unsigned char* p = packed.bytes.data();
  const unsigned char* end = p + packed.bytes.size();
  EXPECT_TRUE(unpack(p, end, raw.data(), 0, (size + 7) / 8, 0));
  EXPECT_EQ(p, end);
  return raw;
}

} // namespace

// The shuffled steps stand in for the plain ones wherever the processor has them: both
// must write the same packed bytes and read back the same image, for every mix of bytes in
// a word and every length of a last, partial word and group.
TEST(PackedWords, ShuffledAndPlainStepsWriteAndReadTheSameBytes) {
  if (!shufflesAvailable()) GTEST_SKIP() << "this processor takes the plain steps alone";
  const std::vector<unsigned char> all = everyMixOfWords();
  struct Case {
    size_t from, size, probeAt;
  };
  const Case cases[] = {
      {0, all.size(), 8 * 8 * 100 + 24}, // every mix, probe inside a group
      {0, all.size(), 8 * 8 * 100},      // probe opening a group
      {8, 1, 0},
      {16, 7, 3},
      {3, 9, 8},
      {40, 63, 56},
      {80, 65, 64},
      {200, 130, 0},
  };
  auto plainPack = [](const unsigned char* raw, size_t size, size_t probeAt, unsigned char* out,
                      PackedPlaces* places) {
    return packWords<PlainLanes>(raw, size, probeAt, out, places);
  };
  auto plainUnpack = [](const unsigned char*& p, const unsigned char* end, unsigned char* out,
                        size_t word, size_t stop, unsigned withOnes) {
    return unpackWords<PlainLanes>(p, end, out, word, stop, withOnes);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bytes " << c.from << "+" << c.size);
    const unsigned char* raw = all.data() + c.from;
    const Packed plain = packWith(plainPack, raw, c.size, c.probeAt);
    const Packed shuffled = packWith(packWordsShuffled, raw, c.size, c.probeAt);
    EXPECT_EQ(shuffled.bytes, plain.bytes);
    EXPECT_EQ(shuffled.places.group, plain.places.group);
    EXPECT_EQ(shuffled.places.word, plain.places.word);

    std::vector<unsigned char> expected(raw, raw + c.size);
    expected.resize((c.size + 7) / 8 * 8, 0);
    EXPECT_EQ(unpackWith(plainUnpack, plain, c.size), expected);
    EXPECT_EQ(unpackWith(unpackWordsShuffled, plain, c.size), expected);
  }
}
