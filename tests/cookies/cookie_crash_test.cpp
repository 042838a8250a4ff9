// A clean and a restore killed at any moment leave the browser's database whole: every row or
// exactly the kept ones, and no partial file under a backup's name.
#include <gtest/gtest.h>

#ifndef _WIN32  // SIGKILL
#include <chrono>
#include <random>
#include <thread>

#include "cookies/cookie_db_fixture.h"
#include "platform/process.h"

namespace zintrel {
namespace {

namespace fs = std::filesystem;

// The first kKept rows go to the whitelisted host and the rest to other hosts. A finished clean
// therefore leaves exactly kKept rows.
constexpr long long kRows = 50000;
constexpr long long kKept = 5000;
// Kills per journal mode; each gets a fresh copy of the pristine database.
constexpr int kRoundsPerMode = 50;

// The one text a statement gives, opened for writing so that SQLite may roll back a hot journal.
std::string query_text(const fs::path& database, const char* sql) {
  // Opening read-write lets SQLite roll back a hot journal left by a killed writer before the
  // query runs.
  sqlite3* db = nullptr;
  // The text stays "<cannot open>" when open fails, and becomes SQLite's message in angle brackets
  // when prepare or step fails.
  std::string text = "<cannot open>";
  if (sqlite3_open_v2(path_to_utf8(database).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
      SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    text = "<" + std::string(sqlite3_errmsg(db)) + ">";
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return text;
}

class CookieCrashTest : public testing::CookieTest {
 protected:
  // Runs the program, killing it `delay` after it started, or letting it finish without one.
  // Gives its output.
  std::string run_program(std::optional<std::chrono::microseconds> delay) {
    platform::SpawnOptions options;
    options.streams.output = platform::ChildStream::piped;
    auto child = platform::ChildProcess::spawn(testing::sibling_program("cookie_crash_program"),
                                               {path_to_utf8(data_dir())}, options);
    EXPECT_TRUE(child.ok()) << child.error().text();
    if (!child.ok()) return "";
    std::string output;
    char byte = 0;
    // Reads one byte at a time up to the first newline, the "started" line, so the delay counts
    // from after the program's setup.
    while (output.find('\n') == std::string::npos) {
      auto got = child->standard_output().read(&byte, 1);
      if (!got.ok() || *got == 0) break;
      output += byte;
    }
    if (delay) {
      std::this_thread::sleep_for(*delay);
      EXPECT_TRUE(child->kill().ok());
    }
    // Whatever the program printed before dying or finishing is still collected.
    auto rest = child->standard_output().read_to_end();
    if (rest.ok()) output += *rest;
    // Waiting reaps the child before the next round starts.
    EXPECT_TRUE(child->wait().ok());
    return output;
  }

  // Deletes the profile folder and all backups, then copies in the pristine database, so every
  // round starts from the same state.
  void put_back(const fs::path& pristine) {
    fs::remove_all(chrome_db().parent_path());
    fs::remove_all(backups());
    fs::create_directories(chrome_db().parent_path());
    fs::copy_file(pristine, chrome_db());
  }

  // The database must pass integrity_check and hold either all rows or only the kept ones. Every
  // chrome backup must be whole and hold all rows.
  void expect_whole() {
    EXPECT_EQ(query_text(chrome_db(), "PRAGMA integrity_check"), "ok");
    const long long rows = rows_of(chrome_db());
    EXPECT_TRUE(rows == kRows || rows == kKept) << rows << " rows";
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(backups(), ignored)) {
      const std::string name = path_to_utf8(entry.path().filename());
      if (!name.starts_with("chrome-")) continue;
      EXPECT_EQ(query_text(entry.path(), "PRAGMA integrity_check"), "ok") << name;
      EXPECT_EQ(rows_of(entry.path()), kRows) << name;
    }
  }
};

TEST_F(CookieCrashTest, AKilledCleanOrRestoreLeavesEveryRowOrExactlyTheKeptOnes) {
  // The whitelist must be set first, or a clean would leave no rows to tell apart from a partial
  // one.
  ASSERT_EQ(call("set_cookie_whitelist", R"({"entries":["keep.com"]})"), testing::success("null"));
  // A fixed seed repeats the same kill delays on every run.
  std::mt19937 random(20261216);
  for (const char* mode : {"WAL", "DELETE"}) {
    SCOPED_TRACE(mode);
    const fs::path pristine = data_dir().parent_path() / (std::string("pristine-") + mode);
    testing::run_sql(pristine,
                     "CREATE TABLE cookies(host_key TEXT, name TEXT, value TEXT);"
                     "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                         std::to_string(kRows - 1) + ") INSERT INTO cookies SELECT CASE WHEN i < " +
                         std::to_string(kKept) +
                         " THEN '.keep.com' ELSE 'h' || (i % 1000) || '.ads' END, 'c' || i, "
                         "hex(randomblob(16)) FROM n;"
                         "PRAGMA journal_mode=" +
                         mode + ";");

    put_back(pristine);
    // An unkilled run times the whole clean and restore, and that span bounds the random delays.
    const auto start = std::chrono::steady_clock::now();
    const std::string output = run_program(std::nullopt);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    // The full run must report chrome as cleaned and a null reply for restore, and it must end
    // with every row back.
    ASSERT_NE(output.find(R"("cleaned":["chrome"])"), std::string::npos) << output;
    ASSERT_NE(output.find("restore_cookies null"), std::string::npos) << output;
    EXPECT_EQ(rows_of(chrome_db()), kRows);

    std::uniform_int_distribution<long long> delay(0, took.count());
    for (int round = 0; round < kRoundsPerMode; ++round) {
      SCOPED_TRACE(round);
      put_back(pristine);
      run_program(std::chrono::microseconds(delay(random)));
      expect_whole();
    }
  }
}

}  // namespace
}  // namespace zintrel
#endif
