// Hexadecimal digits: numbers and bytes written as them, and the value of one read back. Callers
// keep their own rules for what a whole text of digits must look like.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zintrel {

enum class HexCase { lower, upper };

// The value of one ASCII hexadecimal digit of either case, or -1 for any other character.
constexpr int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `value` without leading zeros ("0" for zero).
std::string to_hex(std::uint64_t value, HexCase letters);

// The low `width` digits of `value`, leading zeros kept, appended to `out`.
void append_hex(std::string& out, std::uint64_t value, int width, HexCase letters);

// Two digits for each byte, in order.
std::string bytes_to_hex(std::span<const std::uint8_t> bytes, HexCase letters);

}  // namespace zintrel
