#include "tarnel/AutoName.h"

#include <array>
#include <cstdint>
#include <random>

namespace {

// One generator per thread, seeded from the system's entropy source: GUIDs made by two
// runs, or two threads, must not repeat.
std::mt19937_64& guidEngine() {
  thread_local std::mt19937_64 engine = [] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(),
                       device()};
    return std::mt19937_64(seed);
  }();
  return engine;
}

} // namespace

AString AutoName::genGuidString() {
  std::array<uint8_t, 16> bytes{};
  auto& engine = guidEngine();
  for (size_t i = 0; i < bytes.size(); i += 8) {
    uint64_t word = engine();
    for (size_t k = 0; k < 8; ++k) bytes[i + k] = static_cast<uint8_t>(word >> (8 * k));
  }
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4: random
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80); // variant 1 (RFC 4122)

  static const wchar_t kHex[] = L"0123456789ABCDEF";
  std::wstring text = L"{";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += L'-';
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0x0F];
  }
  text += L'}';
  return AString(std::move(text));
}
