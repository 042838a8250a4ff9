// Repair jobs with the simulated PC's DISM and SFC: in process, through the elevated instance
// with its progress and result files, and the one-job-at-a-time guard.
#include "sysrepair/system_repair.h"

#include <gtest/gtest.h>

#include <thread>

#include "drives/maintenance_fixture.h"
#include "platform/process.h"

namespace zintrel {
namespace {

// Each test starts from the maintenance fixture's simulated PC, with tools that pause 5 ms and
// report progress in 4 steps; later set_tools calls choose each tool's verdicts.
class SystemRepairTest : public testing::MaintenanceTest {
 protected:
  // The base SetUp runs first, because the tool settings go into the simulated PC it prepares.
  void SetUp() override {
    MaintenanceTest::SetUp();
    set_tools({{"delay_ms", 5}, {"progress_steps", 4}});
  }

  // The progress messages the pages got, as "<step> <index>/<total> <percent>".
  std::vector<std::string> progress() {
    std::vector<std::string> lines;
    for (const auto& record : events(kRepairProgressEvent)) {
      lines.push_back(record["step"].get<std::string>() + " " + record["step_index"].dump() + "/" +
                      record["step_total"].dump() + " " + record["percent"].dump());
    }
    return lines;
  }
};

TEST_F(SystemRepairTest, EachJobThroughTheElevatedInstanceGivesTheSetVerdict) {
  // One job word, the tool verdicts it meets, the status word the outcome must carry, and the
  // names of the steps it must run in order.
  struct Case {
    const char* job;
    Json tools;
    const char* status;
    std::vector<std::string> steps;
  };
  // A check that finds a repairable store ends after "quick" without "scan", and a repair whose
  // restore is unrepairable ends before "sfc".
  const Case cases[] = {
      {"check",
       {{"dism", {{"CheckHealth", "healthy"}, {"ScanHealth", "healthy"}}}},
       "healthy",
       {"quick", "scan"}},
      {"check", {{"dism", {{"CheckHealth", "repairable"}}}}, "repairable", {"quick"}},
      {"repair",
       {{"dism", {{"RestoreHealth", "repaired"}}}, {"sfc", {{"verdict", "repaired"}}}},
       "repaired",
       {"restore", "sfc"}},
      {"repair", {{"dism", {{"RestoreHealth", "unrepairable"}}}}, "unrepairable", {"restore"}},
      {"system_files", {{"sfc", {{"verdict", "unrepairable"}}}}, "unrepairable", {"sfc"}},
      {"component_cleanup",
       {{"dism", {{"StartComponentCleanup", "completed"}}}},
       "completed",
       {"cleanup"}},
  };
  for (const Case& c : cases) {
    set_tools(c.tools);
    // Events from earlier jobs stay in the log, so the order check below starts at this job's
    // first event.
    const std::size_t events_before = progress().size();
    // The job runs through the elevated instance, which hands back its result and progress in
    // files in the data folder.
    const auto outcome = run_system_repair(app(), c.job, through_instance());
    ASSERT_TRUE(outcome.ok()) << c.job << ": " << outcome.error();
    EXPECT_EQ(repair_status_word(outcome->status), c.status) << c.job;
    std::vector<std::string> steps;
    for (const StepOutcome& step : outcome->steps) steps.push_back(step.step);
    EXPECT_EQ(steps, c.steps) << c.job;
    // Both files are gone once the outcome is back, whatever the verdict.
    EXPECT_FALSE(data_file_exists(kRepairResultFileName)) << c.job;
    EXPECT_FALSE(data_file_exists(kRepairProgressFileName)) << c.job;

    // What the poller saw comes in order: steps forward, each step's percentages rising.
    const auto records = events(kRepairProgressEvent);
    // Starting at events_before + 1 makes the first pair this job's first two events; a pair
    // across two jobs would show the step index falling back.
    for (std::size_t i = events_before + 1; i < records.size(); ++i) {
      const auto& before = records[i - 1];
      const auto& now = records[i];
      // The total is the job's full list of steps even when the run stops early, as the repairable
      // check reports 2 steps but runs one.
      EXPECT_EQ(now["step_total"], repair_steps(parse_repair_job(c.job).value()).size());
      ASSERT_GE(now["step_index"], before["step_index"]) << c.job;
      // Within one step the percentage must strictly rise, so a repeated message fails here.
      if (now["step_index"] == before["step_index"]) {
        EXPECT_GT(now["percent"], before["percent"]) << c.job;
      }
    }
  }
  // Each job run through the instance leaves two audit lines, and the last line is the final job's
  // own.
  EXPECT_EQ(audit_log().size(), 2 * std::size(cases));
  EXPECT_EQ(audit_log().back(), "system-repair component_cleanup ok");
}

TEST_F(SystemRepairTest, InProcessEveryStepStartsAtZeroAndACheckStopsOnARepairableStore) {
  set_tools({{"dism", {{"CheckHealth", "repairable"}}}});
  const auto outcome = run_system_repair(app(), "check", in_process());
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(outcome->status, RepairStatus::repairable);
  ASSERT_EQ(outcome->steps.size(), 1u);
  EXPECT_EQ(outcome->steps[0].exit_code, 0);
  EXPECT_NE(outcome->steps[0].tail.find("The component store is repairable."), std::string::npos);
  // The step total stays 2 although only one step ran, and CheckHealth sends only its 0.0 start.
  EXPECT_EQ(progress(), std::vector<std::string>{"quick 1/2 0.0"}) << "CheckHealth draws no bar";
  EXPECT_EQ(tool_calls(),
            std::vector<std::string>{"dism /English /Online /Cleanup-Image /CheckHealth"});
  EXPECT_EQ(audit_log(), std::vector<std::string>{"system-repair check ok"});

  // Progress events add up across runs, so the check's single line is skipped below.
  ASSERT_TRUE(run_system_repair(app(), "repair", in_process()).ok());
  const std::vector<std::string> all = progress();
  // With four progress steps each step climbs in quarters from 0.0 to 100.0, and the second step
  // starts at 0.0 again.
  EXPECT_EQ(
      std::vector<std::string>(all.begin() + 1, all.end()),
      (std::vector<std::string>{"restore 1/2 0.0", "restore 1/2 25.0", "restore 1/2 50.0",
                                "restore 1/2 75.0", "restore 1/2 100.0", "sfc 2/2 0.0",
                                "sfc 2/2 25.0", "sfc 2/2 50.0", "sfc 2/2 75.0", "sfc 2/2 100.0"}));
}

TEST_F(SystemRepairTest, ASecondJobWhileOneRunsIsRefused) {
  // A 200 ms delay keeps the first job running while the second call is made.
  set_tools({{"delay_ms", 200}});
  // Starts as a failure so a thread that never assigns it fails the test; it is read only after
  // join.
  Result<RepairOutcome> first = Fail("not run");
  std::thread running([&] { first = run_system_repair(app(), "system_files", in_process()); });
  while (progress().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // A first progress event means the job has begun, so the one-job guard must already be held.
  EXPECT_TRUE(is_repair_running());
  EXPECT_EQ(call("run_system_repair", R"({"job": "check"})"),
            testing::failure("a system repair is already running"));
  running.join();
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_FALSE(is_repair_running());
  // Only sfc ran: the refused check started no DISM.
  EXPECT_EQ(tool_calls(), std::vector<std::string>{"sfc /scannow"});
}

TEST_F(SystemRepairTest, AnUnknownJobWordIsRefusedBeforeAnythingRuns) {
  // Job words match exactly, so "Check" with a capital is refused, as is a null job.
  EXPECT_EQ(call("run_system_repair", R"({"job": "Check"})"),
            testing::failure("unknown repair job: Check"));
  EXPECT_EQ(call("run_system_repair", R"({"job": null})").success, false);
  EXPECT_FALSE(is_repair_running());
  // Refused before anything runs: no elevated launch and no tool call.
  EXPECT_TRUE(launcher.launches.empty());
  EXPECT_TRUE(tool_calls().empty());
}

TEST_F(SystemRepairTest, ResultFilesAfterALaunch) {
  // Unreadable: both files stay. Unparsable: both are deleted all the same.
  launcher.work = [this](const ElevatedAction&) -> Status {
    std::filesystem::create_directory(data_dir() / kRepairResultFileName);
    testing::write_text(data_dir() / kRepairProgressFileName, "{}");
    return Ok();
  };
  EXPECT_NE(testing::error_of(run_system_repair(app(), "check", launcher.elevation(false))),
            "<ok>");
  // An unreadable result leaves both files in place.
  EXPECT_TRUE(data_file_exists(kRepairResultFileName));
  EXPECT_TRUE(data_file_exists(kRepairProgressFileName));

  launcher.work = [this](const ElevatedAction&) -> Status {
    std::filesystem::remove(data_dir() / kRepairResultFileName);
    // A well-formed result whose status is not one of the five words.
    testing::write_text(data_dir() / kRepairResultFileName, R"({"status":"fine","steps":[]})");
    return Ok();
  };
  // The position names the character after the word: in {"status":"fine" the closing quote of fine
  // is the 16th character.
  EXPECT_EQ(testing::error_of(run_system_repair(app(), "check", launcher.elevation(false))),
            "unknown variant `fine`, expected one of `healthy`, `repairable`, `repaired`, "
            "`unrepairable`, `completed` at line 1 column 16");
  // An unparsable result is still taken away along with the progress file.
  EXPECT_FALSE(data_file_exists(kRepairResultFileName));
  EXPECT_FALSE(data_file_exists(kRepairProgressFileName));

  launcher.work = {};
  // With no work and a failing answer, the launcher's error becomes the job's error word for word.
  launcher.answer = Fail("the elevated action exited with code -1");
  EXPECT_EQ(testing::error_of(run_system_repair(app(), "repair", launcher.elevation(false))),
            "the elevated action exited with code -1");
  // The job word reaches the elevated instance as the argument after --elevated-repair.
  EXPECT_EQ(launcher.calls().back(), "--elevated-repair repair");
}

TEST_F(SystemRepairTest, TheElevatedInstanceNeverWritesThroughAPlantedProgressLink) {
  ASSERT_TRUE(platform::create_directories(data_dir()).ok());
  const auto victim = data_dir() / "victim.txt";
  testing::write_text(victim, "keep me");
  // Both file names are links to a file the job has no business with.
  std::filesystem::create_symlink(victim, data_dir() / kRepairProgressFileName);
  std::filesystem::create_symlink(victim, data_dir() / kRepairResultFileName);

  // The real program is started as a child in elevated-repair mode with the check job.
  auto run =
      platform::run_child(testing::sibling_program("zintrel"), {"--elevated-repair", "check"});
  ASSERT_TRUE(run.ok());
  EXPECT_EQ(run->exit_code, 0) << run->standard_error;
  EXPECT_EQ(testing::read_text(victim), "keep me");
  // The result link is replaced by a plain file holding the outcome, and the file it pointed at
  // keeps its text.
  EXPECT_FALSE(std::filesystem::is_symlink(data_dir() / kRepairResultFileName));
  EXPECT_EQ(testing::read_text(data_dir() / kRepairResultFileName).substr(0, 20),
            R"({"status":"healthy",)");
}

TEST_F(SystemRepairTest, AnUnknownPayloadIsAuditedWithItsText) {
  // An unknown job word given to the elevated mode makes it exit with code 1 and print the refusal
  // on standard error.
  auto run = platform::run_child(testing::sibling_program("zintrel"), {"--elevated-repair", "fix"});
  ASSERT_TRUE(run.ok());
  EXPECT_EQ(run->exit_code, 1);
  EXPECT_EQ(run->standard_error, "unknown repair job: fix\n");
  // The restore point is recorded before the job word is checked, and the failure line keeps the
  // word as it was given.
  EXPECT_EQ(audit_log(),
            (std::vector<std::string>{"restore-point system ok",
                                      "system-repair fix failed: unknown repair job: fix"}));
}

}  // namespace
}  // namespace zintrel
