// Eight bytes at a time with the processor's CRC-32C instruction where it has one, and a
// table-driven byte loop otherwise.

#include "tarnel/Crc32c.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <nmmintrin.h>
#endif

namespace {

// Bit-reversed to match a register that shifts right, so the lowest bit is the one tested.
constexpr uint32_t kPolynomial = 0x82F63B78; // reflected 0x1EDC6F41

// Entry i is what eight shifts make of byte i. For i = 128, seven shifts bring c to 1, and the
// eighth drops that bit and leaves kPolynomial itself, 0x82F63B78.
constexpr std::array<uint32_t, 256> makeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
    table[i] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = makeTable();

uint32_t softwareCrc(const unsigned char* p, size_t n, uint32_t c) {
  while (n--) c = kTable[(c ^ *p++) & 0xFF] ^ (c >> 8);
  return c;
}

#if defined(__x86_64__)
__attribute__((target("sse4.2"))) uint32_t hardwareCrc(const unsigned char* p, size_t n,
                                                       uint32_t c) {
  uint64_t c64 = c;
  while (n >= 8) {
    uint64_t word;
    // Copied because p need not be aligned for a 64-bit read.
    std::memcpy(&word, p, 8);
    c64 = _mm_crc32_u64(c64, word);
    p += 8;
    n -= 8;
  }
  // The instruction leaves the upper 32 bits zero, so nothing is lost.
  c = static_cast<uint32_t>(c64);
  while (n--) c = _mm_crc32_u8(c, *p++);
  return c;
}

bool hasHardwareCrc() {
  static const bool has = __builtin_cpu_supports("sse4.2");
  return has;
}
#endif

} // namespace

uint32_t crc32c(std::string_view bytes, uint32_t crc) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  // Inverted here and again on return, so a continued call undoes the last inversion: crc32c(b,
  // crc32c(a)) equals the checksum of a followed by b.
  uint32_t c = ~crc;
#if defined(__x86_64__)
  if (hasHardwareCrc()) return ~hardwareCrc(p, bytes.size(), c);
#endif
  return ~softwareCrc(p, bytes.size(), c);
}
