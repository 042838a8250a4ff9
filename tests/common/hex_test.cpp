#include "common/hex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace zintrel {
namespace {

TEST(HexTest, NumbersAndBytesInBothCases) {
  const struct {
    std::uint64_t value;
    const char* lower;
    const char* upper;
  } numbers[] = {
      {0, "0", "0"},
      {0xC0000022, "c0000022", "C0000022"},
      {std::numeric_limits<std::uint64_t>::max(), "ffffffffffffffff", "FFFFFFFFFFFFFFFF"},
  };
  for (const auto& n : numbers) {
    EXPECT_EQ(to_hex(n.value, HexCase::lower), n.lower);
    EXPECT_EQ(to_hex(n.value, HexCase::upper), n.upper);
  }

  std::string padded = "x";
  append_hex(padded, 0x1F, 8, HexCase::lower);
  append_hex(padded, 0xABCD, 2, HexCase::upper);
  EXPECT_EQ(padded, "x0000001fCD") << "leading zeros kept, only the low digits taken";

  const std::vector<std::uint8_t> bytes{0x00, 0x0A, 0x7F, 0xFF};
  EXPECT_EQ(bytes_to_hex(bytes, HexCase::lower), "000a7fff");
  EXPECT_EQ(bytes_to_hex(bytes, HexCase::upper), "000A7FFF");
  EXPECT_EQ(bytes_to_hex({}, HexCase::lower), "");
}

TEST(HexTest, EachDigitReadsBackAndNothingElseIsADigit) {
  for (int value = 0; value < 16; ++value) {
    std::string digits;
    append_hex(digits, value, 1, HexCase::lower);
    append_hex(digits, value, 1, HexCase::upper);
    EXPECT_EQ(hex_digit_value(digits[0]), value);
    EXPECT_EQ(hex_digit_value(digits[1]), value);
  }
  // The neighbours of each range, and a byte beyond ASCII.
  for (const char c : {'/', ':', '@', 'G', '`', 'g', ' ', '\0', '\xff'}) {
    EXPECT_EQ(hex_digit_value(c), -1) << static_cast<int>(c);
  }
}

}  // namespace
}  // namespace zintrel
