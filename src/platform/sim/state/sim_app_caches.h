// Other programs' caches on the simulated PC: a few shader, launcher, chat and package-manager
// cache folders in the user's application data, and a Steam install outside the program folders
// whose "SteamPath" value in HKCU\Software\Valve\Steam names it.
//
//   <root>/Games/Steam/appcache/httpcache/, config/htmlcache/
//   Users/<user>/AppData/Local/D3DSCache/, NVIDIA/DXCache/, npm-cache/_cacache/, CrashDumps/
//   Users/<user>/AppData/Roaming/discord/Cache/
#pragma once

#include <filesystem>

#include "common/json_write.h"
#include "common/result.h"

namespace zintrel::platform::sim {

// Adds the "SteamPath" value to the current user's hive (the registry form's Json).
void add_default_steam_value(Json& hive, const std::filesystem::path& root);

// Writes the cache files above; `profile` is the user's profile folder.
[[nodiscard]] Status seed_app_caches(const std::filesystem::path& root,
                                     const std::filesystem::path& profile);

}  // namespace zintrel::platform::sim
