// The keep-list, the scan, the clean with its backups and the restore, on real databases of
// both layouts, through the command layer.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/time.h"
#include "cookies/cookie_clean.h"
#include "cookies/cookie_db_fixture.h"
#include "cookies/cookie_scan.h"
#include "cookies/cookie_whitelist.h"
#include "cookies/sqlite_db.h"

#ifndef _WIN32
#include "browsers/running_processes.h"
#include "platform/sim/state/sim_pc.h"
#endif

namespace zintrel {
namespace {

namespace fs = std::filesystem;
using testing::failure;
using testing::HostRows;
using testing::read_text;
using testing::run_sql;
using testing::success;
using testing::write_text;

class CookieCommandsTest : public testing::CookieTest {};

std::string default_list_json() {
  std::vector<std::string> list(default_cookie_whitelist().begin(),
                                default_cookie_whitelist().end());
  return Json(list).dump();
}

TEST(CookieWhitelistTest, AnEntryCoversItsDomainAndSubdomainsOnly) {
  const CookieWhitelist list{" .Example.COM "};
  const std::pair<const char*, bool> hosts[] = {
      {"example.com", true},
      {".example.com", true},
      {"a.example.com", true},
      {"A.EXAMPLE.COM", true},
      {"..example.com", true},
      {"badexample.com", false},
      {"example.com.evil", false},
      {"", false},
      {" . ", false},
  };
  for (const auto& [host, covered] : hosts) {
    EXPECT_EQ(is_host_whitelisted(host, list), covered) << host;
  }
  EXPECT_FALSE(is_host_whitelisted("anything.com", {"", " ."})) << "empty entries match nothing";
  EXPECT_EQ(default_cookie_whitelist().size(), 38u);
}

TEST_F(CookieCommandsTest, TheStoredListIsNormalisedAndTheBuiltInOneComesBackOnlyWhenAbsent) {
  EXPECT_EQ(call("cookie_whitelist"), success(default_list_json())) << "nothing stored yet";
  EXPECT_EQ(
      call("set_cookie_whitelist", R"({"entries":[" .Example.COM","example.com","localhost",""]})"),
      success("null"));
  EXPECT_EQ(read_text(data_dir() / "cookie_whitelist.json"), "[\n  \"example.com\"\n]");
  EXPECT_EQ(call("cookie_whitelist"), success(R"(["example.com"])"));

  EXPECT_EQ(call("set_cookie_whitelist", R"({"entries":[]})"), success("null"));
  EXPECT_EQ(call("cookie_whitelist"), success("[]")) << "an empty list stays empty";
  EXPECT_EQ(call("reset_cookie_whitelist"), success("null"));
  EXPECT_EQ(call("cookie_whitelist"), success(default_list_json()));
  EXPECT_EQ(call("reset_cookie_whitelist"), success("null")) << "a missing file is success";

  for (const char* damaged : {"[\"a.com\", 3]", "{\"a\":1}", "[", ""}) {
    write_text(data_dir() / "cookie_whitelist.json", damaged);
    EXPECT_EQ(call("cookie_whitelist"), success(default_list_json())) << damaged;
  }
  EXPECT_EQ(call("set_cookie_whitelist", R"({"entries":[1]})").success, false);
  EXPECT_TRUE(audit_log().empty()) << "the keep-list commands leave no entry";
}

TEST_F(CookieCommandsTest, TheScanCountsCopiesOfBothLayoutsIncludingTheWriteAheadLog) {
  HostRows chrome_rows{{".example.com", 2}, {"tracker.net", 3}};
  for (int i = 0; i < 25; ++i) {
    chrome_rows.emplace_back("h" + std::string(1, static_cast<char>('y' - i)) + ".ad", 1);
  }
  make_db(chrome_db(), false, chrome_rows, /*wal_only=*/true);
  make_db(firefox_db(), true, {{"a.example.com", 4}, {"b.org", 1}});
  ASSERT_TRUE(fs::exists(fs::path(chrome_db()) += "-wal"));
  call("set_cookie_whitelist", R"({"entries":["example.com"]})");

  const host::Reply reply = call("scan_cookies");
  ASSERT_TRUE(reply.success) << reply.json;
  const Json scans = Json::parse(reply.json);
  ASSERT_EQ(scans.size(), 2u);
  const Json& chrome = scans[0];
  EXPECT_EQ(chrome["id"], "chrome");
  EXPECT_EQ(chrome["total"], 30);
  EXPECT_EQ(chrome["protected"], 2);
  EXPECT_EQ(chrome["removable"], 28);
  ASSERT_EQ(chrome["top_removable"].size(), 20u);
  EXPECT_EQ(chrome["top_removable"][0], (Json{{"host", "tracker.net"}, {"count", 3}}));
  for (std::size_t i = 2; i < 20; ++i) {
    EXPECT_LT(chrome["top_removable"][i - 1]["host"].get<std::string>(),
              chrome["top_removable"][i]["host"].get<std::string>());
  }
  EXPECT_EQ(scans[1].dump(),
            R"({"id":"firefox","name":"Mozilla Firefox","running":false,"total":5,"protected":4,)"
            R"("removable":1,"top_removable":[{"host":"b.org","count":1}]})");
  EXPECT_TRUE(fs::exists(fs::path(chrome_db()) += "-wal")) << "the browser's files are untouched";
  EXPECT_EQ(rows_of(chrome_db()), 30);
}

// What a browser killed during a commit in rollback-journal mode leaves: a main file that the
// open transaction already overwrote in part, and the hot journal that undoes it.
TEST_F(CookieCommandsTest, TheScanOfADatabaseLeftMidCommitCountsWhatItHeldBefore) {
  const fs::path live = data_dir().parent_path() / "writer" / "Cookies";
  const fs::path live_journal = sqlite_companion(live, "-journal");
  const fs::path profile_journal = sqlite_companion(chrome_db(), "-journal");
  make_db(live, false, {{"keep.com", 40}, {"a.net", 60}});
  run_sql(live, "UPDATE cookies SET name = hex(randomblob(500))");  // rows over many pages
  call("set_cookie_whitelist", R"({"entries":["keep.com"]})");
  ASSERT_TRUE(platform::create_directories(chrome_db().parent_path()).ok());
  ASSERT_TRUE(platform::copy_file_new(live, chrome_db()).ok());
  const host::Reply before = call("scan_cookies");
  ASSERT_TRUE(before.success) << before.json;
  const Json counted = Json::parse(before.json);
  ASSERT_EQ(counted.size(), 1u);
  ASSERT_EQ(counted[0]["total"], 100);
  ASSERT_EQ(counted[0]["removable"], 60);
  fs::remove(chrome_db());

  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(path_to_utf8(live).c_str(), &writer), SQLITE_OK);
  // A cache of two pages spills the change into the main file before the commit.
  ASSERT_EQ(sqlite3_exec(writer,
                         "PRAGMA cache_size=2; BEGIN; DELETE FROM cookies WHERE host_key='a.net';"
                         "UPDATE cookies SET name = name || name;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  ASSERT_TRUE(platform::copy_file_new(live, chrome_db()).ok());
  ASSERT_NE(rows_of(chrome_db()), 100) << "without its journal the main file reads torn";
  ASSERT_TRUE(platform::copy_file_new(live_journal, profile_journal).ok());

  EXPECT_EQ(call("scan_cookies"), before);
  EXPECT_EQ(read_text(profile_journal), read_text(live_journal))
      << "the browser's journal is left as it was";
  sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(writer);
}

TEST_F(CookieCommandsTest, CleanHandlesEachChosenBrowserOnceInTableOrderAndUndoBringsItBack) {
  make_db(chrome_db(), false, {{".keep.com", 2}, {"ads.net", 5}}, /*wal_only=*/true);
  make_db(firefox_db(), true, {{"keep.com", 1}, {"x.org", 1}});
  call("set_cookie_whitelist", R"({"entries":["keep.com"]})");

  EXPECT_EQ(
      call("clean_cookies", R"({"browsers":["firefox","chrome","chrome","safari"]})"),
      success(R"({"removed":6,"kept":3,"cleaned":["chrome","firefox"],"skipped_running":[]})"));
  EXPECT_EQ(rows_of(chrome_db()), 2);
  EXPECT_EQ(rows_of(firefox_db(), true), 1);
  const std::vector<std::string> names = backup_names();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(rows_of(backups() / names[0]), 7) << "the rows still in the log are backed up";
  EXPECT_EQ(audit_log().back(),
            "cookie-clean firefox,chrome,chrome,safari ok (detail: 6 removed, 3 kept)");

  EXPECT_EQ(call("restore_cookies", R"({"browser":"chrome"})"), success("null"));
  EXPECT_EQ(rows_of(chrome_db()), 7);
  EXPECT_FALSE(fs::exists(fs::path(chrome_db()) += "-wal"));
  EXPECT_EQ(call("restore_cookies", R"({"browser":"chrome"})"), success("null"))
      << "a restore does not use its backup up";
  EXPECT_EQ(backup_names(), names);
  EXPECT_EQ(audit_log().back(), "cookie-restore chrome ok");

  EXPECT_EQ(call("clean_cookies", R"({"browsers":[]})"),
            success(R"({"removed":0,"kept":0,"cleaned":[],"skipped_running":[]})"));
  EXPECT_EQ(audit_log().back(), "cookie-clean  failed: 0 removed, 0 kept");
}

TEST_F(CookieCommandsTest, RestoreRefusals) {
  make_db(chrome_db(), false, {{"a.com", 1}});
  const std::pair<const char*, const char*> cases[] = {
      {"chrome", "there is no backup to restore"},
      {"Chrome", "unknown browser: Chrome"},
      {"edge", "no cookie database found"},
  };
  for (const auto& [id, text] : cases) {
    EXPECT_EQ(call("restore_cookies", nlohmann::json{{"browser", id}}.dump()), failure(text)) << id;
    EXPECT_EQ(audit_log().back(), std::string("cookie-restore ") + id + " failed: " + text);
  }
  EXPECT_EQ(rows_of(chrome_db()), 1);
}

TEST_F(CookieCommandsTest, BackupsAreKeptToThreeAndASecondCleanInOneSecondReplacesThatBackup) {
  make_db(chrome_db(), false, {});
  std::int64_t now = 100;
  const CookieCleanHooks hooks{.now_seconds = [&now] { return now; }};
  for (int i = 0; i < 4; ++i, now += 4) {
    run_sql(chrome_db(), testing::insert_rows("cookies", "host_key", {{"x.com", 1}}));
    EXPECT_EQ(clean_cookie_databases(data_dir(), {"chrome"}, {}, hooks).cleaned,
              std::vector<std::string>{"chrome"});
  }
  EXPECT_EQ(backup_names(),
            (std::vector<std::string>{"chrome-104.db", "chrome-108.db", "chrome-112.db"}));

  now = 112;
  run_sql(chrome_db(), testing::insert_rows("cookies", "host_key", {{"y.com", 2}}));
  const CookieCleanResult again = clean_cookie_databases(data_dir(), {"chrome"}, {}, hooks);
  EXPECT_EQ(again.cleaned, std::vector<std::string>{"chrome"});
  EXPECT_EQ(again.removed, 2u);
  EXPECT_EQ(rows_of(chrome_db()), 0);
  EXPECT_EQ(rows_of(backups() / "chrome-112.db"), 2) << "it holds what the second clean removed";
  EXPECT_EQ(backup_names(),
            (std::vector<std::string>{"chrome-104.db", "chrome-108.db", "chrome-112.db"}))
      << "no temporary file is left and no older backup is pruned for it";
}

// Through the command, on the system clock: the two cleans are retried until both fell within
// one second, as read before the first and after the second.
TEST_F(CookieCommandsTest, TwoCleansWithinOneSecondBothRemoveTheirRowsAndLeaveOneBackup) {
  call("set_cookie_whitelist", R"({"entries":[]})");
  bool same_second = false;
  for (int attempt = 0; attempt < 20 && !same_second; ++attempt) {
    fs::remove_all(backups());
    make_db(chrome_db(), false, {{"a.com", 3}});
    const std::uint64_t before = unix_seconds_now();
    const host::Reply first = call("clean_cookies", R"({"browsers":["chrome"]})");
    run_sql(chrome_db(), testing::insert_rows("cookies", "host_key", {{"b.com", 2}}));
    const host::Reply second = call("clean_cookies", R"({"browsers":["chrome"]})");
    same_second = unix_seconds_now() == before;
    if (!same_second) {
      fs::remove_all(chrome_db().parent_path());
      continue;
    }
    EXPECT_EQ(first,
              success(R"({"removed":3,"kept":0,"cleaned":["chrome"],"skipped_running":[]})"));
    EXPECT_EQ(second,
              success(R"({"removed":2,"kept":0,"cleaned":["chrome"],"skipped_running":[]})"));
    EXPECT_EQ(rows_of(chrome_db()), 0);
    EXPECT_EQ(backup_names(), std::vector<std::string>{"chrome-" + std::to_string(before) + ".db"});
    EXPECT_EQ(rows_of(backups() / ("chrome-" + std::to_string(before) + ".db")), 2);
    EXPECT_EQ(audit_log().back(), "cookie-clean chrome ok (detail: 2 removed, 0 kept)");
  }
  EXPECT_TRUE(same_second) << "no two cleans fell within one second";
}

TEST_F(CookieCommandsTest, ManyHostsAreDeletedFourHundredAtATimeInOneTransaction) {
  HostRows rows;
  for (int i = 0; i < 401; ++i) rows.emplace_back("h" + std::to_string(i) + ".net", 1);
  make_db(firefox_db(), true, rows);
  std::vector<std::string> log;
  const CookieCleanHooks hooks{
      .now_seconds = [] { return std::int64_t{5}; },
      .statement_log =
          [&log](std::string_view sql) {
            const auto marks = std::count(sql.begin(), sql.end(), '?');
            log.push_back(marks > 0 ? "DELETE " + std::to_string(marks) : std::string(sql));
          }};
  const CookieCleanResult result = clean_cookie_databases(data_dir(), {"firefox"}, {}, hooks);
  EXPECT_EQ(result.removed, 401u);
  EXPECT_EQ(log, (std::vector<std::string>{"BEGIN DEFERRED", "DELETE 400", "DELETE 1", "COMMIT",
                                           "VACUUM"}));
  EXPECT_EQ(rows_of(firefox_db(), true), 0);
}

TEST_F(CookieCommandsTest, ALockHeldByAnotherConnectionLeavesTheBrowserUnchanged) {
  for (const char* mode : {"WAL", "DELETE"}) {
    SCOPED_TRACE(mode);
    make_db(chrome_db(), false, {{"a.com", 3}});
    run_sql(chrome_db(), std::string("PRAGMA journal_mode=") + mode);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path_to_utf8(chrome_db()).c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const CookieCleanResult result = clean_cookie_databases(
        data_dir(), {"chrome"}, {}, {.now_seconds = [] { return std::int64_t{1}; }});
    EXPECT_TRUE(result.cleaned.empty());
    EXPECT_TRUE(result.skipped_running.empty());
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_EQ(rows_of(chrome_db()), 3);
    fs::remove_all(chrome_db().parent_path());
    fs::remove_all(backups());
  }
}

#ifndef _WIN32  // the simulated PC's process table

TEST_F(CookieCommandsTest, RunningBrowsersAreCountedButNeverCleanedOrRestored) {
  make_db(opera_gx_db(), false, {{"a.com", 2}});
  auto root = platform::sim::sim_root();
  ASSERT_TRUE(root.ok());
  testing::set_running_processes(*root, {"opera.exe"});
  const host::Reply scan = call("scan_cookies");
  ASSERT_TRUE(scan.success);
  EXPECT_EQ(nlohmann::json::parse(scan.json)[0]["running"], true);
  EXPECT_EQ(call("clean_cookies", R"({"browsers":["opera_gx"]})"),
            success(R"({"removed":0,"kept":0,"cleaned":[],"skipped_running":["opera_gx"]})"));
  EXPECT_EQ(call("restore_cookies", R"({"browser":"opera_gx"})"), failure("close opera_gx first"));
  EXPECT_FALSE(fs::exists(backups()));
  EXPECT_EQ(rows_of(opera_gx_db()), 2);
}

#endif

}  // namespace
}  // namespace zintrel
