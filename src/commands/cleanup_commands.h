// The cleanup-target and browser-cache commands.
#pragma once

#include <string>

#include "common/result.h"
#include "host/app_handle.h"
#include "host/command_call.h"

namespace zintrel {

// The reply of `list_cleanup_targets`: the fixed catalogue as a compact JSON array.
[[nodiscard]] Result<std::string> cleanup_targets_reply();

// Nothing; synchronous. The catalogue of cleanup targets; never an error of its own.
void run_list_cleanup_targets_command(host::AppHandle& app, host::CommandCall& call);

// `id`. What the target's folder holds, largest first.
void run_preview_cleanup_command(host::AppHandle& app, host::CommandCall& call);

// `id`. Moves the whole target to the Recycle Bin (elevated where it has to be).
void run_cleanup_command(host::AppHandle& app, host::CommandCall& call);

// `id`, `names` (strings). Moves the named entries of the target to the Recycle Bin.
void run_cleanup_selected_command(host::AppHandle& app, host::CommandCall& call);

// Nothing. The browsers found with the sizes of their caches and cookie files; never an error.
void run_list_browser_cleanup_command(host::AppHandle& app, host::CommandCall& call);

// `id`. Moves one closed browser's caches and cookie files to the Recycle Bin.
void run_browser_cleanup_command(host::AppHandle& app, host::CommandCall& call);

}  // namespace zintrel
