// What a real fault leaves behind: run a program that installs the reporter and faults.
#include <gtest/gtest.h>

#include "common/utf.h"
#include "crash/crash_log.h"
#include "platform/process.h"
#include "support/test_support.h"

namespace zintrel {
namespace {
using testing::TempDir;

struct FaultRun {
  platform::ChildOutcome outcome;
  std::vector<CrashReport> reports;
};

FaultRun run_fault(const TempDir& dir, const std::string& kind) {
  auto outcome = platform::run_child(
      testing::sibling_program("crash_fault_program"), {path_to_utf8(dir.path()), kind},
      {.environment = {{"USERPROFILE", "C:\\Users\\Ann"}, {"USERNAME", "Ann"}}});
  EXPECT_TRUE(outcome.ok()) << outcome.error().text();
  return {outcome.ok() ? *outcome : platform::ChildOutcome{}, read_crash_reports(dir.path())};
}

TEST(CrashReporterTest, EachKindOfFaultLeavesOneReportAndExits101) {
  struct Case {
    const char* kind;
    const char* message;
    const char* location_prefix;
    const char* thread;
  };
  const Case cases[] = {
      {"panic", "could not open %USERPROFILE%\\game.cfg for <user>",
       "tests/crash/crash_fault_program.cpp:", "main"},
      {"exception", "a runtime error escaped", "<unknown>", "main"},
      {"non-text", "panic with a non-text payload", "<unknown>", "main"},
      {"terminate", "the program ended itself through std::terminate", "<unknown>", "main"},
      {"thread-panic", "boom on a worker", "tests/crash/crash_fault_program.cpp:", "watcher"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const FaultRun run = run_fault(dir, c.kind);
    EXPECT_EQ(run.outcome.exit_code, 101) << c.kind << ": " << run.outcome.standard_error;
    ASSERT_EQ(run.reports.size(), 1u) << c.kind;
    const CrashReport& report = run.reports[0];
    EXPECT_EQ(report.message, c.message) << c.kind;
    EXPECT_EQ(report.location.rfind(c.location_prefix, 0), 0u) << c.kind << ": " << report.location;
    EXPECT_EQ(report.thread, c.thread) << c.kind;
    EXPECT_EQ(report.process, "app");
    EXPECT_EQ(report.version, "1.14.3");
    EXPECT_GT(report.ts, 1600000000u);
    // The usual report still reaches standard error, unredacted, after the log line.
    EXPECT_NE(
        run.outcome.standard_error.find("thread '" + std::string(c.thread) + "' panicked at "),
        std::string::npos)
        << c.kind << ": " << run.outcome.standard_error;
  }
}

TEST(CrashReporterTest, FatalFaultIsRecordedAndExits101) {
  TempDir dir;
  const FaultRun run = run_fault(dir, "null-pointer");
  EXPECT_EQ(run.outcome.exit_code, 101) << run.outcome.standard_error;
  ASSERT_EQ(run.reports.size(), 1u);
  EXPECT_EQ(run.reports[0].thread, "main");
  EXPECT_FALSE(run.reports[0].message.empty());
}

TEST(CrashReporterTest, CaughtPanicIsRecordedAndTheProcessGoesOn) {
  TempDir dir;
  const FaultRun run = run_fault(dir, "caught");
  EXPECT_EQ(run.outcome.exit_code, 0);
  EXPECT_EQ(run.outcome.standard_output.substr(0, 23), "a command failed inside");
  ASSERT_EQ(run.reports.size(), 1u);
  EXPECT_EQ(run.reports[0].message, "a command failed inside");
}

}  // namespace
}  // namespace zintrel
