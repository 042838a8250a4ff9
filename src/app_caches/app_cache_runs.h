// Measuring the application caches with a progress event per row, and emptying the chosen ones
// for good.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/json_write.h"
#include "common/system_error.h"
#include "host/app_handle.h"

namespace zintrel {

struct AppCacheItem {
  std::string id;
  std::string category;
  std::string name;
  std::uint64_t bytes = 0;
  std::uint32_t files = 0;
  std::string blocked_by;  // the row's process while it runs, else empty
};

struct AppCacheProgress {
  std::string id;
  std::uint32_t index = 0;  // from 1
  std::uint32_t total = 0;
};

struct AppCacheCleanResult {
  std::uint64_t freed_bytes = 0;
  std::uint32_t deleted = 0;
  std::uint32_t skipped = 0;
};

// How a clean deletes one file for good. The host may register its own (tests and the browser
// test host refuse chosen files); otherwise the system's.
struct AppCacheRemoval {
  std::function<SysStatus(const std::filesystem::path&)> remove_file;
};
AppCacheRemoval app_cache_removal_of(host::AppHandle& app);

inline constexpr char kAppCacheProgressEvent[] = "app-cache-progress";

// Every row with files, in catalogue order; `progress` hears of each row before it is measured.
std::vector<AppCacheItem> scan_app_caches(
    const std::function<void(const AppCacheProgress&)>& progress);

// Deletes the files of the catalogue rows named in `ids` (catalogue order, once each), then the
// sub-folders that became empty, and appends the audit entry. Never fails.
AppCacheCleanResult clean_app_caches(const std::vector<std::string>& ids,
                                     const AppCacheRemoval& removal);

Json serialize_app_cache_item(const AppCacheItem& item);
Json serialize_app_cache_progress(const AppCacheProgress& progress);
Json serialize_app_cache_clean_result(const AppCacheCleanResult& result);

}  // namespace zintrel
