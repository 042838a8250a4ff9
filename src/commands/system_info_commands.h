// The commands of the system information and memory tools: the cached profile, the live figures,
// the memory ranking, the working-set trim, the standby-list purge, the thermal readings and the
// processor clock. Each takes its injected state, calls its implementation once and answers the
// record or the error text.
#pragma once

#include "host/app_handle.h"
#include "host/command_call.h"

namespace zintrel {

// state: SystemProfileState. SystemProfile, or "profile state is poisoned".
void run_system_profile_command(host::AppHandle& app, host::CommandCall& call);
// state: SysMonState. SystemStats, or "system monitor state is unavailable".
void run_system_stats_command(host::AppHandle& app, host::CommandCall& call);
// state: SysMonState. At most 8 ProcessMemoryUsage rows, or the same error.
void run_top_memory_processes_command(host::AppHandle& app, host::CommandCall& call);
// state: SysMonState. RamCleanResult, or the same error.
void run_clean_ram_command(host::AppHandle& app, host::CommandCall& call);
// app. PurgeResult, or the error text.
void run_purge_standby_memory_command(host::AppHandle& app, host::CommandCall& call);
// Nothing injected. ThermalReport; never an error.
void run_thermal_report_command(host::AppHandle& app, host::CommandCall& call);
// Nothing injected, runs on the event-loop thread. CpuClockInfo or null; never an error.
void run_cpu_clock_command(host::AppHandle& app, host::CommandCall& call);

}  // namespace zintrel
