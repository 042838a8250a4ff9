#pragma once

#include <cstdint>

namespace zintrel {

// Whole seconds since 1970-01-01 00:00:00 UTC, the fraction dropped; 0 when the clock is earlier.
std::uint64_t unix_seconds_now();

}  // namespace zintrel
