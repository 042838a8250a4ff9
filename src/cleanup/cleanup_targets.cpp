/*
 * Holds the two-row cleanup catalogue and maps each id to the folder its runs empty.
 * cleanup_target_dir works the path out anew on every call: the temp folder comes from the
 * platform, the update cache from WINDIR, and any other id gives nullopt.
 */
#include "cleanup/cleanup_targets.h"

#include <array>

#include "common/json.h"
#include "common/utf.h"
#include "platform/environment.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

// The rows are listed in this order; the last field is requires_admin, which is true only for the
// update cache.
constexpr std::array<CleanupTarget, 2> kCleanupTargets{{
    {"temp_cleanup", "Clean temporary files",
     "Moves the contents of %TEMP% to the Recycle Bin: you can restore it at any time, nothing "
     "is deleted permanently.",
     false},
    {"winupdate_cache_cleanup", "Clear Windows Update cache",
     "Moves already-installed Windows Update packages to the Recycle Bin (requires "
     "administrator rights).",
     true},
}};

}  // namespace

std::span<const CleanupTarget> cleanup_targets() { return kCleanupTargets; }

std::optional<fs::path> cleanup_target_dir(std::string_view id) {
  if (id == kTempCleanupId) {
    auto temp = platform::temp_folder();
    // A failed lookup still returns a path, the empty one, so the id counts as known and the
    // callers treat it as a folder that cannot be listed.
    return temp.ok() ? *temp : fs::path();
  }
  if (id == kWindowsUpdateCleanupId) {
    // An empty or relative value would aim the run at the working folder: taken as unset.
    std::optional<fs::path> windows;
    if (auto value = platform::get_env("WINDIR")) windows = path_from_utf8(*value);
    // Example: WINDIR set to "Windows" (relative) falls back just as an unset one does, giving
    // C:\Windows\SoftwareDistribution\Download.
    if (!windows || !windows->is_absolute()) windows = path_from_utf8("C:\\Windows");
    return *windows / "SoftwareDistribution" / "Download";
  }
  return std::nullopt;
}

Json serialize_cleanup_target(const CleanupTarget& target) {
  Json row = Json::object();
  row["id"] = target.id;
  row["name"] = target.name;
  row["description"] = target.description;
  row["requires_admin"] = target.requires_admin;
  return row;
}

}  // namespace zintrel
