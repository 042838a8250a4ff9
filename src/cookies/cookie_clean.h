// Cleaning the browsers' cookie databases against the keep-list, with a backup taken first, and
// putting the newest backup back. A running browser is never touched.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_write.h"
#include "common/result.h"
#include "cookies/cookie_whitelist.h"

namespace zintrel {

struct CookieCleanResult {
  std::uint32_t removed = 0;
  std::uint32_t kept = 0;
  std::vector<std::string> cleaned;          // in table order
  std::vector<std::string> skipped_running;  // in table order
};

inline constexpr char kCookieBackupFolderName[] = "cookie_backups";

// What a clean takes from outside, so that tests can set the clock and watch the statements.
struct CookieCleanHooks {
  // Whole seconds since 1970 (0 before it), naming the backups.
  std::function<std::int64_t()> now_seconds;
  // Sees the text of every statement run on a browser's database.
  std::function<void(std::string_view)> statement_log;
};
CookieCleanHooks system_cookie_clean_hooks();

// The names in `cookie_backups` that are backups of `browser_id` (they begin with the id and
// "-"), oldest first (ascending bytes).
std::vector<std::string> list_cookie_backups(const std::filesystem::path& backup_dir,
                                             std::string_view browser_id);

// Cleans each browser of the table named in `ids`, in table order and once each: a backup
// "<id>-<seconds>.db" written under another name and then moved into place (over the backup of
// an earlier clean within the same second), at most three backups kept, then every host the
// whitelist does not cover deleted in one transaction (400 hosts per statement) and the file
// compacted. A browser that runs is listed as skipped; one that cannot be backed up, read or
// changed is named in neither list and left as it was. Never fails.
CookieCleanResult clean_cookie_databases(const std::filesystem::path& data_dir,
                                         const std::vector<std::string>& ids,
                                         const CookieWhitelist& whitelist,
                                         const CookieCleanHooks& hooks);

// Puts the newest backup of the browser back in place of its database. Errors: "unknown
// browser: <id>", "close <id> first", "no cookie database found", "there is no backup to
// restore", "could not restore the cookies: <cause>". A failure changes nothing.
[[nodiscard]] Status restore_cookie_db(const std::filesystem::path& data_dir,
                                       std::string_view browser_id);

Json serialize_cookie_clean_result(const CookieCleanResult& result);

}  // namespace zintrel
