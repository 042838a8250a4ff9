#include "cookies/cookie_scan.h"

#include <algorithm>
#include <chrono>

#include "browsers/browser_paths.h"
#include "common/json.h"
#include "cookies/sqlite_db.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kTopHosts = 20;

bool entry_present(const fs::path& path) {
  auto found = platform::entry_exists(path);
  return found.ok() && *found;
}

std::uint64_t nanoseconds_since_epoch() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto count = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  return count > 0 ? static_cast<std::uint64_t>(count) : 0;
}

// Removes a folder the scan made, with what the copies left in it.
void remove_work_dir(const fs::path& folder) {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

// Counts the hosts of a copy of the database with its companions. A hot `-journal` left by a
// browser killed during a commit rolls the copy back on its read-write open, as it would roll the
// live file back; without it the copy would be read torn. The live files are only read.
std::optional<std::vector<HostCount>> counts_of_copy(const fs::path& database,
                                                     std::string_view browser_id,
                                                     const fs::path& work_dir) {
  const fs::path copy = work_dir / database.filename();
  if (!platform::copy_file_new(database, copy).ok()) return std::nullopt;
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    const fs::path companion = sqlite_companion(database, suffix);
    if (entry_present(companion))
      (void)platform::copy_file_new(companion, sqlite_companion(copy, suffix));
  }
  auto counts = read_host_counts(copy, browser_id);
  if (!counts.ok()) return std::nullopt;
  return std::move(*counts);
}

}  // namespace

CookieLayout cookie_layout(std::string_view browser_id) {
  if (browser_id == "firefox") return {"moz_cookies", "host"};
  return {"cookies", "host_key"};
}

Result<std::vector<HostCount>> read_host_counts(const fs::path& database,
                                                std::string_view browser_id) {
  const CookieLayout layout = cookie_layout(browser_id);
  auto connection = SqliteConnection::open(database);
  if (!connection.ok()) return Fail(connection.error());
  const std::string column(layout.column);
  auto statement = connection->prepare("SELECT " + column + ", COUNT(*) FROM " +
                                       std::string(layout.table) + " GROUP BY " + column);
  if (!statement.ok()) return Fail(statement.error());
  std::vector<HostCount> counts;
  for (;;) {
    Result<bool> row = statement->step();
    if (!row.ok()) return Fail(row.error());
    if (!*row) break;
    std::optional<std::string> host = statement->text_column(0);
    std::optional<std::int64_t> count = statement->integer_column(1);
    if (!host || !count) return Fail("a cookie row has no text host or no integer count");
    counts.push_back({std::move(*host), static_cast<std::uint32_t>(std::max<std::int64_t>(
                                            0, std::min<std::int64_t>(*count, UINT32_MAX)))});
  }
  return counts;
}

Result<fs::path> make_cookie_work_dir() {
  auto temp = platform::temp_folder();
  if (!temp.ok()) return Fail(temp.error().text());
  const fs::path folder = *temp / ("zintrel-cookies-" + std::to_string(nanoseconds_since_epoch()));
  if (auto made = platform::create_directories(folder.parent_path()); !made.ok()) {
    return Fail(made.error().text());
  }
  // Made new, so a folder someone planted under the same name is never written into.
  if (auto made = platform::create_private_directory(folder); !made.ok()) {
    return Fail(made.error().text());
  }
  return folder;
}

std::optional<CookieBrowserScan> scan_browser_cookies(const CookieWhitelist& whitelist,
                                                      const BrowserInfo& browser) {
  const std::optional<fs::path> database = cookie_db_path(browser.id);
  if (!database) return std::nullopt;
  auto work_dir = make_cookie_work_dir();
  if (!work_dir.ok()) return std::nullopt;
  std::optional<std::vector<HostCount>> counts = counts_of_copy(*database, browser.id, *work_dir);
  remove_work_dir(*work_dir);
  if (!counts) return std::nullopt;

  CookieBrowserScan scan{std::string(browser.id), std::string(browser.name)};
  std::vector<HostCount> removable;
  for (HostCount& host : *counts) {
    scan.total += host.count;
    if (is_host_whitelisted(host.host, whitelist)) {
      scan.protected_count += host.count;
    } else {
      removable.push_back(std::move(host));
    }
  }
  scan.removable = scan.total - scan.protected_count;
  std::sort(removable.begin(), removable.end(), [](const HostCount& a, const HostCount& b) {
    return a.count != b.count ? a.count > b.count : a.host < b.host;
  });
  if (removable.size() > kTopHosts) removable.resize(kTopHosts);
  scan.top_removable = std::move(removable);
  scan.running = is_process_running(browser.executable);
  return scan;
}

std::vector<CookieBrowserScan> scan_cookies(const CookieWhitelist& whitelist) {
  std::vector<CookieBrowserScan> scans;
  for (const BrowserInfo& browser : known_browsers()) {
    if (auto scan = scan_browser_cookies(whitelist, browser)) scans.push_back(std::move(*scan));
  }
  return scans;
}

Json serialize_cookie_browser_scan(const CookieBrowserScan& scan) {
  Json hosts = Json::array();
  for (const HostCount& host : scan.top_removable) {
    Json row = Json::object();
    row["host"] = host.host;
    row["count"] = host.count;
    hosts.push_back(std::move(row));
  }
  Json out = Json::object();
  out["id"] = scan.id;
  out["name"] = scan.name;
  out["running"] = scan.running;
  out["total"] = scan.total;
  out["protected"] = scan.protected_count;
  out["removable"] = scan.removable;
  out["top_removable"] = std::move(hosts);
  return out;
}

}  // namespace zintrel
