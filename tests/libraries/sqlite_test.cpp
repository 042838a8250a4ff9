// SQLite as built for this program: write-ahead logging, one transaction, a reopen.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "common/utf.h"
#include "support/test_support.h"

namespace zintrel {
namespace {

// One connection, closed with the object.
class Database {
 public:
  explicit Database(const std::string& path) {
    EXPECT_EQ(
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
        SQLITE_OK);
  }
  ~Database() { sqlite3_close(db_); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void exec(const std::string& sql) {
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
        << sql << ": " << (message ? message : "");
    sqlite3_free(message);
  }

  // The first column of every row, as text.
  std::vector<std::string> column(const std::string& sql) {
    std::vector<std::string> values;
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      values.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    return values;
  }

 private:
  sqlite3* db_ = nullptr;
};

TEST(SqliteTest, AWriteAheadLoggedTransactionReadsBackAfterAReopen) {
  // The connections of a cookie database may be used from more than one thread.
  ASSERT_EQ(sqlite3_threadsafe(), 1);
  testing::TempDir dir;
  const std::string path = path_to_utf8(dir / "cookies.sqlite");
  {
    Database db(path);
    EXPECT_EQ(db.column("PRAGMA journal_mode=WAL"), std::vector<std::string>{"wal"});
    db.exec("BEGIN");
    db.exec("CREATE TABLE cookies (host TEXT NOT NULL, name TEXT NOT NULL)");
    db.exec("INSERT INTO cookies VALUES ('.example.test', 'session'), ('.example.test', 'ü')");
    db.exec("COMMIT");
  }
  Database db(path);
  EXPECT_EQ(db.column("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
  EXPECT_EQ(db.column("SELECT name FROM cookies ORDER BY rowid"),
            (std::vector<std::string>{"session", "ü"}));
}

}  // namespace
}  // namespace zintrel
