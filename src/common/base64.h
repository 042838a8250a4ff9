// Base64 with the standard alphabet and padding (RFC 4648, section 4).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace zintrel {

std::string base64_encode(std::span<const std::uint8_t> bytes);
std::string base64_encode(std::string_view bytes);

// The value (0 to 63) of one character of the alphabet; -1 for any other character.
int base64_digit(char c);

// Strict: padded to a multiple of four, no blanks or line breaks, no bits left over in the last
// group; fails with "invalid Base64 text" otherwise.
[[nodiscard]] Result<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace zintrel
