// The word steps of packed images with byte shuffles. This source alone is built for
// processors with SSSE3 (see platform/CMakeLists.txt); the steps run only where
// shufflesAvailable says the processor has it. Elsewhere they are the plain steps.

#include "tarnel/PackedWords.h"

#if defined(__SSSE3__)
#include <tmmintrin.h>
#endif

namespace packed_words {

namespace {

#if defined(__SSSE3__)
/// Finds the kept bytes of a word with two byte comparisons and moves them with one
/// shuffle of the table's.
struct ShuffledLanes {
  static __m128i low8(uint64_t v) { return _mm_cvtsi64_si128(static_cast<long long>(v)); }
  static PackedWord pack(const unsigned char* p) {
    const __m128i w = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    const unsigned zeros = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(w, _mm_setzero_si128())));
    const unsigned ones = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(w, _mm_set1_epi8(-1)))) & 0xFF;
    const unsigned kept = ~(zeros | ones) & 0xFF;
    const __m128i order = low8(kTables.compact[kept]);
    // The shuffle clears the bytes above the kept ones: the lowest of those is the count.
    const unsigned cleared = unsigned(_mm_movemask_epi8(order)) & 0xFF;
    const unsigned count = unsigned(__builtin_ctz(cleared | 0x100));
    const __m128i packed = _mm_shuffle_epi8(w, order);
    return {kept, count, ones, static_cast<uint64_t>(_mm_cvtsi128_si64(packed))};
  }
  static uint64_t expand(uint64_t packed, unsigned kept) {
    return static_cast<uint64_t>(
        _mm_cvtsi128_si64(_mm_shuffle_epi8(low8(packed), low8(kTables.expand[kept]))));
  }
};
#else
struct ShuffledLanes : PlainLanes {};
#endif

} // namespace

bool shufflesAvailable() {
#if defined(__SSSE3__)
  return __builtin_cpu_supports("ssse3");
#else
  return false;
#endif
}

size_t packWordsShuffled(const unsigned char* raw, size_t size, size_t probeAt, unsigned char* out,
                         PackedPlaces* places) {
  return packWords<ShuffledLanes>(raw, size, probeAt, out, places);
}

bool unpackWordsShuffled(const unsigned char*& p, const unsigned char* end, unsigned char* out,
                         size_t word, size_t stop, unsigned withOnes) {
  return unpackWords<ShuffledLanes>(p, end, out, word, stop, withOnes);
}

} // namespace packed_words
