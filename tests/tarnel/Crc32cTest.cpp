#include "tarnel/Crc32c.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// The checksum one bit at a time, as the polynomial defines it.
uint32_t bitwise(const std::string& s) {
  uint32_t c = 0xFFFFFFFF;
  for (unsigned char b : s) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0x82F63B78 : c >> 1;
  }
  return ~c;
}
} // namespace

TEST(Crc32c, KnownValuesEveryLengthAndContinuation) {
  EXPECT_EQ(crc32c(""), 0u);
  EXPECT_EQ(crc32c("123456789"), 0xE3069283u);
  EXPECT_EQ(crc32c(std::string(32, '\0')), 0x8A9136AAu);
  EXPECT_EQ(crc32c(std::string(32, '\xFF')), 0x62A8AB43u);
  // Every length around the eight-byte steps, at every alignment.
  std::string text;
  for (int i = 0; i < 80; ++i) text.push_back(static_cast<char>(i * 37 + 11));
  for (size_t from = 0; from < 8; ++from)
    for (size_t n = 0; n + from <= text.size(); ++n) {
      std::string part = text.substr(from, n);
      ASSERT_EQ(crc32c(part), bitwise(part)) << from << " " << n;
    }
  // Continuing from a checksum is the checksum of the whole.
  EXPECT_EQ(crc32c(text.substr(13), crc32c(text.substr(0, 13))), crc32c(text));
}
