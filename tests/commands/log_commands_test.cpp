// The audit-log and crash-report commands through the dispatcher.
#include <gtest/gtest.h>

#include <algorithm>

#include "audit/audit_log.h"
#include "command_harness.h"
#include "crash/crash_log.h"

namespace zintrel {
namespace {

using testing::failure;
using testing::success;
using testing::write_text;

using LogCommandsTest = testing::CommandTest;

// Entry n, every third one with a detail; written exactly as the log writer writes it.
std::string audit_line(int n) {
  // With n = 10 the line has ts 1700000010, target "t10", elevated false (even n) and success
  // false (a multiple of 5), and no detail because 10 is not a multiple of 3.
  std::string line = R"({"ts":)" + std::to_string(1700000000 + n) +
                     R"(,"action":"tweak-applied",)" + R"("target":"t)" + std::to_string(n) +
                     R"(","elevated":)" + (n % 2 ? "true" : "false") + R"(,"success":)" +
                     (n % 5 ? "true" : "false");
  // For n = 3 the detail is `why \"3\" é`, an escaped quote plus a non-ASCII letter, so an exact
  // string comparison fails if the listing re-escapes or re-encodes anything.
  if (n % 3 == 0) line += R"(,"detail":"why \")" + std::to_string(n) + R"(\" é")";
  return line + "}";
}

// The timestamp is n itself, and the message and location also carry n, so each report line is
// distinct and its position in the file matches its age.
std::string crash_line(int n) {
  return R"({"ts":)" + std::to_string(n) + R"(,"version":"1.14.3","process":"app","message":"m)" +
         std::to_string(n) + R"(","location":"src/x.cpp:)" + std::to_string(n) +
         R"(","thread":"main"})";
}

// Joins the elements with bare commas and adds a comma only once text holds more than "[", so the
// first element gets none and an empty vector gives "[]", the same shape as the command replies.
std::string json_array(std::vector<std::string> elements) {
  std::string text = "[";
  for (const std::string& element : elements) text += (text.size() > 1 ? "," : "") + element;
  return text + "]";
}

TEST_F(LogCommandsTest, TheAuditLogGivesTheNewestHundredNewestFirst) {
  std::string log;
  // Two malformed lines go in after entry 120: an object cut short by a newline, then plain text.
  for (int n = 1; n <= 150; ++n) {
    log += audit_line(n) + "\n";
    if (n == 120) log += "{\"ts\":1,\"action\":\"broken\"\nnot json at all\n";
  }
  std::filesystem::create_directories(data_dir());
  write_text(data_dir() / kAuditLogFileName, log);

  std::vector<std::string> newest;
  // Entries 150 down to 51 are exactly a hundred valid lines, so the two bad lines are skipped and
  // take no slots; if they counted, the list would stop at 53.
  for (int n = 150; n > 50; --n) newest.push_back(audit_line(n));
  // The reply must match byte for byte, so each stored line is passed through as written, not
  // re-serialised.
  EXPECT_EQ(call("list_audit_log"), success(json_array(newest)));
}

TEST_F(LogCommandsTest, CrashReportsAreAllListedNewestFirst) {
  std::filesystem::create_directories(data_dir());
  // `{"ts":3}` parses as JSON but lacks the report fields and is left out; the other three all
  // come back, newest first.
  write_text(data_dir() / kCrashLogFileName,
             crash_line(1) + "\n" + crash_line(2) + "\n{\"ts\":3}\n" + crash_line(4) + "\n");
  EXPECT_EQ(call("list_crash_reports"),
            success(json_array({crash_line(4), crash_line(2), crash_line(1)})));
}

// No log files exist here: listing gives an empty array and clearing answers null rather than
// failing.
TEST_F(LogCommandsTest, MissingLogsListEmptyAndClearToNull) {
  EXPECT_EQ(call("list_audit_log"), success("[]"));
  EXPECT_EQ(call("list_crash_reports"), success("[]"));
  EXPECT_EQ(call("clear_audit_log"), success("null"));
  EXPECT_EQ(call("clear_crash_reports"), success("null"));
}

TEST_F(LogCommandsTest, EachClearEmptiesItsOwnLogOnly) {
  std::filesystem::create_directories(data_dir());
  write_text(data_dir() / kAuditLogFileName, audit_line(1) + "\n");
  write_text(data_dir() / kCrashLogFileName, crash_line(1) + "\n");

  EXPECT_EQ(call("clear_audit_log"), success("null"));
  EXPECT_EQ(call("list_audit_log"), success("[]"));
  EXPECT_EQ(call("list_crash_reports"), success(json_array({crash_line(1)})));

  // The audit log is rewritten so the next step can show that clearing crash reports leaves it
  // alone.
  write_text(data_dir() / kAuditLogFileName, audit_line(2) + "\n");
  EXPECT_EQ(call("clear_crash_reports"), success("null"));
  EXPECT_EQ(call("list_crash_reports"), success("[]"));
  EXPECT_EQ(call("list_audit_log"), success(json_array({audit_line(2)})));
}

// The app has no data folder, so all four commands give the same failure text.
TEST(LogCommandsNoFolderTest, AnUnresolvedDataFolderIsAnsweredByAllFour) {
  testing::FakeApp app(std::nullopt);
  app.states().manage(std::make_shared<AsyncRuntime>(1, 1));
  for (const char* command :
       {"list_audit_log", "clear_audit_log", "list_crash_reports", "clear_crash_reports"}) {
    // Streaming the command name labels which of the four failed.
    EXPECT_EQ(testing::call_command(app, command, "{}"),
              failure("could not resolve the app data folder: unknown path"))
        << command;
  }
}

}  // namespace
}  // namespace zintrel
