// Emptying a browser's caches into the Recycle Bin: the list of browsers found on this PC with
// the size of their cache and cookie files, and the emptying of one closed browser.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browsers/browser_table.h"
#include "common/json_write.h"
#include "common/result.h"

namespace zintrel {

struct BrowserCacheEntry {
  std::string id;
  std::string name;
  bool running = false;
  std::uint64_t cache_bytes = 0;    // the existing cache folders, folder_size summed
  std::uint64_t cookies_bytes = 0;  // the existing cookie files' sizes summed
  friend bool operator==(const BrowserCacheEntry&, const BrowserCacheEntry&) = default;
};

// {id, name, running, cache_bytes, cookies_bytes}.
Json serialize_browser_cache_entry(const BrowserCacheEntry& entry);

// The row of one browser, or nullopt when it has no paths or not one of them exists.
std::optional<BrowserCacheEntry> browser_cache_entry(const BrowserInfo& browser);

// The rows of the browsers found, in table order; never fails.
std::vector<BrowserCacheEntry> list_browser_cleanup();

struct BrowserCleanupResult {
  std::uint64_t freed_bytes = 0;
};

// {freed_bytes}.
Json serialize_browser_cleanup_result(const BrowserCleanupResult& result);

// Moves the browser's existing cache folders, then its existing cookie files, to the Recycle
// Bin, each as one item, and gives the sizes of what moved (measured before). A cookie database
// moves together with its existing "-wal", "-shm" and "-journal" files: the database first, and
// those after it only once it moved, so that a database that stays keeps its log; only the
// database's own size is counted. A path that does not move is left out and fails nothing.
// Refusals, before anything moves: "unknown browser: " and the id; the display name and
// " is running - close it first"; "no profile found".
[[nodiscard]] Result<std::uint64_t> empty_browser_cache(std::string_view id);

// The command's body: empty_browser_cache, then one "browser_cleanup" entry with the id as
// received as its target, for every outcome (the error as its detail).
[[nodiscard]] Result<BrowserCleanupResult> run_browser_cleanup(std::string_view id);

}  // namespace zintrel
