/*
 * Runs the health, baseline and CPU benchmark commands. The health report resolves two injected
 * states, merges inputs from the system profile, the live statistics and the registry, and records
 * the measurement. The baseline and the benchmark move their reply into a shared handle and hand
 * the work to the AsyncRuntime's run_blocking_then. Its continuation receives an empty optional
 * when the task produced no result. A BaselineRunSlot claim allows one baseline run at a time.
 */
#include "commands/measurement_commands.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "baseline/baseline_measurement.h"
#include "baseline/baseline_run.h"
#include "baseline/baseline_run_slot.h"
#include "commands/async_runtime.h"
#include "commands/command_args.h"
#include "commands/command_reply.h"
#include "cpubench/cpu_benchmark.h"
#include "health/health_history.h"
#include "health/health_measurement.h"
#include "sysmon/system_monitor.h"

namespace zintrel {
namespace {

// The runtime the dispatcher spawned this command on; it is registered whenever an async
// command runs.
std::shared_ptr<AsyncRuntime> runtime_of(host::AppHandle& app) {
  return app.states().get<AsyncRuntime>();
}

// Joins a context prefix with kBlockingTaskFailed, for example "baseline task failed: " followed
// by that constant's text; used when a blocking task ended without a result.
std::string prefixed(std::string_view prefix) {
  std::string text(prefix);
  text.append(kBlockingTaskFailed);
  return text;
}

// Maps the profile's disk kind onto the health inputs' kind; unknown becomes an empty optional,
// and the trailing return covers values outside the listed enumerators.
std::optional<HealthInputs::DiskKind> health_disk_kind(SystemDiskKind kind) {
  switch (kind) {
    case SystemDiskKind::hdd: return HealthInputs::DiskKind::hdd;
    case SystemDiskKind::ssd: return HealthInputs::DiskKind::ssd;
    case SystemDiskKind::nvme: return HealthInputs::DiskKind::nvme;
    case SystemDiskKind::unknown: return std::nullopt;
  }
  return std::nullopt;
}

// Unlike the disk kind, an unknown form factor maps to the health inputs' own unknown value rather
// than to an empty optional.
HealthInputs::FormFactor health_form_factor(FormFactor form) {
  switch (form) {
    case FormFactor::desktop: return HealthInputs::FormFactor::desktop;
    case FormFactor::laptop: return HealthInputs::FormFactor::laptop;
    case FormFactor::unknown: return HealthInputs::FormFactor::unknown;
  }
  return HealthInputs::FormFactor::unknown;
}

}  // namespace

HealthInputs gather_system_health_inputs(SystemProfileState& profile_state, SysMonState& sysmon) {
  HealthInputs inputs;
  // The profile is read first, then one stats sample; a failed source is simply skipped, so
  // neither can fail the health report.
  if (Result<SystemProfile> profile = system_profile_get_or_detect(profile_state); profile.ok()) {
    set_profile_inputs(inputs, profile->ram_total_bytes, health_disk_kind(profile->system_disk),
                       health_form_factor(profile->form_factor), profile->power_plan);
  }
  if (Result<SystemStats> stats = system_stats(sysmon); stats.ok()) {
    set_stats_inputs(inputs, stats->ram_used, stats->ram_total, stats->disk_used, stats->disk_total,
                     stats->uptime_secs);
  }
  return inputs;
}

void run_health_report_command(host::AppHandle& app, host::CommandCall& call) {
  Result<std::shared_ptr<SystemProfileState>> profile =
      read_state<SystemProfileState>(app, call, "profileState");
  if (!profile.ok()) return answer_error(call.reply, profile.error());
  Result<std::shared_ptr<SysMonState>> sysmon = read_state<SysMonState>(app, call, "sysmonState");
  if (!sysmon.ok()) return answer_error(call.reply, sysmon.error());

  // The registry inputs are added to the same inputs after the profile and statistics have filled
  // theirs.
  HealthInputs inputs = gather_system_health_inputs(**profile, **sysmon);
  gather_direct_health_inputs(platform::system_registry(), inputs);
  answer_json(call.reply, serialize_health_report_response(record_health_measurement(app, inputs)));
}

void run_list_health_history_command(host::AppHandle& app, host::CommandCall& call) {
  Json list = Json::array();
  for (const HealthSnapshot& snapshot : list_health_history(app)) {
    list.push_back(serialize_health_snapshot(snapshot));
  }
  answer_json(call.reply, list);
}

void run_run_baseline_command(host::AppHandle& app, host::CommandCall& call) {
  Result<std::shared_ptr<BaselineRunSlot>> slot =
      read_state<BaselineRunSlot>(app, call, "baselineRunSlot");
  if (!slot.ok()) return answer_error(call.reply, slot.error());
  // try_claim fails while another baseline holds the slot. The claim is copied into the
  // continuation, so the slot stays taken until the run has been recorded.
  BaselineRunSlot::Claim claim = (*slot)->try_claim();
  if (!claim) return answer_error(call.reply, kBaselineInProgress);

  // The reply moves into a shared handle because the call does not outlive this function, while
  // the continuation answers later from the runtime.
  auto reply = std::make_shared<host::ReplyHandle>(std::move(call.reply));
  runtime_of(app)->run_blocking_then<Result<BaselineRun>>(
      measure_baseline,
      [&app, reply, slot = *slot, claim](std::optional<Result<BaselineRun>> run) mutable {
        // The task-failed text stays only when run is empty. A measurement error replaces it, and
        // a successful run becomes record_baseline_run's line, so a failed history write also
        // answers an error.
        Result<std::string> line = Fail(prefixed("baseline task failed: "));
        if (run && !run->ok()) line = Fail(run->error());
        if (run && run->ok()) line = record_baseline_run(app, **run);
        // Free the slot before answering, so that a run asked for on this answer is not refused.
        claim.reset();
        answer_json_text(*reply, std::move(line));
      });
}

void run_list_baselines_command(host::AppHandle& app, host::CommandCall& call) {
  Result<std::vector<BaselineRun>> runs = list_baselines(app);
  if (!runs.ok()) return answer_error(call.reply, runs.error());
  Json list = Json::array();
  for (const BaselineRun& run : *runs) list.push_back(serialize_baseline_run(run));
  answer_json(call.reply, list);
}

void run_cpu_benchmark_command(host::AppHandle& app, host::CommandCall& call) {
  Result<std::optional<std::uint64_t>> budget_ms = read_optional_u64_arg(call, "budgetMs");
  if (!budget_ms.ok()) return answer_error(call.reply, budget_ms.error());
  // cpu_benchmark_budget turns the optional budgetMs, given or absent, into the duration the spin
  // benchmark runs for.
  const std::chrono::milliseconds budget = cpu_benchmark_budget(*budget_ms);

  auto reply = std::make_shared<host::ReplyHandle>(std::move(call.reply));
  runtime_of(app)->run_blocking_then<CpuBenchmarkResult>(
      [budget] { return cpu_spin_benchmark(budget); },
      [reply](std::optional<CpuBenchmarkResult> result) {
        if (!result) return answer_error(*reply, prefixed("benchmark did not finish: "));
        answer_json(*reply, serialize_cpu_benchmark_result(*result));
      });
}

}  // namespace zintrel
