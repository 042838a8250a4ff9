// The commands of the core-die aligner: the processor's dies, the busiest processes and pinning
// one to a die or resetting it. Each runs its operation on the runtime worker that runs it, with
// nothing injected, and answers.
#pragma once

#include "host/app_handle.h"
#include "host/command_call.h"

namespace zintrel {

// X3dReport.
void run_x3d_report_command(host::AppHandle& app, host::CommandCall& call);
// Array of X3dProcess, at most 20.
void run_x3d_processes_command(host::AppHandle& app, host::CommandCall& call);
// pid (u32), then mask (u64, a JSON integer). null, or the error text.
void run_x3d_align_command(host::AppHandle& app, host::CommandCall& call);
// pid (u32). null, or the error text.
void run_x3d_reset_command(host::AppHandle& app, host::CommandCall& call);

}  // namespace zintrel
