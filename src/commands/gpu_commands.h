// The commands of the graphics card's power profiles: the card's limits and the profile's apply.
// Nothing is injected; the apply reaches administrator rights through the host's elevation
// access, and both keep their runtime worker for the whole call (the tool, or the elevated
// instance with its consent prompt).
#pragma once

#include "host/app_handle.h"
#include "host/command_call.h"

namespace zintrel {

// No arguments. GpuPowerInfo, never an error.
void run_gpu_power_info_command(host::AppHandle& app, host::CommandCall& call);
// watts (u32), then lockClockMhz (u32, null or absent for no lock). null, or the error text.
void run_set_gpu_profile_command(host::AppHandle& app, host::CommandCall& call);

}  // namespace zintrel
