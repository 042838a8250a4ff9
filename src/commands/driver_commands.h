// The driver and Windows Update commands: the driver audit, the search for driver updates and
// their installation, the pending-restart test, the restart and the Windows Update settings page.
// Each reads its parameters from the call, calls the drivers module once and answers.
#pragma once

#include "host/app_handle.h"
#include "host/command_call.h"

namespace zintrel {

// app. The DriverAudit, or the error text; the progress events go out while it runs.
void run_driver_audit_command(host::AppHandle& app, host::CommandCall& call);
// Nothing. The DriverUpdateSearch; its failures are carried in `error`.
void run_search_driver_updates_command(host::AppHandle& app, host::CommandCall& call);
// app; `titles` list of strings, passed on unchanged. The InstallOutcome, or the error text.
void run_install_driver_updates_command(host::AppHandle& app, host::CommandCall& call);
// Nothing. true or false.
void run_reboot_pending_command(host::AppHandle& app, host::CommandCall& call);
// Nothing. `null`, or the error text.
void run_reboot_now_command(host::AppHandle& app, host::CommandCall& call);
void run_open_windows_update_command(host::AppHandle& app, host::CommandCall& call);

}  // namespace zintrel
