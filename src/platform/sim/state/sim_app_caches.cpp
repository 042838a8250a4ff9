/*
 * Seeds a simulated PC with application cache files under a profile's AppData and under a Steam
 * folder beneath the root, and registers that Steam folder's path in a registry hive. Both use
 * steam_folder, so the registry value and the seeded files point at the same place. Each file gets
 * its parent directories first and is filled with the given number of 'c' bytes.
 */
#include "platform/sim/state/sim_app_caches.h"

#include <string>
#include <utility>
#include <vector>

#include "common/json.h"
#include "common/utf.h"
#include "platform/files.h"
#include "platform/sim/state/sim_registry_form.h"

namespace zintrel::platform::sim {
namespace fs = std::filesystem;
namespace {

fs::path steam_folder(const fs::path& root) { return root / "Games" / "Steam"; }

}  // namespace

void add_default_steam_value(Json& hive, const fs::path& root) {
  registry_form::key_at(hive, "Software\\Valve\\Steam")["values"].push_back(
      registry_form::file_value("SteamPath",
                                registry_form::sz_data(path_to_utf8(steam_folder(root)))));
}

// Stops at the first directory or write failure and returns that error's text, leaving any files
// already written in place.
Status seed_app_caches(const fs::path& root, const fs::path& profile) {
  const fs::path local = profile / "AppData" / "Local";
  const fs::path roaming = profile / "AppData" / "Roaming";
  const fs::path steam = steam_folder(root);
  const std::vector<std::pair<fs::path, std::size_t>> files = {
      {local / "D3DSCache" / "6b2f" / "shader.idx", 96 * 1024},
      {local / "D3DSCache" / "6b2f" / "shader.val", 160 * 1024},
      {local / "NVIDIA" / "DXCache" / "cache_0.bin", 256 * 1024},
      {steam / "appcache" / "httpcache" / "00" / "a1", 64 * 1024},
      {steam / "config" / "htmlcache" / "index", 16 * 1024},
      {roaming / "discord" / "Cache" / "Cache_Data" / "data_1", 128 * 1024},
      {local / "npm-cache" / "_cacache" / "content-v2" / "sha512" / "ab", 40 * 1024},
      {local / "CrashDumps" / "game.exe.4120.dmp", 512 * 1024},
  };
  for (const auto& [path, size] : files) {
    if (auto made = platform::create_directories(path.parent_path()); !made.ok()) {
      return Fail(made.error().text());
    }
    if (auto written = platform::write_file(path, std::string(size, 'c')); !written.ok()) {
      return Fail(written.error().text());
    }
  }
  return Ok();
}

}  // namespace zintrel::platform::sim
