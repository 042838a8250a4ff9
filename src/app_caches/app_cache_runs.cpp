#include "app_caches/app_cache_runs.h"

#include <algorithm>
#include <memory>

#include "app_caches/app_cache_catalog.h"
#include "audit/audit_log.h"
#include "browsers/browser_table.h"
#include "common/json.h"
#include "platform/files.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

std::string joined(const std::vector<std::string>& ids) {
  std::string text;
  for (std::size_t i = 0; i < ids.size(); ++i) text += (i == 0 ? "" : ",") + ids[i];
  return text;
}

}  // namespace

AppCacheRemoval app_cache_removal_of(host::AppHandle& app) {
  const std::shared_ptr<AppCacheRemoval> registered = app.states().get<AppCacheRemoval>();
  if (registered && registered->remove_file) return *registered;
  return {.remove_file = [](const fs::path& path) { return platform::remove_file(path); }};
}

std::vector<AppCacheItem> scan_app_caches(
    const std::function<void(const AppCacheProgress&)>& progress) {
  std::vector<AppCacheItem> items;
  const auto catalog = app_cache_catalog();
  const auto total = static_cast<std::uint32_t>(catalog.size());
  for (std::uint32_t index = 0; index < total; ++index) {
    const AppCacheDefinition& row = catalog[index];
    progress({std::string(row.id), index + 1, total});
    const std::vector<FoundFile> files = app_cache_files(row.id);
    if (files.empty()) continue;
    AppCacheItem item{std::string(row.id), std::string(row.category), std::string(row.name)};
    for (const FoundFile& file : files) item.bytes += file.size;
    item.files = static_cast<std::uint32_t>(std::min<std::size_t>(files.size(), UINT32_MAX));
    if (!row.process.empty() && is_process_running(row.process)) item.blocked_by = row.process;
    items.push_back(std::move(item));
  }
  return items;
}

AppCacheCleanResult clean_app_caches(const std::vector<std::string>& ids,
                                     const AppCacheRemoval& removal) {
  AppCacheCleanResult result;
  for (const AppCacheDefinition& row : app_cache_catalog()) {
    if (std::find(ids.begin(), ids.end(), row.id) == ids.end()) continue;
    for (const FoundFile& file : app_cache_files(row.id)) {
      if (removal.remove_file(file.path).ok()) {
        ++result.deleted;
        result.freed_bytes += file.size;
      } else {
        ++result.skipped;
      }
    }
    for (const fs::path& folder : app_cache_folders(row.id)) remove_emptied_folders(folder);
  }
  append_audit_entry("app-cache-clean", joined(ids), result.deleted != 0,
                     std::to_string(result.deleted) + " files, " +
                         std::to_string(result.freed_bytes) + " bytes, " +
                         std::to_string(result.skipped) + " skipped");
  return result;
}

Json serialize_app_cache_item(const AppCacheItem& item) {
  Json out = Json::object();
  out["id"] = item.id;
  out["category"] = item.category;
  out["name"] = item.name;
  out["bytes"] = item.bytes;
  out["files"] = item.files;
  out["blocked_by"] = item.blocked_by;
  return out;
}

Json serialize_app_cache_progress(const AppCacheProgress& progress) {
  Json out = Json::object();
  out["id"] = progress.id;
  out["index"] = progress.index;
  out["total"] = progress.total;
  return out;
}

Json serialize_app_cache_clean_result(const AppCacheCleanResult& result) {
  Json out = Json::object();
  out["freed_bytes"] = result.freed_bytes;
  out["deleted"] = result.deleted;
  out["skipped"] = result.skipped;
  return out;
}

}  // namespace zintrel
