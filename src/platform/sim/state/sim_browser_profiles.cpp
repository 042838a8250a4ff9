/*
 * Seeds the simulated user's browser profiles. seed_browser_profiles writes fixed-size filler
 * cache files and a profiles.ini, creating each file's folder first, then calls
 * write_cookie_database twice to build one SQLite cookie database per profile. The first step that
 * fails returns its error, and nothing after it is written.
 */
#include "platform/sim/state/sim_browser_profiles.h"

#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

#include "common/utf.h"
#include "platform/files.h"

namespace zintrel::platform::sim {
namespace fs = std::filesystem;

namespace {

// A cookie database of the browser's layout (table and host column) holding `rows` cookies per
// host, written through SQLite so that the cookie tools read it as a browser's.
Status write_cookie_database(const fs::path& path, const std::string& table,
                             const std::string& column,
                             const std::vector<std::pair<std::string, int>>& rows) {
  // sqlite3_open creates the database file but not its folders, so the folder is made first.
  if (auto made = platform::create_directories(path.parent_path()); !made.ok()) {
    return Fail(made.error().text());
  }
  // The whole script runs in one sqlite3_exec call. For example, {".google.com", 4} adds four rows
  // for that host, named c0 to c3, each with the value 'v'.
  std::string sql =
      "CREATE TABLE " + table + "(" + column + " TEXT NOT NULL, name TEXT, value TEXT);";
  for (const auto& [host, count] : rows) {
    for (int i = 0; i < count; ++i) {
      sql += "INSERT INTO " + table + " VALUES('" + host + "','c" + std::to_string(i) + "','v');";
    }
  }
  sqlite3* db = nullptr;
  // The path goes to SQLite as UTF-8, the encoding sqlite3_open expects.
  int code = sqlite3_open(path_to_utf8(path).c_str(), &db);
  if (code == SQLITE_OK) code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  // sqlite3_open can hand back a handle even when it fails, so the message comes from the handle
  // when there is one and from the code when there is not. It is read before sqlite3_close frees
  // the handle.
  const std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  // sqlite3_close accepts a null handle, so the handle is released on every path.
  sqlite3_close(db);
  if (code != SQLITE_OK) return Fail("could not write " + path_to_utf8(path) + ": " + message);
  return Ok();
}

}  // namespace

Status seed_browser_profiles(const fs::path& profile) {
  const fs::path chrome =
      profile / "AppData" / "Local" / "Google" / "Chrome" / "User Data" / "Default";
  const fs::path firefox = profile / "AppData" / "Roaming" / "Mozilla" / "Firefox";
  const fs::path firefox_profile = firefox / "Profiles" / "sim0001.default-release";
  // The cache files are filler of one repeated letter: 48 KiB, 8 KiB and 32 KiB. profiles.ini
  // names the profile folder relative to `firefox`, matching `firefox_profile`.
  const std::vector<std::pair<fs::path, std::string>> files = {
      {chrome / "Cache" / "Cache_Data" / "data_0", std::string(48 * 1024, 'c')},
      {chrome / "Code Cache" / "js" / "index", std::string(8 * 1024, 'j')},
      {firefox / "profiles.ini",
       "[Install308046B0AF4A39CB]\r\nDefault=Profiles/sim0001.default-release\r\nLocked=1\r\n"
       "\r\n[Profile0]\r\nName=default-release\r\nIsRelative=1\r\n"
       "Path=Profiles/sim0001.default-release\r\nDefault=1\r\n"},
      {firefox_profile / "cache2" / "entries" / "0001", std::string(32 * 1024, 'f')},
  };
  for (const auto& [path, contents] : files) {
    if (auto made = platform::create_directories(path.parent_path()); !made.ok()) {
      return Fail(made.error().text());
    }
    if (auto written = platform::write_file(path, contents); !written.ok()) {
      return Fail(written.error().text());
    }
  }
  // This database holds 4 + 6 + 3 + 2 = 15 cookies over four hosts, in the `cookies` table keyed
  // by `host_key`.
  if (auto chrome_db = write_cookie_database(chrome / "Network" / "Cookies", "cookies", "host_key",
                                             {{".google.com", 4},
                                              {".doubleclick.net", 6},
                                              {"ads.tracker.example", 3},
                                              {"news.example.org", 2}});
      !chrome_db.ok()) {
    return chrome_db;
  }
  // The second database holds 2 + 5 = 7 cookies in `moz_cookies` keyed by `host`. Its status is
  // the function's result.
  return write_cookie_database(firefox_profile / "cookies.sqlite", "moz_cookies", "host",
                               {{".wikipedia.org", 2}, {".adnetwork.example", 5}});
}

}  // namespace zintrel::platform::sim
