// The Windows patch level the drift watch compares between checks: the build number and the
// update build revision (UBR) that Windows keeps under its CurrentVersion key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/registry.h"

namespace zintrel {

struct PatchLevel {
  std::uint32_t build = 0;
  std::uint32_t ubr = 0;

  friend bool operator==(const PatchLevel&, const PatchLevel&) = default;
};

// "<build>.<ubr>" in decimal without leading zeros, such as "22631.4037".
std::string patch_level_text(const PatchLevel& level);

// HKLM "SOFTWARE\Microsoft\Windows NT\CurrentVersion": "CurrentBuild" as text (REG_SZ or
// REG_EXPAND_SZ, trimmed, an unsigned 32-bit decimal) and "UBR" as a 32-bit number (REG_DWORD, or
// REG_DWORD_BIG_ENDIAN byte-swapped). nullopt when the key cannot be opened, either value is
// missing or of another type or length, or the build is not a number.
std::optional<PatchLevel> read_patch_level(platform::Registry& registry);
std::optional<PatchLevel> read_patch_level();

}  // namespace zintrel
