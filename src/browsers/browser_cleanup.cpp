#include "browsers/browser_cleanup.h"

#include <filesystem>

#include "audit/audit_log.h"
#include "browsers/browser_paths.h"
#include "cleanup/folder_size.h"
#include "common/json.h"
#include "platform/files.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

bool entry_present(const fs::path& path) {
  auto found = platform::entry_exists(path);
  return found.ok() && *found;
}

std::optional<std::uint64_t> entry_bytes(const fs::path& path) {
  auto info = platform::entry_info(path);
  if (!info.ok()) return std::nullopt;
  return info->size;
}

// The database first, then the companions of it that exist: a database that does not move keeps
// all of them beside it, so it never loses what its log holds.
bool move_database(const fs::path& database) {
  if (!platform::move_to_recycle_bin(database).ok()) return false;
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    fs::path companion = database;
    companion += suffix;
    if (entry_present(companion)) (void)platform::move_to_recycle_bin(companion);
  }
  return true;
}

}  // namespace

Json serialize_browser_cache_entry(const BrowserCacheEntry& entry) {
  Json row = Json::object();
  row["id"] = entry.id;
  row["name"] = entry.name;
  row["running"] = entry.running;
  row["cache_bytes"] = entry.cache_bytes;
  row["cookies_bytes"] = entry.cookies_bytes;
  return row;
}

std::optional<BrowserCacheEntry> browser_cache_entry(const BrowserInfo& browser) {
  const std::optional<BrowserPaths> paths = browser_paths(browser.id);
  if (!paths) return std::nullopt;
  bool any = false;
  BrowserCacheEntry entry{std::string(browser.id), std::string(browser.name)};
  for (const fs::path& folder : paths->cache_dirs) {
    if (!entry_present(folder)) continue;
    any = true;
    entry.cache_bytes += folder_size(folder);
  }
  for (const fs::path& file : paths->cookie_files) {
    if (!entry_present(file)) continue;
    any = true;
    entry.cookies_bytes += entry_bytes(file).value_or(0);
  }
  if (!any) return std::nullopt;
  entry.running = is_process_running(browser.executable);
  return entry;
}

std::vector<BrowserCacheEntry> list_browser_cleanup() {
  std::vector<BrowserCacheEntry> list;
  for (const BrowserInfo& browser : known_browsers()) {
    if (auto entry = browser_cache_entry(browser)) list.push_back(std::move(*entry));
  }
  return list;
}

Json serialize_browser_cleanup_result(const BrowserCleanupResult& result) {
  Json out = Json::object();
  out["freed_bytes"] = result.freed_bytes;
  return out;
}

Result<std::uint64_t> empty_browser_cache(std::string_view id) {
  const std::optional<BrowserInfo> browser = find_browser(id);
  if (!browser) return Fail("unknown browser: " + std::string(id));
  if (is_process_running(browser->executable)) {
    return Fail(std::string(browser->name) + " is running - close it first");
  }
  const std::optional<BrowserPaths> paths = browser_paths(id);
  if (!paths) return Fail("no profile found");
  std::uint64_t freed = 0;
  for (const fs::path& folder : paths->cache_dirs) {
    if (!entry_bytes(folder)) continue;
    const std::uint64_t bytes = folder_size(folder);
    if (platform::move_to_recycle_bin(folder).ok()) freed += bytes;
  }
  for (const fs::path& file : paths->cookie_files) {
    if (!entry_present(file)) continue;
    const std::uint64_t bytes = entry_bytes(file).value_or(0);
    if (move_database(file)) freed += bytes;
  }
  return freed;
}

Result<BrowserCleanupResult> run_browser_cleanup(std::string_view id) {
  Result<std::uint64_t> freed = empty_browser_cache(id);
  append_audit_entry("browser_cleanup", std::string(id),
                     freed.ok() ? Ok() : Status(Fail(freed.error())));
  if (!freed.ok()) return Fail(std::move(freed).error());
  return BrowserCleanupResult{*freed};
}

}  // namespace zintrel
