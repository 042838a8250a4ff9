// The elevated instance through the real executable: restore point first, then the operation
// of its flag, with the audit entries and exit codes the launching process relies on.
#include <gtest/gtest.h>

#include "audit/audit_log.h"
#include "common/utf.h"
#include "elevation/elevated_action.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/test_support.h"

namespace zintrel {
namespace {
using testing::TempDir;

// Holds what one run of the built program left behind. exit_code stays -1 when the child could not
// be started at all.
struct InstanceRun {
  int exit_code = -1;
  std::string standard_error;
  std::vector<AuditEntry> audit;  // oldest first
};

// A fresh simulated PC whose System Restore behaves as `restore_mode` says.
InstanceRun run_instance(const TempDir& dir, const std::string& flag, const std::string& payload,
                         const std::string& restore_mode = "available") {
  // The simulated System Restore reads its mode from this state file, so the file must exist
  // before the child starts. refusal_status 5 is the status quoted in the "refused" detail.
  EXPECT_TRUE(platform::create_directories(dir / "pc" / "state").ok());
  testing::write_text(dir / "pc" / "state" / "system-restore.json",
                      R"({"mode": ")" + restore_mode + R"(", "refusal_status": 5})");
  // APPDATA sends the audit log into the temporary folder, and ZINTREL_SIM_ROOT points the child
  // at the fresh simulated PC.
  auto outcome =
      platform::run_child(testing::sibling_program("zintrel"), {flag, payload},
                          {.environment = {{"APPDATA", path_to_utf8(dir.path())},
                                           {"ZINTREL_SIM_ROOT", path_to_utf8(dir / "pc")}}});
  EXPECT_TRUE(outcome.ok()) << outcome.error().text();
  InstanceRun run;
  if (!outcome.ok()) return run;
  run.exit_code = outcome->exit_code;
  run.standard_error = outcome->standard_error;
  // Up to 100 entries are read and then reversed, giving the oldest-first order InstanceRun
  // declares, with the restore point at index 0.
  run.audit = read_audit_log(dir / "com.oskel.zintrel-app", 100);
  std::reverse(run.audit.begin(), run.audit.end());
  return run;
}

#ifndef _WIN32  // System Restore is simulated on Linux only; Wine has none.
// In every mode the first audit entry is the restore point. It succeeds with no detail only in
// "available" mode; otherwise it fails with that mode's own text. The memory purge is still
// audited second, so a failed restore point never blocks the operation.
TEST(ElevatedInstanceTest, RestorePointOutcomeIsAuditedAndNeverStopsTheOperation) {
  struct Case {
    const char* mode;
    std::optional<std::string> detail;
  };
  const Case cases[] = {
      {"available", std::nullopt},
      {"unavailable", "System Restore is not available on this Windows edition."},
      {"function_missing", "SRSetRestorePointW was not found in srclient.dll."},
      {"disabled", "System Restore is disabled on this system."},
      {"refused", "Windows refused to create a restore point (status 5)."},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const InstanceRun run = run_instance(dir, "--elevated-memorypurge", "standby", c.mode);
    ASSERT_EQ(run.audit.size(), 2u) << c.mode;
    EXPECT_EQ(run.audit[0].action, "restore-point");
    EXPECT_EQ(run.audit[0].target, "system");
    EXPECT_EQ(run.audit[0].success, !c.detail.has_value()) << c.mode;
    EXPECT_EQ(run.audit[0].detail, c.detail) << c.mode;
    EXPECT_EQ(run.audit[1].action, "memory-purge") << "the operation ran anyway";
    EXPECT_EQ(run.audit[1].target, "standby");
  }
}

// The simulated PC logs each restore-point request as a JSONL line. The description, event type
// 100 and restore point type 1 are found as text in that log.
TEST(ElevatedInstanceTest, RestorePointIsRequestedAsTheBeginningOfAChange) {
  TempDir dir;
  run_instance(dir, "--elevated-repair", "check");
  const std::string log = testing::read_text(dir / "pc" / "state" / "system-restore-points.jsonl");
  EXPECT_NE(log.find(R"x("description":"Before system change (Zintrel)")x"), std::string::npos)
      << log;
  EXPECT_NE(log.find(R"("event_type":100)"), std::string::npos);
  EXPECT_NE(log.find(R"("restore_point_type":1)"), std::string::npos);
}
#endif

// Every case is a payload the instance refuses. The exit code is 1, and standard error holds the
// error text followed by a newline. The restore point is still audited first.
TEST(ElevatedInstanceTest, FailuresEndWithCodeOneAndTheirTextOnStandardError) {
  struct Case {
    const char* flag;
    const char* payload;
    std::string error;
    // The entry the instance writes after the restore point, if any: action and target.
    std::optional<std::pair<std::string, std::string>> entry;
  };
  // The first three fail inside an operation that has its action and target, so a second, failed
  // entry carries the error as its detail. The last four fail while the payload is read, leaving
  // only the restore-point entry.
  const Case cases[] = {
      {"--elevated-repair", "Check", "unknown repair job: Check",
       std::pair{"system-repair", "Check"}},
      {"--elevated-driverupdate", "W10", "unreadable driver update payload: invalid Base64 text",
       std::pair{"driver-update", "windows-update"}},
      {"--elevated-cleanup", "TEMP_CLEANUP", "unknown cleanup action: TEMP_CLEANUP",
       std::pair{"cleanup", "TEMP_CLEANUP"}},
      // A selection whose payload does not read ends with no entry of its own.
      {"--elevated-cleanup-sel", "|x", "invalid cleanup payload", std::nullopt},
      {"--elevated-cleanup-sel", "winupdate_cache_cleanup|", "invalid item name", std::nullopt},
      {"--elevated-drift-watch", "Enable", "invalid update watch action", std::nullopt},
      {"--elevated-session-apply", "not a token", "invalid game-session owner token", std::nullopt},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const InstanceRun run = run_instance(dir, c.flag, c.payload);
    EXPECT_EQ(run.exit_code, 1) << c.flag;
    if (!c.error.empty()) {
      EXPECT_EQ(run.standard_error, c.error + "\n") << c.flag;
    }
    EXPECT_FALSE(run.standard_error.empty()) << c.flag;
    ASSERT_FALSE(run.audit.empty()) << c.flag;
    EXPECT_EQ(run.audit[0].action, "restore-point") << c.flag;
    // Two entries are expected when the case names one; otherwise only the restore point.
    ASSERT_EQ(run.audit.size(), c.entry ? 2u : 1u) << c.flag;
    if (c.entry) {
      EXPECT_EQ(run.audit[1].action, c.entry->first);
      EXPECT_EQ(run.audit[1].target, c.entry->second);
      EXPECT_FALSE(run.audit[1].success);
      EXPECT_EQ(run.audit[1].detail, c.error);
    }
  }
}

// The audit entry follows the work's own outcome, here Ok, so it reads as success with target
// "temp". The run as a whole still fails, with the error of the result step returned alongside.
TEST(ElevatedOperationTest, AResultFileThatCannotBeWrittenFailsARunAuditedAsSuccess) {
  TempDir dir;
  testing::ScopedEnv appdata("APPDATA", path_to_utf8(dir.path()));
  const ElevatedOperation operation{
      "--elevated-cleanup", "cleanup", std::nullopt,
      [](const ElevatedRunContext&, const std::string&) {
        return ElevatedWorkOutcome{Ok(), [] { return Status(Fail("could not write the result")); }};
      }};
  // The run context is the temporary folder and a store file inside it, and the payload "temp"
  // becomes the audited target.
  const Status run = run_elevated_operation(operation, {dir.path(), dir / "store.json"}, "temp");
  EXPECT_EQ(run.error(), "could not write the result");
  const auto audit = read_audit_log(dir / "com.oskel.zintrel-app", 10);
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_TRUE(audit[0].success);
  EXPECT_EQ(audit[0].target, "temp");
}

// for_each_listed_id splits on commas, skips empty pieces without calling back and passes pieces
// untrimmed. It keeps going after a failure and joins the failures as "<id>: <error>" separated by
// "; ". For "bad, bad", the two failures "bad: refused" and " bad: refused" join into the text
// with two spaces.
TEST(ElevatedOperationTest, ListRuleSkipsEmptyPiecesAndCollectsEveryFailure) {
  struct Case {
    const char* payload;
    std::vector<std::string> called;
    std::optional<std::string> error;
  };
  const Case cases[] = {
      {",,dark_mode,,", {"dark_mode"}, std::nullopt},
      {"", {}, std::nullopt},
      {",,,", {}, std::nullopt},
      {"bad,dark_mode", {"bad", "dark_mode"}, "bad: refused"},
      {"bad, bad", {"bad", " bad"}, "bad: refused;  bad: refused"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> called;
    const Status result = for_each_listed_id(c.payload, [&](const std::string& id) {
      called.push_back(id);
      return id.find("bad") != std::string::npos ? Status(Fail("refused")) : Ok();
    });
    EXPECT_EQ(called, c.called) << c.payload;
    // Turning the status into an optional lets success and each failure text compare in one
    // expectation.
    EXPECT_EQ(result.ok() ? std::nullopt : std::optional<std::string>(result.error()), c.error)
        << c.payload;
  }
}

}  // namespace
}  // namespace zintrel
