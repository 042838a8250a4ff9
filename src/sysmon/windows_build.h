// The Windows build number as the registry's "CurrentBuildNumber" text gives it, read by one rule
// for the monitor's product name and the profile's Windows name.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zintrel {

// From this build on, Windows is Windows 11.
inline constexpr std::uint32_t kFirstWindows11Build = 22000;

// An unsigned 32-bit decimal: an optional leading "+", then digits only. A lone sign, any other
// character (white space included), an empty text or overflow gives nullopt.
std::optional<std::uint32_t> parse_windows_build_number(std::string_view text);

}  // namespace zintrel
