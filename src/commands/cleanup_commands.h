// The cleanup-target commands.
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

}  // namespace zintrel
