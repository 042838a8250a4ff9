// The shared value readers: which types count, the byte orders, and the text rules.
#include "registry/registry_reading.h"

#include <gtest/gtest.h>

#include <vector>

namespace zintrel {
namespace {

using namespace std::literals;

using platform::RegistryData;

// Writes each UTF-16 unit low byte first, so u"ab" becomes 61 00 62 00, which is how the registry
// string types hold text.
std::vector<std::uint8_t> utf16(std::u16string_view text) {
  std::vector<std::uint8_t> bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return bytes;
}

TEST(RegistryReadingTest, TextsComeFromTheThreeStringTypesOnly) {
  struct Case {
    std::uint32_t type;
    std::u16string stored;
    std::optional<std::string> text;
  };
  // The `s` suffix keeps the embedded NULs. A multi-string keeps the NUL between its items and
  // drops the closing pair. Text with no terminator still reads. A lone 0xD800 becomes U+FFFD,
  // which is EF BF BD in UTF-8.
  const Case cases[] = {
      {platform::kRegSz, u"22H2\0"s, "22H2"},
      {platform::kRegExpandSz, u"%SystemRoot%\0"s, "%SystemRoot%"},  // not expanded
      {platform::kRegMultiSz, u"a\0b\0\0"s, std::string("a\0b", 3)},
      {platform::kRegSz, u"no terminator"s, "no terminator"},
      {platform::kRegSz, u"bad \xD800 unit\0"s, "bad \xEF\xBF\xBD unit"},
      {platform::kRegBinary, u"22H2\0"s, std::nullopt},
      {platform::kRegDword, u"ab"s, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(registry_text(RegistryData{c.type, utf16(c.stored)}), c.text) << c.type;
  }
}

TEST(RegistryReadingTest, NumbersNeedTheirTypeAndExactSize) {
  // Bytes 1E 13 00 00 read little-endian give 0x131E, which is 4894. The big-endian type reads 00
  // 00 13 1E to the same value.
  EXPECT_EQ(registry_dword({platform::kRegDword, {0x1E, 0x13, 0, 0}}), 4894u);
  EXPECT_EQ(registry_dword({platform::kRegDwordBigEndian, {0, 0, 0x13, 0x1E}}), 4894u);
  // Three or five bytes give nullopt, so the size must be exactly four.
  EXPECT_EQ(registry_dword({platform::kRegDword, {0x1E, 0x13, 0}}), std::nullopt);
  EXPECT_EQ(registry_dword({platform::kRegDword, {0x1E, 0x13, 0, 0, 0}}), std::nullopt);
  EXPECT_EQ(registry_dword({platform::kRegQword, {0x1E, 0x13, 0, 0}}), std::nullopt);
  // Byte 4 holds 2, so the value is 2 shifted left by 32, which is 8589934592.
  EXPECT_EQ(registry_qword({platform::kRegQword, {0, 0, 0, 0, 2, 0, 0, 0}}), 8589934592ull);
  EXPECT_EQ(registry_qword({platform::kRegQword, {0, 0, 0, 0}}), std::nullopt);
  EXPECT_EQ(registry_qword({platform::kRegBinary, {0, 0, 0, 0, 2, 0, 0, 0}}), std::nullopt);
}

}  // namespace
}  // namespace zintrel
