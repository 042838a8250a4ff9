// The audit-log and crash-report commands: listing and clearing the two logs of the per-user
// data folder. None reads a wire argument; extra keys are ignored.
#pragma once

#include "host/app_handle.h"
#include "host/command_call.h"

namespace zintrel {

// app. The newest 100 audit entries, newest first, each as its log line's object.
void run_list_audit_log_command(host::AppHandle& app, host::CommandCall& call);
// app. `null`, or the error text.
void run_clear_audit_log_command(host::AppHandle& app, host::CommandCall& call);
// app. Every crash report, newest first, each as its log line's object.
void run_list_crash_reports_command(host::AppHandle& app, host::CommandCall& call);
// app. `null`, or the error text.
void run_clear_crash_reports_command(host::AppHandle& app, host::CommandCall& call);

}  // namespace zintrel
