// The cleanup targets: the fixed catalogue of folders whose direct entries the user can move to
// the Recycle Bin in one step.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "common/json_write.h"

namespace zintrel {

// One row of the catalogue, as the front end lists it.
struct CleanupTarget {
  std::string_view id;  // the key of every cleanup command, compared byte for byte
  std::string_view name;
  std::string_view description;
  bool requires_admin = false;
};

// The two targets, in this order: the user's temporary files (`temp_cleanup`) and the Windows
// Update download cache (`winupdate_cache_cleanup`, which needs administrator rights).
std::span<const CleanupTarget> cleanup_targets();

inline constexpr std::string_view kTempCleanupId = "temp_cleanup";
inline constexpr std::string_view kWindowsUpdateCleanupId = "winupdate_cache_cleanup";

// The folder whose direct entries target `id` removes, or nullopt for an id outside the
// catalogue (ids compare byte for byte). `temp_cleanup`: the user's temporary folder as Windows
// reports it (an empty path when it cannot be had: like any folder that is not absolute, the
// preview and the runs take it for one that cannot be listed);
// `winupdate_cache_cleanup`: WINDIR (when unset, not valid Unicode, empty or relative,
// "C:\Windows") joined with SoftwareDistribution and Download. Read anew at every call.
std::optional<std::filesystem::path> cleanup_target_dir(std::string_view id);

// The JSON row: exactly id, name, description, requires_admin, in this order.
Json serialize_cleanup_target(const CleanupTarget& target);

}  // namespace zintrel
