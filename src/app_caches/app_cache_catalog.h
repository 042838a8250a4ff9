// The caches other programs keep in the user's profile and rebuild by themselves: a fixed
// catalogue of 13 rows, the folders each row names on this PC, and the files found in them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace zintrel {

struct AppCacheDefinition {
  std::string_view id;        // the key the clean takes ("shader_dx")
  std::string_view category;  // "shaders", "launchers", "apps", "dev" or "windows"
  std::string_view name;      // English display name
  std::string_view process;   // the owning program's image name, or empty
};

// The 13 rows; their order is the order of the scan, its progress events and the clean.
std::span<const AppCacheDefinition> app_cache_catalog();

// The row's cache folders that exist now (links followed), in catalogue order, built from
// LOCALAPPDATA, APPDATA and, for Steam, the "SteamPath" value of HKCU\Software\Valve\Steam, all
// read afresh. A folder needs at least four path components and must pass is_protected_path
// (the error-report folders excepted); Epic's "webcache*" folders are taken as listed. A folder
// that is itself a link or junction is left out, so no walk empties its target. Empty for an id
// outside the catalogue.
std::vector<std::filesystem::path> app_cache_folders(std::string_view id);

struct FoundFile {
  std::filesystem::path path;
  std::uint64_t size = 0;  // as the listing reports it
};

// Appends every file under `folder`, walking sub-folders where the listing meets them and passing
// over links and junctions entirely.
void list_cache_files(const std::filesystem::path& folder, std::vector<FoundFile>& files);

// The files of all the row's folders, in order.
std::vector<FoundFile> app_cache_files(std::string_view id);

// Removes, bottom-up, the sub-folders under `folder` that are empty; `folder` itself stays.
void remove_emptied_folders(const std::filesystem::path& folder);

}  // namespace zintrel
