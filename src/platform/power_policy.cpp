#include "platform/power_policy.h"

#include "common/hex.h"

namespace zintrel::platform {

std::string power_guid_text(const PowerGuid& guid) {
  std::string text;
  text.reserve(36);
  append_hex(text, guid.data1, 8, HexCase::lower);
  text += '-';
  append_hex(text, guid.data2, 4, HexCase::lower);
  text += '-';
  append_hex(text, guid.data3, 4, HexCase::lower);
  text += '-';
  append_hex(text, guid.data4[0], 2, HexCase::lower);
  append_hex(text, guid.data4[1], 2, HexCase::lower);
  text += '-';
  for (std::size_t i = 2; i < guid.data4.size(); ++i)
    append_hex(text, guid.data4[i], 2, HexCase::lower);
  return text;
}

std::optional<PowerGuid> power_guid_from_hex(std::string_view text) {
  std::array<std::uint8_t, 16> bytes{};  // the 128-bit number, most significant byte first
  std::size_t digits = 0;
  for (const char c : text) {
    if (c == '-') continue;
    const int value = hex_digit_value(c);
    if (value < 0 || digits == 32) return std::nullopt;
    bytes[digits / 2] = static_cast<std::uint8_t>(bytes[digits / 2] << 4 | value);
    ++digits;
  }
  if (digits != 32) return std::nullopt;
  PowerGuid guid;
  guid.data1 = std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
               std::uint32_t{bytes[2]} << 8 | bytes[3];
  guid.data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
  guid.data3 = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
  for (std::size_t i = 0; i < guid.data4.size(); ++i) guid.data4[i] = bytes[8 + i];
  return guid;
}

}  // namespace zintrel::platform
