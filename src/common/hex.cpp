#include "common/hex.h"

#include <charconv>
#include <iterator>

namespace zintrel {
namespace {

constexpr const char* digits_of(HexCase letters) {
  return letters == HexCase::upper ? "0123456789ABCDEF" : "0123456789abcdef";
}

}  // namespace

std::string to_hex(std::uint64_t value, HexCase letters) {
  char digits[16];
  char* end = std::to_chars(std::begin(digits), std::end(digits), value, 16).ptr;
  std::string text(std::begin(digits), end);
  if (letters == HexCase::upper) {
    for (char& c : text) {
      if (c >= 'a') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return text;
}

void append_hex(std::string& out, std::uint64_t value, int width, HexCase letters) {
  const char* digits = digits_of(letters);
  for (int shift = (width - 1) * 4; shift >= 0; shift -= 4) out += digits[(value >> shift) & 0xF];
}

std::string bytes_to_hex(std::span<const std::uint8_t> bytes, HexCase letters) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) append_hex(text, byte, 2, letters);
  return text;
}

}  // namespace zintrel
