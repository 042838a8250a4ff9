// The update drift watch commands: the drift check, and switching and reading the logon task that
// runs it.
#pragma once

#include "host/app_handle.h"
#include "host/command_call.h"

namespace zintrel {

// app. The DriftCheckResult object, or the error text.
void run_check_update_drift_command(host::AppHandle& app, host::CommandCall& call);
// `enabled` boolean. Whether the task exists after the change (`true` or `false`), or the error
// text. Reaches administrator rights the way the tweak commands do.
void run_set_drift_watch_command(host::AppHandle& app, host::CommandCall& call);
// Nothing. Whether the task exists; never an error.
void run_drift_watch_enabled_command(host::AppHandle& app, host::CommandCall& call);

}  // namespace zintrel
