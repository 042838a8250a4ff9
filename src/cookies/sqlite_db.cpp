#include "cookies/sqlite_db.h"

#include <sqlite3.h>

#include <utility>

#include "common/utf.h"

namespace zintrel {
namespace {

std::string message_of(sqlite3* db, int code) {
  return db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
}

int trace_statement(unsigned, void* context, void* statement, void*) {
  auto* log = static_cast<std::function<void(std::string_view)>*>(context);
  if (const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement))) (*log)(sql);
  return 0;
}

}  // namespace

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)), db_(other.db_) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(statement_);
    statement_ = std::exchange(other.statement_, nullptr);
    db_ = other.db_;
  }
  return *this;
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

Status SqliteStatement::bind_text(int index, std::string_view text) {
  const int code = sqlite3_bind_text64(statement_, index, text.data(), text.size(),
                                       SQLITE_TRANSIENT, SQLITE_UTF8);
  if (code != SQLITE_OK) return Fail(message_of(db_, code));
  return Ok();
}

Result<bool> SqliteStatement::step() {
  const int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  return Fail(message_of(db_, code));
}

std::optional<std::string> SqliteStatement::text_column(int index) const {
  if (sqlite3_column_type(statement_, index) != SQLITE_TEXT) return std::nullopt;
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
  std::string text(bytes != nullptr ? bytes : "",
                   static_cast<std::size_t>(sqlite3_column_bytes(statement_, index)));
  if (!is_valid_utf8(text)) return std::nullopt;
  return text;
}

std::optional<std::int64_t> SqliteStatement::integer_column(int index) const {
  if (sqlite3_column_type(statement_, index) != SQLITE_INTEGER) return std::nullopt;
  return sqlite3_column_int64(statement_, index);
}

SqliteConnection::SqliteConnection(SqliteConnection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), log_(std::move(other.log_)) {}

SqliteConnection& SqliteConnection::operator=(SqliteConnection&& other) noexcept {
  if (this != &other) {
    close();
    db_ = std::exchange(other.db_, nullptr);
    log_ = std::move(other.log_);
  }
  return *this;
}

SqliteConnection::~SqliteConnection() { close(); }

Result<SqliteConnection> SqliteConnection::open(const std::filesystem::path& path) {
  sqlite3* db = nullptr;
  const int code =
      sqlite3_open_v2(path_to_utf8(path).c_str(), &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
  SqliteConnection connection(db);
  if (code != SQLITE_OK) return Fail(message_of(db, code));
  return connection;
}

Status SqliteConnection::exec(std::string_view sql) {
  Result<SqliteStatement> statement = prepare(sql);
  if (!statement.ok()) return Fail(statement.error());
  Result<bool> stepped = statement->step();
  while (stepped.ok() && *stepped) stepped = statement->step();
  if (!stepped.ok()) return Fail(stepped.error());
  return Ok();
}

Result<SqliteStatement> SqliteConnection::prepare(std::string_view sql) {
  sqlite3_stmt* statement = nullptr;
  const int code =
      sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
  if (code != SQLITE_OK) return Fail(error_text());
  return SqliteStatement(statement, db_);
}

std::int64_t SqliteConnection::changes() const { return sqlite3_changes64(db_); }

bool SqliteConnection::in_transaction() const {
  return db_ != nullptr && sqlite3_get_autocommit(db_) == 0;
}

Status SqliteConnection::backup_to(const std::filesystem::path& target) {
  Result<SqliteConnection> destination = open(target);
  if (!destination.ok()) return Fail(destination.error());
  sqlite3_backup* backup = sqlite3_backup_init(destination->db_, "main", db_, "main");
  if (backup == nullptr) return Fail(destination->error_text());
  const int stepped = sqlite3_backup_step(backup, -1);
  const int finished = sqlite3_backup_finish(backup);
  if (stepped != SQLITE_DONE) return Fail(std::string(sqlite3_errstr(stepped)));
  if (finished != SQLITE_OK) return Fail(destination->error_text());
  // A copy taken from a database in write-ahead-log mode would be one too; as a rollback-journal
  // database it is one self-contained file that opening never adds companions to.
  if (Status single = destination->exec("PRAGMA journal_mode=DELETE"); !single.ok()) return single;
  destination->close();
  return Ok();
}

bool SqliteConnection::last_failure_was_busy() const {
  const int code = db_ != nullptr ? sqlite3_errcode(db_) : SQLITE_OK;
  return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

void SqliteConnection::set_statement_log(std::function<void(std::string_view)> log) {
  log_ = std::make_unique<std::function<void(std::string_view)>>(std::move(log));
  sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, trace_statement, log_.get());
}

void SqliteConnection::close() {
  if (db_ != nullptr) sqlite3_close_v2(std::exchange(db_, nullptr));
}

std::string SqliteConnection::error_text() const { return message_of(db_, SQLITE_ERROR); }

std::filesystem::path sqlite_companion(const std::filesystem::path& database, const char* suffix) {
  std::filesystem::path companion = database;
  companion += suffix;
  return companion;
}

}  // namespace zintrel
