// The standby-list purge: its record, and on the simulated PC in this process when elevated and
// through the built program as the elevated instance when not.
#include "memory/standby_purge.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

#ifdef _WIN32
#include <algorithm>
#include <filesystem>

#include "audit/audit_log.h"
#include "commands/command_harness.h"
#include "elevation/elevation_access.h"
#include "platform/system_info.h"
#include "support/wine_host.h"
#else
#include <future>

#include "drives/maintenance_fixture.h"
#include "platform/process.h"
#include "platform/sim/state/sim_system_info.h"
#endif

namespace zintrel {
namespace {

// The serialized keys come out as before, then after. Parsing accepts any key order and ignores
// extra keys, while a missing key is reported by its field name.
TEST(PurgeResultTest, BothKeysAreRequiredAndOthersIgnored) {
  EXPECT_EQ(write_json(serialize_purge_result({9216, 9728}), JsonLayout::compact).value(),
            R"({"free_before_mb":9216,"free_after_mb":9728})");
  auto parsed = parse_json(R"({"extra":"x","free_after_mb":2,"free_before_mb":1})");
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(deserialize_purge_result(*parsed).value(), (PurgeResult{1, 2}));
  parsed = parse_json(R"({"free_before_mb":1})");
  EXPECT_EQ(deserialize_purge_result(*parsed).error().description, "missing field `free_after_mb`");
}

#ifdef _WIN32  // Windows' purge, under Wine on the build machines

class WindowsStandbyPurgeTest : public testing::CommandTest {};

// Wine's process is elevated and Wine 8's NtSetSystemInformation answers success to the
// memory-list class without purging anything: the command purges here, answers the two
// figures, audits one success and leaves no result file.
TEST_F(WindowsStandbyPurgeTest, UnderWineTheElevatedCommandAnswersTheFiguresAndAuditsThem) {
  // The expectations rely on Wine's behaviour described above, so every other host skips the test.
  if (!testing::running_under_wine()) GTEST_SKIP() << "Windows refuses or purges for real";
  // The process reports itself elevated and the launcher fails the test if it is called, so the
  // figures must come from the in-process purge.
  app().states().manage(std::make_shared<ElevationAccess>(
      ElevationAccess{[] { return true; },
                      [](const ElevatedAction&) -> Status {
                        ADD_FAILURE() << "nothing is launched when elevated";
                        return Fail("launched");
                      }}));
  const host::Reply reply = call("purge_standby_memory");
  ASSERT_TRUE(reply.success) << reply.json;
  auto figures = parse_json(reply.json);
  ASSERT_TRUE(figures.ok());
  const JsonResult<PurgeResult> purge = deserialize_purge_result(*figures);
  ASSERT_TRUE(purge.ok());
  // Shifting by 20 turns bytes into MiB, so 16 GiB gives 16384. Each figure must be above zero and
  // no more than that total.
  const std::uint64_t total_mb = platform::system_info().physical_memory().total_bytes >> 20;
  EXPECT_GT(purge->free_before_mb, 0u);
  EXPECT_LE(purge->free_before_mb, total_mb);
  EXPECT_GT(purge->free_after_mb, 0u);
  EXPECT_LE(purge->free_after_mb, total_mb);

  const std::string log = testing::read_text(data_dir() / kAuditLogFileName);
  EXPECT_NE(log.find(R"("action":"memory-purge","target":"standby","elevated":true,)"
                     R"("success":true})"),
            std::string::npos)
      << log;
  // One newline means exactly one audit entry was written.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_FALSE(std::filesystem::exists(data_dir() / kPurgeResultFileName));
}
#endif

#ifndef _WIN32  // the simulated PC's memory, elevation and the built program

using testing::failure;
using testing::success;

using testing::kGiB;
constexpr char kRefused[] =
    "Windows refused the memory purge (status 0xC0000061). This needs administrator rights.";

class StandbyPurgeTest : public testing::MaintenanceTest {
 protected:
  void use(ElevationAccess access) {
    app().states().manage(std::make_shared<ElevationAccess>(std::move(access)));
  }

  // Starts from the simulator's default system state, so each call replaces memory and purge and
  // resets everything else.
  void set_memory(std::uint64_t total, std::uint64_t available, Json purge) {
    Json state = platform::sim::default_system_info_state();
    state["memory"] = {{"total_bytes", total}, {"available_bytes", available}};
    state["purge"] = std::move(purge);
    set_state(platform::sim::kSystemInfoState, state);
  }

  // Merges the patch into the stored elevation state, so keys the patch does not name keep their
  // values.
  void set_elevation(Json patch) {
    auto current = platform::sim::read_state(sim_root(), platform::sim::kElevationState);
    ASSERT_TRUE(current.ok());
    current->merge_patch(patch);
    set_state(platform::sim::kElevationState, *current);
  }
};

TEST_F(StandbyPurgeTest, ElevatedItPurgesHereWithOneEntryAndNoFile) {
  // 9 GiB available gives 9 * 1024 = 9216 MiB before. 512 << 20 bytes freed adds 512 MiB, so 9728
  // after. Because processes start elevated, the purge runs here and leaves no file.
  set_memory(16 * kGiB, 9 * kGiB, {{"status", nullptr}, {"freed_bytes", 512 << 20}});
  set_elevation({{"processes_start_elevated", true}});
  use(in_process());
  EXPECT_EQ(call("purge_standby_memory"),
            success(R"({"free_before_mb":9216,"free_after_mb":9728})"));
  EXPECT_EQ(audit_log(), std::vector<std::string>{"memory-purge standby ok"});
  EXPECT_FALSE(data_file_exists(kPurgeResultFileName));
}

TEST_F(StandbyPurgeTest, ElevatedARefusedPurgeIsAnsweredAndAuditedAsAFailure) {
  // A nonzero status refuses the purge. The reply is the refusal text, and the audit entry carries
  // that same text after the word failed.
  set_memory(16 * kGiB, 9 * kGiB, {{"status", 0xC0000061u}, {"freed_bytes", 0}});
  use(in_process());
  EXPECT_EQ(call("purge_standby_memory"), failure(kRefused));
  EXPECT_EQ(audit_log(),
            std::vector<std::string>{std::string("memory-purge standby failed: ") + kRefused});
}

TEST_F(StandbyPurgeTest, ThroughTheInstanceTheFileIsReadAndGone) {
  // Less may be free afterwards; a stale file of an earlier run does not pass for this one.
  set_memory(16 * kGiB, 9 * kGiB, {{"status", nullptr}, {"freed_bytes", -(1ll << 30)}});
  // 9 GiB minus the 1 GiB the simulator takes back gives 8192 after. The planted {1,2} file must
  // not be what is answered, and no file is left afterwards.
  write_data_file(kPurgeResultFileName, R"({"free_before_mb":1,"free_after_mb":2})");
  use(through_instance());
  EXPECT_EQ(call("purge_standby_memory"),
            success(R"({"free_before_mb":9216,"free_after_mb":8192})"));
  // Through the instance, a restore point is audited first and then the purge.
  EXPECT_EQ(audit_log(),
            (std::vector<std::string>{"restore-point system ok", "memory-purge standby ok"}));
  EXPECT_FALSE(data_file_exists(kPurgeResultFileName));
}

// Both commands are started before either reply is awaited, and promises carry each reply back.
// With nothing freed, both answer 9216 twice, and the log holds two success entries in whatever
// order they landed.
TEST_F(StandbyPurgeTest, TwoPurgesAtOnceBothAnswerARecord) {
  set_memory(16 * kGiB, 9 * kGiB, {{"status", nullptr}, {"freed_bytes", 0}});
  use(through_instance());
  std::promise<host::Reply> first, second;
  invoke_command(app(), "purge_standby_memory", *parse_json("{}"), "main",
                 [&](host::Reply reply) { first.set_value(std::move(reply)); });
  invoke_command(app(), "purge_standby_memory", *parse_json("{}"), "main",
                 [&](host::Reply reply) { second.set_value(std::move(reply)); });
  const std::string expected = R"({"free_before_mb":9216,"free_after_mb":9216})";
  EXPECT_EQ(first.get_future().get(), success(expected));
  EXPECT_EQ(second.get_future().get(), success(expected));
  const std::vector<std::string> entries = audit_log();
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "memory-purge standby ok"), 2);
}

// The declined prompt fails at launch, so the reply is the launcher's error text and nothing is
// audited or written.
TEST_F(StandbyPurgeTest, ADeclinedPromptIsTheLaunchersTextAndNoPurgeIsRecorded) {
  set_elevation({{"consent", "decline"}});
  use(through_instance());
  EXPECT_EQ(call("purge_standby_memory"),
            failure("elevation was cancelled or failed: The operation was canceled by the user. "
                    "(os error 1223)"));
  EXPECT_TRUE(audit_log().empty());
  EXPECT_FALSE(data_file_exists(kPurgeResultFileName));
}

// The instance's refusal reaches the caller only as its exit code; the reason stays in the audit
// entry.
TEST_F(StandbyPurgeTest, ARefusalInTheInstanceIsExitCodeOneWithTheReasonInTheEntry) {
  set_memory(16 * kGiB, 9 * kGiB, {{"status", 0xC0000061u}, {"freed_bytes", 0}});
  use(through_instance());
  EXPECT_EQ(call("purge_standby_memory"), failure("the elevated action exited with code 1"));
  EXPECT_EQ(audit_log(),
            (std::vector<std::string>{"restore-point system ok",
                                      std::string("memory-purge standby failed: ") + kRefused}));
  EXPECT_FALSE(data_file_exists(kPurgeResultFileName));
}

// Runs the built program directly with arbitrary target text. That text appears as the target in
// the audit entry, and the refusal goes to standard error with a newline and exit code 1.
TEST_F(StandbyPurgeTest, WithoutRightsTheSystemRefusesThePurgeItself) {
  // Not elevated and no status set: the privilege adjusts, but Windows refuses the call.
  auto run = platform::run_child(testing::sibling_program("zintrel"),
                                 {"--elevated-memorypurge", "any text"});
  ASSERT_TRUE(run.ok());
  EXPECT_EQ(run->exit_code, 1);
  EXPECT_EQ(run->standard_error, std::string(kRefused) + "\n");
  EXPECT_EQ(audit_log(),
            (std::vector<std::string>{"restore-point system ok",
                                      std::string("memory-purge any text failed: ") + kRefused}));
}

// The stubbed launcher writes a file that lacks free_after_mb, and the reply is the parser's
// error.
TEST_F(StandbyPurgeTest, AOneKeyFileIsTheParsersErrorAndIsDeletedFirst) {
  launcher.work = [this](const ElevatedAction&) -> Status {
    write_data_file(kPurgeResultFileName, R"({"free_before_mb":10})");
    return Ok();
  };
  use(launcher.elevation(false));
  // The file is 21 characters long, so column 21 is its closing brace, where the parser finds
  // free_after_mb missing.
  EXPECT_EQ(call("purge_standby_memory"),
            failure("missing field `free_after_mb` at line 1 column 21"));
  // The launcher ran once, with the purge flag and the target standby.
  EXPECT_EQ(launcher.calls(), std::vector<std::string>{"--elevated-memorypurge standby"});
  EXPECT_FALSE(data_file_exists(kPurgeResultFileName));
}

// A symbolic link pointing at another file is planted at the result file's path. The instance
// still exits 0, the linked file keeps its text, and the result path ends as an ordinary file
// holding the figures.
TEST_F(StandbyPurgeTest, TheInstanceNeverWritesThroughAPlantedLink) {
  set_memory(16 * kGiB, 9 * kGiB, {{"status", 0}, {"freed_bytes", 0}});
  ASSERT_TRUE(platform::create_directories(data_dir()).ok());
  const auto victim = data_dir() / "victim.txt";
  testing::write_text(victim, "keep me");
  std::filesystem::create_symlink(victim, data_dir() / kPurgeResultFileName);
  auto run = platform::run_child(testing::sibling_program("zintrel"),
                                 {"--elevated-memorypurge", "standby"});
  ASSERT_TRUE(run.ok());
  EXPECT_EQ(run->exit_code, 0) << run->standard_error;
  EXPECT_EQ(testing::read_text(victim), "keep me");
  EXPECT_FALSE(std::filesystem::is_symlink(data_dir() / kPurgeResultFileName));
  EXPECT_EQ(testing::read_text(data_dir() / kPurgeResultFileName),
            R"({"free_before_mb":9216,"free_after_mb":9216})");
}

// With all memory available, both figures equal the total: 1 GiB is 1024 MiB. This holds whether
// the figures are computed in process, read back from the instance's file, or written by a direct
// run.
TEST_F(StandbyPurgeTest, AllMemoryAvailableIsTheWholeTotalHereAndInTheFile) {
  set_memory(kGiB, kGiB, {{"status", nullptr}, {"freed_bytes", 0}});
  set_elevation({{"processes_start_elevated", true}});
  const std::string whole = R"({"free_before_mb":1024,"free_after_mb":1024})";
  use(in_process());
  EXPECT_EQ(call("purge_standby_memory"), success(whole));
  use(through_instance());
  EXPECT_EQ(call("purge_standby_memory"), success(whole)) << "read back from the file";

  auto run = platform::run_child(testing::sibling_program("zintrel"),
                                 {"--elevated-memorypurge", "standby"});
  ASSERT_TRUE(run.ok());
  EXPECT_EQ(run->exit_code, 0) << run->standard_error;
  EXPECT_EQ(testing::read_text(data_dir() / kPurgeResultFileName), whole);
}

// More available than total gives 0. One byte under 4 GiB gives 4095, because 4294967295 bytes
// divided by 1048576 rounds down.
TEST_F(StandbyPurgeTest, MoreAvailableThanInTotalCountsAsNothingFree) {
  set_memory(4 * kGiB, 5 * kGiB, {{"status", nullptr}, {"freed_bytes", 0}});
  EXPECT_EQ(available_memory_mb(), 0u);
  set_memory(4 * kGiB, 4 * kGiB - 1, {{"status", nullptr}, {"freed_bytes", 0}});
  EXPECT_EQ(available_memory_mb(), 4095u);
}

#endif

}  // namespace
}  // namespace zintrel
