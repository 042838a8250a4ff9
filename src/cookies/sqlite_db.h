// A small move-only wrapper over SQLite: one connection, one statement at a time, every failure
// a value carrying SQLite's own message.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zintrel {

class SqliteStatement {
 public:
  SqliteStatement() = default;
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  ~SqliteStatement();

  // Binds `text` to the parameter numbered from 1.
  [[nodiscard]] Status bind_text(int index, std::string_view text);
  // Runs to the next row: true when a row is there, false when the statement is done.
  [[nodiscard]] Result<bool> step();
  // Column `index` of the current row when it is text that is valid UTF-8, else nullopt (NULL
  // included).
  std::optional<std::string> text_column(int index) const;
  // Column `index` of the current row when it is an integer, else nullopt.
  std::optional<std::int64_t> integer_column(int index) const;

 private:
  friend class SqliteConnection;
  SqliteStatement(sqlite3_stmt* statement, sqlite3* db) : statement_(statement), db_(db) {}
  sqlite3_stmt* statement_ = nullptr;
  sqlite3* db_ = nullptr;
};

class SqliteConnection {
 public:
  SqliteConnection() = default;
  SqliteConnection(SqliteConnection&& other) noexcept;
  SqliteConnection& operator=(SqliteConnection&& other) noexcept;
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;
  ~SqliteConnection();

  // Opens an existing database file for reading and writing (URI names allowed, no mutex). A
  // missing file fails instead of being created, so nothing is ever made where a database was
  // expected. No busy time-out: a database another connection holds fails at once.
  [[nodiscard]] static Result<SqliteConnection> open(const std::filesystem::path& path);

  // Runs one statement that returns no rows.
  [[nodiscard]] Status exec(std::string_view sql);
  [[nodiscard]] Result<SqliteStatement> prepare(std::string_view sql);
  // The rows the last INSERT, UPDATE or DELETE changed.
  std::int64_t changes() const;
  // Whether a transaction is open on this connection.
  bool in_transaction() const;
  // Copies the whole database, as one consistent snapshot, into the database at `target` (an
  // existing, empty file), which is left in rollback-journal mode.
  [[nodiscard]] Status backup_to(const std::filesystem::path& target);
  // Whether the last failure was another connection's lock (SQLITE_BUSY or SQLITE_LOCKED).
  bool last_failure_was_busy() const;
  // Calls `log` with the text of every statement as it starts, for tests that count them.
  void set_statement_log(std::function<void(std::string_view)> log);

  void close();

 private:
  explicit SqliteConnection(sqlite3* db) : db_(db) {}
  std::string error_text() const;
  sqlite3* db_ = nullptr;
  std::unique_ptr<std::function<void(std::string_view)>> log_;
};

// The path of a database file's companion: the whole file name with `suffix` ("-wal", "-shm",
// "-journal") appended.
std::filesystem::path sqlite_companion(const std::filesystem::path& database, const char* suffix);

}  // namespace zintrel
