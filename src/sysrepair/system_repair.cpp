/*
 * Runs the DISM and SFC steps of a repair job, feeding each tool's output through StepOutput and
 * folding its tail into the job's status. run_system_repair checks the data folder and the job
 * word, then claims the process-wide running flag. It hands the job to run_job with
 * kSystemRepairJob, whose fields name how the job is parsed, run, serialized, reported and
 * audited. The work itself is run_repair_job, which drives run_repair_steps with run_repair_step
 * as its runner, and update_repair_status decides after each step whether the next one runs.
 */
#include "sysrepair/system_repair.h"

#include <atomic>

#include "paths/data_dir.h"
#include "sysrepair/repair_output.h"
#include "system_tools/tool_runner.h"

namespace zintrel {
namespace {

constexpr std::size_t kReadChunkSize = 4096;

// True while run_system_repair runs a job in this process: one repair at a time.
std::atomic<bool> REPAIR_RUNNING{false};

// Clears REPAIR_RUNNING on every way out, an unwinding fault included.
class RepairRunningClaim {
 public:
  RepairRunningClaim() = default;
  ~RepairRunningClaim() { REPAIR_RUNNING.exchange(false); }
  RepairRunningClaim(const RepairRunningClaim&) = delete;
  RepairRunningClaim& operator=(const RepairRunningClaim&) = delete;
};

std::string job_text(const RepairJob& job) { return std::string(repair_job_word(job)); }

Result<RepairOutcome> run_parsed_job(const RepairJob& job, const RepairPublish& publish) {
  return run_repair_job(job, publish);
}

constexpr ElevatedJob<RepairJob, RepairOutcome, RepairProgress> kSystemRepairJob{
    .flag = "--elevated-repair",
    .parse_payload = parse_repair_job,
    .payload_text = job_text,
    .work = run_parsed_job,
    .serialize = serialize_repair_outcome,
    .deserialize = deserialize_repair_outcome,
    .result_file_name = kRepairResultFileName,
    .progress = JobProgress<RepairProgress>{kRepairProgressFileName, kRepairProgressEvent,
                                            serialize_repair_progress, deserialize_repair_progress},
    .audit = JobAudit{"system-repair"},
};

}  // namespace

Result<StepRun> run_repair_step(const RepairStep& step, std::uint32_t index, std::uint32_t total,
                                const RepairPublish& publish) {
  const std::string tool(step.tool);
  // Percent 0 is published before the tool starts, so even a failed start leaves a progress
  // message for this step.
  publish({std::string(step.name), index, total, 0.0f});
  auto child = spawn_system_tool(tool, repair_step_arguments(step),
                                 {ToolStream::empty, ToolStream::piped, ToolStream::empty});
  if (!child.ok()) return Fail("could not start " + tool + ": " + child.error());
  if (!child->standard_output().is_open()) return Fail(tool + " produced no output stream");

  // The callback captures step, index, total and publish by reference; it is only called inside
  // read_all, while all of them still live.
  StepOutput output([&](float percent) {
    publish({std::string(step.name), index, total, percent});
  });
  OutputSegmentReader reader(pipe_source(child->standard_output()), kReadChunkSize,
                             kStepOutputDelimiters);
  if (auto read = output.read_all(reader); !read.ok()) {
    return Fail("could not read " + tool + " output: " + read.error().text());
  }
  // No time limit: a repair takes as long as the tool needs.
  auto exit_code = child->wait();
  if (!exit_code.ok()) return Fail(tool + " did not exit cleanly: " + exit_code.error().text());
  return StepRun{*exit_code, output.tail()};
}

bool update_repair_status(const RepairStep& step, const StepRun& run, RepairStatus& status) {
  if (!is_dism_step(step)) {
    status = classify_sfc_output(run.tail, status);
    return true;
  }
  const std::optional<RepairStatus> verdict = classify_dism_output(run.tail);
  // Only repairable and unrepairable count as damage; a missing verdict compares unequal to both.
  const bool store_damaged =
      verdict == RepairStatus::repairable || verdict == RepairStatus::unrepairable;
  if (step.name == "quick") {
    // A healthy quick check proves little: the scan follows and decides.
    if (!store_damaged) return true;
    status = *verdict;
    return false;
  }
  // A step whose tail has no known phrase keeps the earlier status; for check, a quiet quick and
  // scan leave it completed.
  if (verdict) status = *verdict;
  // A failing restore stops the job before sfc. A verdict it printed, e.g. repaired, is kept, and
  // only a status still completed becomes unrepairable.
  if (step.name == "restore" && run.exit_code != 0) {
    if (status == RepairStatus::completed) status = RepairStatus::unrepairable;
    return false;
  }
  return true;
}

Result<RepairOutcome> run_repair_steps(RepairJob job, const StepRunner& run_step) {
  const std::span<const RepairStep> steps = repair_steps(job);
  const auto total = static_cast<std::uint32_t>(steps.size());
  RepairOutcome outcome;
  for (std::uint32_t index = 1; index <= total; ++index) {
    const RepairStep& step = steps[index - 1];
    auto run = run_step(step, index, total);
    if (!run.ok()) return Fail(std::move(run).error());
    const bool go_on = update_repair_status(step, *run, outcome.status);
    // The step that ends the job is still recorded before the loop breaks.
    outcome.steps.push_back({std::string(step.name), run->exit_code, std::move(run->tail)});
    if (!go_on) break;
  }
  return outcome;
}

Result<RepairOutcome> run_repair_job(RepairJob job, const RepairPublish& publish) {
  return run_repair_steps(job,
                          [&](const RepairStep& step, std::uint32_t index, std::uint32_t total) {
                            return run_repair_step(step, index, total, publish);
                          });
}

bool is_repair_running() { return REPAIR_RUNNING.load(); }

Result<RepairOutcome> run_system_repair(host::AppHandle& app, std::string_view job,
                                        const ElevationAccess& elevation) {
  auto data_dir = app_data_dir(app);
  if (!data_dir.ok()) return Fail(std::move(data_dir).error());
  auto parsed = parse_repair_job(job);
  if (!parsed.ok()) return Fail(std::move(parsed).error());
  // exchange both tests and sets the flag, so two concurrent calls cannot both pass. The claim is
  // only created after a successful set, which leaves another call's flag untouched when this one
  // is refused.
  if (REPAIR_RUNNING.exchange(true)) return Fail("a system repair is already running");
  const RepairRunningClaim claim;
  return run_job(app, elevation, kSystemRepairJob, *parsed);
}

ElevatedOperation system_repair_row() { return elevated_row(kSystemRepairJob); }

}  // namespace zintrel
