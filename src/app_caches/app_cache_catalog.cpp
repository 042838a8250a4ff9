/*
 * Lists the app caches the program knows and finds where each one lives on disk. app_cache_folders
 * reads LOCALAPPDATA and APPDATA, plus Steam's registry path for Steam, and builds candidate
 * folders for the id. It keeps only real folders that are not links, are deep enough and are not
 * protected. Epic's folders are found by listing its Saved folder for "webcache" entries.
 * app_cache_files walks the kept folders recursively, and remove_emptied_folders afterwards prunes
 * subfolders left empty.
 */
#include "app_caches/app_cache_catalog.h"

#include <array>
#include <iterator>
#include <optional>
#include <string>

#include "common/utf.h"
#include "files/protected_path.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "registry/registry_access.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

// An id added here needs a matching branch in candidate_folders, or the epic case in
// app_cache_folders; otherwise it resolves to no folders and so to no files.
constexpr std::array<AppCacheDefinition, 13> kCatalog{{
    {"shader_dx", "shaders", "DirectX shader cache", ""},
    {"shader_nvidia", "shaders", "NVIDIA shader cache", ""},
    {"shader_amd", "shaders", "AMD shader cache", ""},
    {"shader_intel", "shaders", "Intel shader cache", ""},
    {"steam", "launchers", "Steam web cache", "steam.exe"},
    {"epic", "launchers", "Epic Games Launcher cache", "EpicGamesLauncher.exe"},
    {"battlenet", "launchers", "Battle.net cache", "Battle.net.exe"},
    {"discord", "apps", "Discord cache", "Discord.exe"},
    {"vscode", "dev", "Visual Studio Code cache", "Code.exe"},
    {"npm", "dev", "npm package cache", ""},
    {"pip", "dev", "pip package cache", ""},
    {"crash_dumps", "windows", "Application crash dumps", ""},
    {"error_reports", "windows", "Windows error reports", ""},
}};

// The depth check counts the root name and the root directory as components, so "C:\D3DSCache" has
// three (C:, \, D3DSCache) and is rejected; this guards against a variable that points near a
// drive root.
constexpr std::size_t kMinimumComponents = 4;

// An unset variable gives no base, and add_under then adds nothing under it.
std::optional<fs::path> env_folder(const char* name) {
  std::optional<std::string> value = platform::get_env(name);
  if (!value) return std::nullopt;
  return path_from_utf8(*value);
}

std::optional<fs::path> steam_folder() {
  auto value = read_registry_value(platform::RegistryHive::current_user, "Software\\Valve\\Steam",
                                   "SteamPath");
  // A failed read, a missing value or a value that is not a string all mean no Steam folder.
  if (!value.ok() || !*value || (*value)->as_str() == nullptr) return std::nullopt;
  return path_from_utf8((*value)->as_str()->value);
}

// base \ first \ each of `leaves`, or nothing without a base.
void add_under(std::vector<fs::path>& candidates, const std::optional<fs::path>& base,
               std::initializer_list<const char*> middle,
               std::initializer_list<const char*> leaves) {
  if (!base) return;
  fs::path folder = *base;
  for (const char* part : middle) folder /= part;
  for (const char* leaf : leaves) candidates.push_back(folder / leaf);
}

std::vector<fs::path> candidate_folders(std::string_view id, const std::optional<fs::path>& local,
                                        const std::optional<fs::path>& roaming) {
  std::vector<fs::path> c;
  if (id == "shader_dx") add_under(c, local, {}, {"D3DSCache"});
  if (id == "shader_nvidia") {
    add_under(c, local, {"NVIDIA"}, {"DXCache", "GLCache"});
    add_under(c, local, {"NVIDIA Corporation"}, {"NV_Cache"});
  }
  if (id == "shader_amd")
    add_under(c, local, {"AMD"}, {"DxCache", "DxcCache", "GLCache", "VkCache"});
  if (id == "shader_intel") add_under(c, local, {"Intel"}, {"ShaderCache"});
  if (id == "steam") {
    const std::optional<fs::path> steam = steam_folder();
    add_under(c, steam, {"appcache"}, {"httpcache"});
    add_under(c, steam, {"config"}, {"htmlcache"});
  }
  if (id == "battlenet") add_under(c, local, {"Battle.net"}, {"Cache"});
  if (id == "discord") add_under(c, roaming, {"discord"}, {"Cache", "Code Cache", "GPUCache"});
  if (id == "vscode") {
    add_under(c, roaming, {"Code"}, {"Cache", "CachedData", "Code Cache", "GPUCache"});
  }
  if (id == "npm") add_under(c, local, {"npm-cache"}, {"_cacache"});
  if (id == "pip") add_under(c, local, {"pip"}, {"Cache"});
  if (id == "crash_dumps") add_under(c, local, {}, {"CrashDumps"});
  if (id == "error_reports") {
    add_under(c, local, {"Microsoft", "Windows", "WER"}, {"ReportArchive", "ReportQueue"});
  }
  return c;
}

// A folder that is there when links are followed, but is no link itself: emptying the target of
// a link planted as a cache folder would delete whatever it points at.
bool is_real_folder(const fs::path& folder) {
  // Following links tells whether a folder is there at all; the listed entry then shows whether
  // the path itself is a name-surrogate link.
  auto followed = platform::entry_info(folder, /*follow_links=*/true);
  if (!followed.ok() || !followed->is_directory) return false;
  auto listed = platform::listed_entry(folder);
  return listed.ok() && listed->reparse != platform::ReparseKind::name_surrogate;
}

std::vector<fs::path> epic_folders(const std::optional<fs::path>& local) {
  std::vector<fs::path> folders;
  if (!local) return folders;
  // Saved must itself be a real folder before it is listed, so a link at Saved is never walked.
  const fs::path saved = *local / "EpicGamesLauncher" / "Saved";
  if (!is_real_folder(saved)) return folders;
  auto entries = platform::list_directory_entries(saved);
  if (!entries.ok()) return folders;
  for (const platform::ListedEntry& entry : *entries) {
    // Names that are not valid UTF-8 are skipped; the prefix test keeps names such as
    // "webcache_4147".
    const std::optional<std::string> name = path_to_utf8_strict(entry.name);
    if (!name || !name->starts_with("webcache")) continue;
    if (is_real_folder(saved / entry.name)) folders.push_back(saved / entry.name);
  }
  return folders;
}

bool deep_enough(const fs::path& folder) {
  std::size_t components = 0;
  for (const fs::path& part : folder) {
    if (!part.empty()) ++components;
  }
  return components >= kMinimumComponents;
}

}  // namespace

std::span<const AppCacheDefinition> app_cache_catalog() { return kCatalog; }

std::vector<fs::path> app_cache_folders(std::string_view id) {
  const std::optional<fs::path> local = env_folder("LOCALAPPDATA");
  const std::optional<fs::path> roaming = env_folder("APPDATA");
  // Epic's folders come only from epic_folders and do not go through the depth and protected-path
  // checks below.
  if (id == "epic") return epic_folders(local);
  std::vector<fs::path> folders;
  for (fs::path& folder : candidate_folders(id, local, roaming)) {
    if (!is_real_folder(folder) || !deep_enough(folder)) continue;
    // error_reports is the only id exempt from the protected-path check, so its WER folders are
    // kept.
    if (id != "error_reports" && files::is_protected_path(folder)) continue;
    folders.push_back(std::move(folder));
  }
  return folders;
}

// Appends to `files` depth-first and never follows name-surrogate entries, so a link inside a
// cache folder is not walked. A folder that cannot be listed adds nothing.
void list_cache_files(const fs::path& folder, std::vector<FoundFile>& files) {
  auto entries = platform::list_directory_entries(folder);
  if (!entries.ok()) return;
  for (const platform::ListedEntry& entry : *entries) {
    if (entry.reparse == platform::ReparseKind::name_surrogate) continue;
    if (entry.is_directory) {
      list_cache_files(folder / entry.name, files);
    } else {
      files.push_back({folder / entry.name, entry.size});
    }
  }
}

std::vector<FoundFile> app_cache_files(std::string_view id) {
  std::vector<FoundFile> files;
  for (const fs::path& folder : app_cache_folders(id)) list_cache_files(folder, files);
  return files;
}

// Children are pruned before their parent's removal is tried, so a chain of empty folders goes
// bottom-up. The folder passed in is never removed, and a non-empty child fails quietly into
// `ignored`.
void remove_emptied_folders(const fs::path& folder) {
  auto entries = platform::list_directory_entries(folder);
  if (!entries.ok()) return;
  for (const platform::ListedEntry& entry : *entries) {
    if (!entry.is_walkable_folder()) continue;
    const fs::path child = folder / entry.name;
    remove_emptied_folders(child);
    std::error_code ignored;
    fs::remove(child, ignored);  // only an empty folder goes
  }
}

}  // namespace zintrel
