#include "commands/system_info_commands.h"

#include "commands/command_args.h"
#include "commands/command_reply.h"
#include "elevation/elevation_access.h"
#include "memory/standby_purge.h"
#include "sysmon/system_monitor.h"
#include "systemprofile/system_profile.h"
#include "thermal/cpu_clock.h"
#include "thermal/thermal_report.h"

namespace zintrel {

void run_system_profile_command(host::AppHandle& app, host::CommandCall& call) {
  with_state<SystemProfileState>(app, call, [&](SystemProfileState& state) {
    answer_record<SystemProfile>(call.reply, system_profile_get_or_detect(state),
                                 serialize_system_profile);
  });
}

void run_system_stats_command(host::AppHandle& app, host::CommandCall& call) {
  with_state<SysMonState>(app, call, [&](SysMonState& state) {
    answer_record<SystemStats>(call.reply, system_stats(state), serialize_system_stats);
  });
}

void run_top_memory_processes_command(host::AppHandle& app, host::CommandCall& call) {
  with_state<SysMonState>(app, call, [&](SysMonState& state) {
    Result<std::vector<ProcessMemoryUsage>> rows = top_memory_processes(state);
    if (!rows.ok()) return answer_error(call.reply, rows.error());
    Json list = Json::array();
    for (const ProcessMemoryUsage& row : *rows) list.push_back(serialize_process_memory_usage(row));
    answer_json(call.reply, list);
  });
}

void run_clean_ram_command(host::AppHandle& app, host::CommandCall& call) {
  with_state<SysMonState>(app, call, [&](SysMonState& state) {
    answer_record<RamCleanResult>(call.reply, clean_ram(state), serialize_ram_clean_result);
  });
}

void run_purge_standby_memory_command(host::AppHandle& app, host::CommandCall& call) {
  answer_record<PurgeResult>(call.reply, purge_standby_memory(app, elevation_access_of(app)),
                             serialize_purge_result);
}

void run_thermal_report_command(host::AppHandle&, host::CommandCall& call) {
  answer_json(call.reply, serialize_thermal_report(thermal_report()));
}

void run_cpu_clock_command(host::AppHandle&, host::CommandCall& call) {
  answer_json(call.reply, serialize_cpu_clock(cpu_clock()));
}

}  // namespace zintrel
