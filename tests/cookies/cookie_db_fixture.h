// Real cookie databases of both layouts for the cookie suites, written with SQLite itself, and
// a data folder, profile folders and audit log of their own.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands/command_harness.h"
#include "common/utf.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace zintrel::testing {

using HostRows = std::vector<std::pair<std::string, int>>;  // host, number of cookies

// Runs SQL on a database, made when missing; fails the test on an error.
inline void run_sql(const std::filesystem::path& database, const std::string& sql,
                    bool keep_wal = false) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_to_utf8(database).c_str(), &db), SQLITE_OK);
  // Leaves rows committed to the write-ahead log there when the connection closes.
  if (keep_wal) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  char* error = nullptr;
  const int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  EXPECT_EQ(code, SQLITE_OK) << (error != nullptr ? error : "") << " in " << sql;
  sqlite3_free(error);
  sqlite3_close(db);
}

// One scalar of a query, or -1 when it fails.
inline long long query_number(const std::filesystem::path& database, const std::string& sql) {
  sqlite3* db = nullptr;
  long long value = -1;
  if (sqlite3_open_v2(path_to_utf8(database).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
      SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      value = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return value;
}

inline std::string insert_rows(const std::string& table, const std::string& column,
                               const HostRows& rows) {
  std::string sql = "BEGIN;";
  for (const auto& [host, count] : rows) {
    for (int i = 0; i < count; ++i) {
      sql += "INSERT INTO " + table + "(" + column + ", name) VALUES ('" + host + "', 'c" +
             std::to_string(i) + "');";
    }
  }
  return sql + "COMMIT;";
}

class CookieTest : public CommandTest {
 protected:
  std::filesystem::path local() const { return data_dir().parent_path().parent_path() / "Local"; }
  std::filesystem::path roaming() const { return data_dir().parent_path(); }
  std::filesystem::path chrome_db() const {
    return local() / "Google" / "Chrome" / "User Data" / "Default" / "Network" / "Cookies";
  }
  std::filesystem::path opera_gx_db() const {
    return roaming() / "Opera Software" / "Opera GX Stable" / "Cookies";
  }
  std::filesystem::path firefox_db() const {
    return roaming() / "Mozilla" / "Firefox" / "Profiles" / "p.default-release" / "cookies.sqlite";
  }
  std::filesystem::path backups() const { return data_dir() / "cookie_backups"; }

  // A database of the browser's layout holding `rows`; with `wal_only` they stay in its
  // write-ahead log.
  void make_db(const std::filesystem::path& database, bool firefox, const HostRows& rows,
               bool wal_only = false) {
    ASSERT_TRUE(platform::create_directories(database.parent_path()).ok());
    if (firefox) write_text(roaming() / "Mozilla" / "Firefox" / "profiles.ini", "");
    const std::string table = firefox ? "moz_cookies" : "cookies";
    const std::string column = firefox ? "host" : "host_key";
    run_sql(database, "PRAGMA journal_mode=" + std::string(wal_only ? "WAL" : "DELETE") +
                          "; CREATE TABLE " + table + "(" + column + " TEXT, name TEXT);");
    run_sql(database, insert_rows(table, column, rows), wal_only);
  }
  static long long rows_of(const std::filesystem::path& database, bool firefox = false) {
    return query_number(
        database, std::string("SELECT COUNT(*) FROM ") + (firefox ? "moz_cookies" : "cookies"));
  }
  std::vector<std::string> backup_names() const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(backups(), ignored)) {
      names.push_back(path_to_utf8(entry.path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  ScopedEnv local_env_{"LOCALAPPDATA", path_to_utf8(local())};
};

}  // namespace zintrel::testing
