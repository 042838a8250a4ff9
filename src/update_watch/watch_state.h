// The patch level the last drift check saw, kept as `update-watch.json` in the data folder:
// {"last_seen":{"build":22631,"ubr":4037}}. The window application and the logon check both
// rewrite it without a lock; the last writer wins.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "common/result.h"
#include "update_watch/patch_level.h"

namespace zintrel {

inline constexpr char kWatchStateFileName[] = "update-watch.json";

// The stored level, or nullopt when the file is missing, unreadable, holds null, or is not this
// record (a level without `ubr`, a number beyond 32 bits, a key given twice, ...).
std::optional<PatchLevel> load_watch_state(const std::filesystem::path& data_dir);

// The stored level read from the file's text, by the same rule.
std::optional<PatchLevel> parse_watch_state(std::string_view text);

// Writes the level whole, in place, creating the data folder when it is missing. Errors: the I/O
// error's text.
[[nodiscard]] Status save_watch_state(const std::filesystem::path& data_dir,
                                      const PatchLevel& level);

}  // namespace zintrel
