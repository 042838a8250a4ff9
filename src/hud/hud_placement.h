// Where the overlay window stands and which of its two sizes it has, remembered in the data
// folder so that the next opening puts it where the user left it.
#pragma once

#include <filesystem>
#include <string_view>

#include "common/result.h"

namespace zintrel {

inline constexpr std::string_view kHudPlacementFileName = "hud_placement.json";

// The position is the window's left and top edge in logical pixels.
struct HudPlacement {
  double x = 24;
  double y = 24;
  bool compact = false;
  friend bool operator==(const HudPlacement&, const HudPlacement&) = default;
};

// A position is kept only when both coordinates are finite and at most 32000 in magnitude;
// any other becomes (24, 24) with `compact` kept.
HudPlacement acceptable_placement(HudPlacement placement);

// The placement stored in `data_dir`: all three keys required, unknown keys ignored. A missing,
// unreadable or damaged file gives the default placement; the file is never changed.
HudPlacement load_hud_placement(const std::filesystem::path& data_dir);

// Stores the placement (an unacceptable position as (24, 24)) as one compact JSON object with
// the keys x, y, compact, creating the folder when missing and replacing the file whole. A
// failure is the file system's text.
[[nodiscard]] Status save_hud_placement(const std::filesystem::path& data_dir,
                                        const HudPlacement& placement);

}  // namespace zintrel
