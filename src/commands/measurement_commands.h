// The commands of the health score and the benchmarks: the health report with its history, the
// baseline runs and the CPU benchmark. The two measurements run on the async runtime's
// blocking-task pool and answer from there, so they hold no worker while they run.
#pragma once

#include "health/health_report.h"
#include "host/app_handle.h"
#include "host/command_call.h"
#include "sysmon/sysmon_state.h"
#include "systemprofile/system_profile.h"

namespace zintrel {

// What the system profile and one sample of the live statistics give the health score, one
// after the other, each under its own lock; a source that fails (its lock poisoned included)
// leaves its inputs unknown and its error text is dropped.
HealthInputs gather_system_health_inputs(SystemProfileState& profile, SysMonState& sysmon);

// app, profileState, sysmonState. HealthReportResponse; no error text of its own.
void run_health_report_command(host::AppHandle& app, host::CommandCall& call);
// app. The newest 200 snapshots, oldest first; [] on every failure.
void run_list_health_history_command(host::AppHandle& app, host::CommandCall& call);
// app. The recorded BaselineRun, answered once its line is written; "a baseline run is already
// in progress" while another runs; "baseline task failed: " and the runtime's text when the
// measurement ended without a result; else the measurement's or the history's error text.
void run_run_baseline_command(host::AppHandle& app, host::CommandCall& call);
// app. The newest 50 runs, oldest first, or the history path's error text.
void run_list_baselines_command(host::AppHandle& app, host::CommandCall& call);
// `budgetMs` optional u64. CpuBenchmarkResult; "benchmark did not finish: " and the runtime's
// text when the measurement ended without a result.
void run_cpu_benchmark_command(host::AppHandle& app, host::CommandCall& call);

}  // namespace zintrel
