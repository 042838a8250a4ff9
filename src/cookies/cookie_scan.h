// Counting the cookies of the browsers' databases against the keep-list. The scan reads copies
// of the databases in a working folder of its own, never the browsers' files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "browsers/browser_table.h"
#include "common/json_write.h"
#include "common/result.h"
#include "cookies/cookie_whitelist.h"

namespace zintrel {

struct HostCount {
  std::string host;  // as the database stores it
  std::uint32_t count = 0;
  friend bool operator==(const HostCount&, const HostCount&) = default;
};

struct CookieBrowserScan {
  std::string id;
  std::string name;
  bool running = false;
  std::uint32_t total = 0;
  std::uint32_t protected_count = 0;  // `protected` in JSON
  std::uint32_t removable = 0;
  std::vector<HostCount> top_removable;  // at most 20, most first, ties by host
};

// The table and host column of a browser's cookie database: "moz_cookies"/"host" for firefox,
// "cookies"/"host_key" for every other browser.
struct CookieLayout {
  std::string_view table;
  std::string_view column;
};
CookieLayout cookie_layout(std::string_view browser_id);

// The cookies per host, in the order SQLite gives the groups. Fails when the database cannot be
// opened, has another layout, or holds a host that is not UTF-8 text or a count that is no
// integer (a negative count reads as 0).
[[nodiscard]] Result<std::vector<HostCount>> read_host_counts(const std::filesystem::path& database,
                                                              std::string_view browser_id);

// A new folder "zintrel-cookies-<nanoseconds since 1970>" in the user's temporary folder.
[[nodiscard]] Result<std::filesystem::path> make_cookie_work_dir();

// One browser's counts from copies of its database and its "-wal", "-shm" and "-journal" files,
// the copy opened read-write so that a hot journal rolls it back; nullopt when it has no database
// or the copy cannot be read. The working folder is always removed.
std::optional<CookieBrowserScan> scan_browser_cookies(const CookieWhitelist& whitelist,
                                                      const BrowserInfo& browser);

// Every browser with a readable database, in table order.
std::vector<CookieBrowserScan> scan_cookies(const CookieWhitelist& whitelist);

Json serialize_cookie_browser_scan(const CookieBrowserScan& scan);

}  // namespace zintrel
