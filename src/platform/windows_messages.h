// The English wording Windows gives the error codes the program meets, shared by both builds so
// that an error text reads the same on Linux, on a localized Windows and under Wine (whose own
// message table words things differently).
#pragma once

#include <cstdint>
#include <string>

namespace zintrel::platform {

// The message for `code`, byte for byte as English Windows words it; nullptr when not in the
// table.
const char* known_windows_error_message(std::uint32_t code);

// "Unknown error (0x<HEX>)", upper-case hexadecimal without leading zeros.
std::string unknown_windows_error_message(std::uint32_t code);

}  // namespace zintrel::platform
