// The commands of the drive and maintenance tools: the drive list and disk health, drive
// optimisation and secure defragmentation, the system repair and the DNS cache flush. Each
// reads its argument, calls its implementation once and answers the record or the error text.
#pragma once

#include "host/app_handle.h"
#include "host/command_call.h"

namespace zintrel {

// Nothing. The drives as a JSON array of DriveInfo; never an error of its own.
void run_list_drives_cmd_command(host::AppHandle& app, host::CommandCall& call);
// `drive` string. DiskHealth, or the error text.
void run_disk_health_command(host::AppHandle& app, host::CommandCall& call);
// app; `drive` string. DiskOptResult, or the error text.
void run_optimize_disk_command(host::AppHandle& app, host::CommandCall& call);
// app; `drive` string. DefragOutcome, or the error text; progress goes out as
// "secure-defrag-progress" events while it runs.
void run_secure_defrag_command(host::AppHandle& app, host::CommandCall& call);
// app; `job` string. RepairOutcome, or the error text; progress goes out as
// "system-repair-progress" events while it runs.
void run_system_repair_command(host::AppHandle& app, host::CommandCall& call);
// Nothing. DnsFlushResult, or the error text.
void run_flush_dns_cache_command(host::AppHandle& app, host::CommandCall& call);

}  // namespace zintrel
