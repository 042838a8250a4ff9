// Secure random seam: bytes from the operating system's cryptographic random generator.
#pragma once

#include <cstdint>
#include <span>

#include "common/system_error.h"

namespace zintrel::platform {

// Fills `out` entirely; fails only when the system's generator cannot be read.
[[nodiscard]] SysStatus fill_secure_random(std::span<std::uint8_t> out);

}  // namespace zintrel::platform
