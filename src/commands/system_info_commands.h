// The commands of the system information and memory tools: the cached profile. Each takes its injected
// state, calls its implementation once and answers the record or the error text.
#pragma once

#include "host/app_handle.h"
#include "host/command_call.h"

namespace zintrel {

// state: SystemProfileState. SystemProfile, or "profile state is poisoned".
void run_system_profile_command(host::AppHandle& app, host::CommandCall& call);

}  // namespace zintrel
