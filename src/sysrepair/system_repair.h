// Verifying and repairing the Windows component store and the protected system files with DISM
// and SFC, one job at a time. Needs administrator rights: in process when the program has them,
// each progress message then sent as an event; otherwise in an elevated instance that rewrites
// `repair_progress.json` for every message, which a poller of the window application turns into
// the same events, and that leaves its outcome in `last_repair_result.json`.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "elevation/elevated_action.h"
#include "elevation/elevation_access.h"
#include "handover/elevated_job.h"
#include "host/app_handle.h"
#include "sysrepair/repair_job.h"
#include "sysrepair/repair_records.h"

namespace zintrel {

inline constexpr char kRepairProgressFileName[] = "repair_progress.json";
inline constexpr char kRepairResultFileName[] = "last_repair_result.json";
inline constexpr char kRepairProgressEvent[] = "system-repair-progress";

// Where a job's progress messages go: the progress file or the pages.
using RepairPublish = ProgressSink<RepairProgress>;

// What one step that ran to its end gave: the tool's exit code and its tail.
struct StepRun {
  std::int32_t exit_code = 0;
  std::string tail;
};

// Runs one step: publishes percent 0, starts the tool with its output piped, publishes every
// percentage it prints, keeps its tail and waits for it. Errors: "could not start <tool>: ",
// "<tool> produced no output stream", "could not read <tool> output: " (the tool is then left to
// itself) and "<tool> did not exit cleanly: ", each with the system's text where it has one.
[[nodiscard]] Result<StepRun> run_repair_step(const RepairStep& step, std::uint32_t index,
                                              std::uint32_t total, const RepairPublish& publish);

// How the status follows one step that ran: DISM's verdict (for "quick" only repairable or
// unrepairable, which also end the job), SFC's, and a "restore" with a non-zero exit code, which
// ends the job and turns a status still completed into unrepairable. Gives whether the job goes
// on.
bool update_repair_status(const RepairStep& step, const StepRun& run, RepairStatus& status);

// Runs the job's steps in order with `run_step`, the status starting as completed. A failed step
// fails the job with its text; the outcomes before it are dropped.
using StepRunner = std::function<Result<StepRun>(const RepairStep& step, std::uint32_t index,
                                                 std::uint32_t total)>;
[[nodiscard]] Result<RepairOutcome> run_repair_steps(RepairJob job, const StepRunner& run_step);

// The job with the tools, publishing through `publish`.
[[nodiscard]] Result<RepairOutcome> run_repair_job(RepairJob job, const RepairPublish& publish);

// Whether run_system_repair is running a job in this process now.
bool is_repair_running();

// The command's body. Errors before anything runs: "could not resolve the app data folder: "
// and the cause, "unknown repair job: " and the word, and "a system repair is already running"
// while another call runs a job (which goes on undisturbed). When elevated: the job in process,
// each message sent as "system-repair-progress", and the "system-repair" audit entry. Otherwise
// one elevated instance `--elevated-repair <job>` with the progress poller; the launcher's text,
// the result file's read error or the JSON reader's text is the answer when that fails.
[[nodiscard]] Result<RepairOutcome> run_system_repair(host::AppHandle& app, std::string_view job,
                                                      const ElevationAccess& elevation = {});

// The elevated instance's row of `--elevated-repair`: the job word parsed, the job run
// rewriting `repair_progress.json` of the data folder with each message, the "system-repair"
// entry with the word as its target and, on success, the outcome written as compact JSON to
// `last_repair_result.json` there.
ElevatedOperation system_repair_row();

}  // namespace zintrel
