/*
 * Tests the audit log at each layer: how one entry is serialised and which lines parse, how
 * appends create the file, cap it and behave under a held lock, how the reader orders and filters
 * entries, and how the host commands resolve the folder. The helpers build numbered lines whose ts
 * is the line's number, so a surviving range can be checked by its first and last stamp. The
 * reader returns the newest entries first. One test runs the audit_append_program executable twice
 * at once to check that appends from two processes keep whole, ordered lines.
 */
#include "audit/audit_log.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "common/lines.h"
#include "common/utf.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/fake_app.h"
#include "support/test_support.h"

namespace zintrel {
namespace {
namespace fs = std::filesystem;
using testing::TempDir;

// Builds exactly the text an append writes for an entry with this stamp and no detail, so tests
// can compare whole lines and find a line by its ts.
std::string entry_line(int n) {
  return R"({"ts":)" + std::to_string(n) +
         R"(,"action":"a","target":"t","elevated":false,"success":true})";
}

// The lines carry ts from first to first + count - 1; numbered_log(75, 75) gives stamps 75 to 149.
std::string numbered_log(int first, int count, const char* ending = "\n") {
  std::string text;
  for (int i = first; i < first + count; ++i) text += entry_line(i) + ending;
  return text;
}

TEST(AuditEntryTest, SerializesKeysInFixedOrderAndOmitsAbsentDetail) {
  AuditEntry entry{1700000000, "tweak-applied", "dark_mode", true, false, std::nullopt};
  EXPECT_EQ(
      *serialize_audit_entry(entry),
      R"({"ts":1700000000,"action":"tweak-applied","target":"dark_mode","elevated":true,"success":false})");
  // An empty detail is still written, so an absent detail and an empty one stay distinct.
  entry.detail = "";
  EXPECT_EQ(
      *serialize_audit_entry(entry),
      R"({"ts":1700000000,"action":"tweak-applied","target":"dark_mode","elevated":true,"success":false,"detail":""})");
  // The newline and the quotes are escaped, while the accented letter is written as it is.
  entry.detail = "line\n\"quoted\" café";
  EXPECT_EQ(
      *serialize_audit_entry(entry),
      R"({"ts":1700000000,"action":"tweak-applied","target":"dark_mode","elevated":true,"success":false,"detail":"line\n\"quoted\" café"})");
}

TEST(AuditEntryTest, ParsesLinesByTheStrictRules) {
  struct Case {
    const char* line;
    bool valid;
  };
  // Surrounding blanks, a CRLF ending, a null detail and unknown keys are accepted. A missing or
  // repeated key, a negative or fractional ts, a wrongly typed field, trailing text, an array or
  // an empty line make the line invalid.
  const Case cases[] = {
      {R"({"ts":5,"action":"a","target":"t","elevated":false,"success":true})", true},
      {" \t{\"ts\":5,\"action\":\"a\",\"target\":\"t\",\"elevated\":false,\"success\":true}\r\n",
       true},
      {R"({"ts":5,"action":"a","target":"t","elevated":false,"success":true,"detail":null})", true},
      {R"({"extra":[1,2],"ts":5,"action":"a","target":"t","elevated":false,"success":true})", true},
      {R"({"ts":5,"action":"a","target":"t","elevated":false})", false},
      {R"({"ts":5,"ts":6,"action":"a","target":"t","elevated":false,"success":true})", false},
      {R"({"ts":-5,"action":"a","target":"t","elevated":false,"success":true})", false},
      {R"({"ts":5.0,"action":"a","target":"t","elevated":false,"success":true})", false},
      {R"({"ts":5,"action":"a","target":"t","elevated":"no","success":true})", false},
      {R"({"ts":5,"action":"a","target":"t","elevated":false,"success":true,"detail":7})", false},
      {R"({"ts":5,"action":"a","target":"t","elevated":false,"success":true} x)", false},
      {R"([{"ts":5,"action":"a","target":"t","elevated":false,"success":true}])", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_audit_entry_line(c.line).has_value(), c.valid) << c.line;
  }
  // The largest unsigned 64-bit stamp still parses exactly.
  const auto with_null_detail = parse_audit_entry_line(
      R"({"ts":18446744073709551615,"action":"a","target":"t","elevated":true,"success":false,"detail":null})");
  ASSERT_TRUE(with_null_detail);
  EXPECT_EQ(with_null_detail->ts, 18446744073709551615ULL);
  EXPECT_FALSE(with_null_detail->detail.has_value());
}

TEST(AuditLogTest, FirstAppendCreatesFolderAndOneLine) {
  TempDir dir;
  const fs::path folder = dir / "a" / "com.oskel.zintrel-app";
  append_audit_entry_to(folder, {7, "cleanup", "temp", false, true, "3 selected items"});
  EXPECT_EQ(
      testing::read_text(folder / "audit-log.jsonl"),
      R"({"ts":7,"action":"cleanup","target":"temp","elevated":false,"success":true,"detail":"3 selected items"})"
      "\n");
}

TEST(AuditLogTest, CutsToNewestThousandOnlyPastTwelveHundred) {
  struct Case {
    int lines_before;
    std::size_t lines_after;
  };
  // 1199 lines plus the new one make 1200, which stays; 1201 or more are cut to the newest 1000.
  for (const Case c : {Case{1199, 1200}, Case{1200, 1000}, Case{1500, 1000}}) {
    TempDir dir;
    testing::write_text(dir / "audit-log.jsonl", numbered_log(0, c.lines_before, "\r\n"));
    append_audit_entry_to(dir.path(), {999999, "a", "t", false, true, std::nullopt});

    const std::string text = testing::read_text(dir / "audit-log.jsonl");
    const auto lines = split_lines(text);
    ASSERT_EQ(lines.size(), c.lines_after) << c.lines_before;
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(lines.back(), entry_line(999999));
    if (c.lines_after == 1000) {
      // The newest lines survive, and the cut rewrote their endings as LF only.
      EXPECT_EQ(lines.front(), entry_line(c.lines_before - 999));
      EXPECT_EQ(text.find('\r'), std::string::npos);
    }
    // No .tmp file may remain beside the log after the append.
    EXPECT_FALSE(*platform::entry_exists(dir / "audit-log.jsonl.tmp"));
  }
}

TEST(AuditLogTest, ReaderGivesNewestValidEntriesFirstUpToLimit) {
  TempDir dir;
  // 75 CRLF lines, a non-JSON line, a blank line and 75 more lines make 150 valid entries with ts
  // 0 to 149. The newest 100 of them run from 149 down to 50.
  std::string text = numbered_log(0, 75, "\r\n") + "not json\n\n" + numbered_log(75, 75);
  testing::write_text(dir / "audit-log.jsonl", text);

  const auto entries = read_audit_log(dir.path(), 100);
  ASSERT_EQ(entries.size(), 100u);
  EXPECT_EQ(entries.front().ts, 149u);
  EXPECT_EQ(entries.back().ts, 50u);
  // The reader never changes the file.
  EXPECT_EQ(testing::read_text(dir / "audit-log.jsonl"), text);

  // A missing folder reads as an empty list, not an error.
  EXPECT_TRUE(read_audit_log(dir / "missing", 100).empty());
}

TEST(AuditLogTest, AppendUsesTheFolderFromAppData) {
  TempDir dir;
  testing::ScopedEnv appdata("APPDATA", path_to_utf8(dir.path()));
  append_audit_entry("tweak-reverted", "dark_mode", false, "the registry refused the write");
  const auto entries = read_audit_log(dir / "com.oskel.zintrel-app", 10);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].action, "tweak-reverted");
  EXPECT_EQ(entries[0].detail, "the registry refused the write");
  EXPECT_EQ(entries[0].elevated, platform::is_process_elevated());
  EXPECT_GT(entries[0].ts, 1600000000u);
}

TEST(AuditLogTest, CommandsUseTheHostsFolderAndReportAnUnresolvableOne) {
  TempDir dir;
  append_audit_entry_to(dir.path(), {1, "a", "t", false, true, std::nullopt});
  testing::FakeApp app(dir.path());
  ASSERT_EQ(list_audit_log(app)->size(), 1u);
  EXPECT_TRUE(clear_audit_log(app).ok());
  EXPECT_TRUE(list_audit_log(app)->empty());
  EXPECT_TRUE(clear_audit_log(app).ok()) << "a missing log clears as success";

  testing::FakeApp lost(std::nullopt);
  // A host with no data folder gives the same error text to both commands.
  EXPECT_EQ(list_audit_log(lost).error(), "could not resolve the app data folder: unknown path");
  EXPECT_EQ(clear_audit_log(lost).error(), "could not resolve the app data folder: unknown path");
}

TEST(AuditLogTest, NeverWritesThroughALinkPlantedAsTheLog) {
  TempDir dir;
  testing::write_text(dir / "elsewhere.txt", "precious\n");
  std::error_code error;
  fs::create_symlink(dir / "elsewhere.txt", dir / "audit-log.jsonl", error);
  // The system may refuse to create a link, so the test is then skipped rather than failed.
  if (error) GTEST_SKIP() << "symbolic links are not available here: " << error.message();
  append_audit_entry_to(dir.path(), {1, "a", "t", false, true, std::nullopt});
  EXPECT_EQ(testing::read_text(dir / "elsewhere.txt"), "precious\n");
}

TEST(AuditLogTest, WaitsForTheLockThenAppendsWithoutCutting) {
  TempDir dir;
  testing::write_text(dir / "audit-log.jsonl", numbered_log(0, 1300));
  auto lock =
      platform::File::open(dir / "audit-log.jsonl.lock",
                           {platform::Access::read_write, platform::Disposition::open_or_create});
  ASSERT_TRUE(lock.ok());
  ASSERT_TRUE(*lock->try_lock_exclusive());

  // While this process holds the lock file, the append still adds its line but does not cut: 1300
  // old lines plus one stay at 1301, past the 1200 cap.
  append_audit_entry_to(dir.path(), {5000, "a", "t", false, true, std::nullopt});
  const std::string text = testing::read_text(dir / "audit-log.jsonl");
  const auto lines = split_lines(text);
  EXPECT_EQ(lines.size(), 1301u);
  EXPECT_EQ(lines.back(), entry_line(5000));
}

// Two processes appending at once: every line stays whole, the cap holds, and neither writer
// loses an entry that a cut should have kept.
TEST(AuditLogTest, TwoProcessesAppendingAtOnceKeepWholeOrderedLines) {
  TempDir dir;
  constexpr int kCount = 2000;
  const fs::path program = testing::sibling_program("audit_append_program");
  auto run_writer = [&](const std::string& writer) {
    return platform::run_child(program, {path_to_utf8(dir.path()), writer, std::to_string(kCount)});
  };
  // SysResult is given a failed value here before the thread assigns the real outcome.
  SysResult<platform::ChildOutcome> first = Fail(make_system_error(0, "not run"));
  std::thread other([&] { first = run_writer("first"); });
  SysResult<platform::ChildOutcome> second =
      run_writer("second");  // on this thread, while the first runs
  other.join();
  for (const SysResult<platform::ChildOutcome>* outcome : {&first, &second}) {
    ASSERT_TRUE(outcome->ok()) << outcome->error().text();
    ASSERT_EQ((*outcome)->exit_code, 0) << (*outcome)->standard_error;
  }

  const std::string text = testing::read_text(dir / "audit-log.jsonl");
  const auto lines = split_lines(text);
  // With 4000 appends the log must have been cut, and it stays within the 1000 to 1200 range the
  // cap allows.
  EXPECT_GE(lines.size(), 1000u);
  EXPECT_LE(lines.size(), 1200u);
  std::map<std::string, std::vector<int>> numbers;
  for (const auto line : lines) {
    const auto entry = parse_audit_entry_line(line);
    ASSERT_TRUE(entry) << "malformed line: " << line;
    // The target names the writer and the detail carries its counter, so the lines are grouped per
    // process.
    numbers[entry->target].push_back(std::stoi(*entry->detail));
  }
  for (const auto& [writer, seen] : numbers) {
    ASSERT_FALSE(seen.empty());
    // Each writer's surviving numbers must end at its last, 1999, and run without gaps, so no kept
    // line was lost or reordered.
    EXPECT_EQ(seen.back(), kCount - 1) << writer;
    for (std::size_t i = 1; i < seen.size(); ++i) {
      ASSERT_EQ(seen[i], seen[i - 1] + 1) << writer << " has a gap or disorder at " << i;
    }
  }
}

}  // namespace
}  // namespace zintrel
