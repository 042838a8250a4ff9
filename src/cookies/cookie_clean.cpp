#include "cookies/cookie_clean.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "browsers/browser_paths.h"
#include "browsers/browser_table.h"
#include "common/json.h"
#include "common/utf.h"
#include "cookies/cookie_scan.h"
#include "cookies/sqlite_db.h"
#include "platform/files.h"
#include "platform/process.h"

namespace zintrel {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kBackupsKept = 3;
constexpr std::size_t kHostsPerStatement = 400;

// Numbers the temporary files of this process, so no two of them share a name.
std::atomic<std::uint64_t> temporary_counter{0};

// A name no browser's backups match: they begin with a browser id, this with "~".
std::string temporary_name(std::string_view purpose) {
  return "~" + std::string(purpose) + "-" + std::to_string(platform::current_process_id()) + "-" +
         std::to_string(temporary_counter.fetch_add(1)) + ".tmp";
}

// Copies the live database through SQLite, so that rows still in its write-ahead log are in the
// backup, into a file made new; it gets its name only once complete and flushed. A backup already
// made within the same second is replaced by it in one step, so that the newest backup always
// holds what this clean is about to delete.
Status backup_cookie_db(SqliteConnection& live, const fs::path& backup_dir,
                        std::string_view browser_id, std::int64_t seconds) {
  if (auto made = platform::create_directories(backup_dir); !made.ok()) {
    return Fail(made.error().text());
  }
  const fs::path temporary = backup_dir / temporary_name(browser_id);
  auto created = platform::File::open(temporary, {.access = platform::Access::write,
                                                  .disposition = platform::Disposition::create_new,
                                                  .follow_links = false});
  if (!created.ok()) return Fail(created.error().text());
  created->close();
  Status done = live.backup_to(temporary);
  if (done.ok()) {
    auto file = platform::File::open(
        temporary, {.access = platform::Access::read_write, .follow_links = false});
    if (!file.ok())
      done = Fail(file.error().text());
    else if (auto flushed = file->flush(); !flushed.ok())
      done = Fail(flushed.error().text());
  }
  if (done.ok()) {
    const std::string name =
        std::string(browser_id) + "-" + std::to_string(std::max<std::int64_t>(0, seconds)) + ".db";
    if (auto moved = platform::replace_file(temporary, backup_dir / name); !moved.ok()) {
      done = Fail(moved.error().text());
    }
  }
  if (!done.ok()) {
    (void)platform::remove_file(temporary);
    (void)platform::remove_file(sqlite_companion(temporary, "-journal"));
  }
  return done;
}

void prune_cookie_backups(const fs::path& backup_dir, std::string_view browser_id) {
  std::vector<std::string> backups = list_cookie_backups(backup_dir, browser_id);
  for (std::size_t i = 0; i + kBackupsKept < backups.size(); ++i) {
    (void)platform::remove_file(backup_dir / path_from_utf8(backups[i]));
  }
}

std::string placeholders(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += i == 0 ? "?" : ",?";
  return text;
}

// Deletes the hosts' rows in one transaction; the number of rows deleted, or the failure after
// the transaction was rolled back.
Result<std::uint32_t> delete_hosts(SqliteConnection& live, std::string_view browser_id,
                                   const std::vector<std::string>& hosts) {
  const CookieLayout layout = cookie_layout(browser_id);
  std::uint64_t removed = 0;
  Status done = live.exec("BEGIN DEFERRED");
  for (std::size_t start = 0; done.ok() && start < hosts.size(); start += kHostsPerStatement) {
    const std::size_t count = std::min(kHostsPerStatement, hosts.size() - start);
    auto statement = live.prepare("DELETE FROM " + std::string(layout.table) + " WHERE " +
                                  std::string(layout.column) + " IN (" + placeholders(count) + ")");
    if (!statement.ok()) {
      done = Fail(statement.error());
      break;
    }
    for (std::size_t i = 0; done.ok() && i < count; ++i) {
      done = statement->bind_text(static_cast<int>(i + 1), hosts[start + i]);
    }
    if (!done.ok()) break;
    if (auto stepped = statement->step(); !stepped.ok()) {
      done = Fail(stepped.error());
      break;
    }
    removed += static_cast<std::uint64_t>(live.changes());
  }
  if (done.ok()) done = live.exec("COMMIT");
  if (!done.ok()) {
    if (live.in_transaction()) (void)live.exec("ROLLBACK");
    return Fail(done.error());
  }
  (void)live.exec("VACUUM");
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(removed, UINT32_MAX));
}

struct BrowserOutcome {
  std::uint32_t removed = 0;
  std::uint32_t kept = 0;
};

std::optional<BrowserOutcome> clean_one(const fs::path& backup_dir, const fs::path& database,
                                        std::string_view browser_id,
                                        const CookieWhitelist& whitelist,
                                        const CookieCleanHooks& hooks) {
  auto live = SqliteConnection::open(database);
  if (!live.ok()) return std::nullopt;
  const std::int64_t seconds = hooks.now_seconds ? hooks.now_seconds() : 0;
  if (!backup_cookie_db(*live, backup_dir, browser_id, seconds).ok()) return std::nullopt;
  prune_cookie_backups(backup_dir, browser_id);
  auto counts = read_host_counts(database, browser_id);
  if (!counts.ok()) return std::nullopt;
  BrowserOutcome outcome;
  std::vector<std::string> removable;
  for (HostCount& host : *counts) {
    if (is_host_whitelisted(host.host, whitelist)) {
      outcome.kept += host.count;
    } else {
      removable.push_back(std::move(host.host));
    }
  }
  if (removable.empty()) return outcome;
  if (hooks.statement_log) live->set_statement_log(hooks.statement_log);
  auto removed = delete_hosts(*live, browser_id, removable);
  if (!removed.ok()) return std::nullopt;
  outcome.removed = *removed;
  return outcome;
}

// Lets SQLite settle the live database before it is replaced: opening it rolls back a hot
// journal, closing it checkpoints the write-ahead log. A file SQLite does not take for a
// database has nothing to settle; a busy one must not be replaced under its user.
Status settle_database(const fs::path& database) {
  auto live = SqliteConnection::open(database);
  if (!live.ok()) return Ok();
  Status read = live->exec("SELECT COUNT(*) FROM sqlite_master");
  if (!read.ok() && live->last_failure_was_busy()) return read;
  return Ok();
}

}  // namespace

CookieCleanHooks system_cookie_clean_hooks() {
  return {.now_seconds = [] {
    return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count());
  }};
}

std::vector<std::string> list_cookie_backups(const fs::path& backup_dir,
                                             std::string_view browser_id) {
  std::vector<std::string> backups;
  auto entries = platform::list_directory(backup_dir);
  if (!entries.ok()) return backups;
  const std::string prefix = std::string(browser_id) + "-";
  for (const fs::path& entry : *entries) {
    std::optional<std::string> name = path_to_utf8_strict(entry);
    if (name && name->starts_with(prefix)) backups.push_back(std::move(*name));
  }
  std::sort(backups.begin(), backups.end());
  return backups;
}

CookieCleanResult clean_cookie_databases(const fs::path& data_dir,
                                         const std::vector<std::string>& ids,
                                         const CookieWhitelist& whitelist,
                                         const CookieCleanHooks& hooks) {
  CookieCleanResult result;
  const fs::path backup_dir = data_dir / kCookieBackupFolderName;
  for (const BrowserInfo& browser : known_browsers()) {
    if (std::find(ids.begin(), ids.end(), browser.id) == ids.end()) continue;
    if (is_process_running(browser.executable)) {
      result.skipped_running.emplace_back(browser.id);
      continue;
    }
    const std::optional<fs::path> database = cookie_db_path(browser.id);
    if (!database) continue;
    std::optional<BrowserOutcome> outcome =
        clean_one(backup_dir, *database, browser.id, whitelist, hooks);
    if (!outcome) continue;
    result.removed += outcome->removed;
    result.kept += outcome->kept;
    result.cleaned.emplace_back(browser.id);
  }
  return result;
}

Status restore_cookie_db(const fs::path& data_dir, std::string_view browser_id) {
  const std::optional<BrowserInfo> browser = find_browser(browser_id);
  if (!browser) return Fail("unknown browser: " + std::string(browser_id));
  if (is_process_running(browser->executable)) {
    return Fail("close " + std::string(browser->id) + " first");
  }
  const std::optional<fs::path> database = cookie_db_path(browser->id);
  if (!database) return Fail("no cookie database found");
  const fs::path backup_dir = data_dir / kCookieBackupFolderName;
  const std::vector<std::string> backups = list_cookie_backups(backup_dir, browser->id);
  if (backups.empty()) return Fail("there is no backup to restore");

  const fs::path temporary = database->parent_path() / temporary_name("restore");
  const auto failed = [&](const std::string& cause) -> Status {
    (void)platform::remove_file(temporary);
    return Fail("could not restore the cookies: " + cause);
  };
  if (auto copied = platform::copy_file_new(backup_dir / path_from_utf8(backups.back()), temporary);
      !copied.ok()) {
    return failed(copied.error().text());
  }
  if (auto settled = settle_database(*database); !settled.ok()) return failed(settled.error());
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    (void)platform::remove_file(sqlite_companion(*database, suffix));
  }
  if (auto replaced = platform::replace_file(temporary, *database); !replaced.ok()) {
    return failed(replaced.error().text());
  }
  return Ok();
}

Json serialize_cookie_clean_result(const CookieCleanResult& result) {
  Json out = Json::object();
  out["removed"] = result.removed;
  out["kept"] = result.kept;
  out["cleaned"] = result.cleaned;
  out["skipped_running"] = result.skipped_running;
  return out;
}

}  // namespace zintrel
