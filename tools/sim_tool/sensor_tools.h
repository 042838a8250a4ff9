// What the simulated PowerShell's thermal query and nvidia-smi share: their section of the
// sensors state (platform/sim/state/sim_sensors.h) and its pause or hang.
#pragma once

#include "common/json_write.h"
#include "sim_tool.h"

namespace zintrel::sim_tool {

// The sensors state, or its default when the file cannot be read.
Json sensors_state(const ToolCall& call);

// Waits the section's "delay_ms"; with "hang" true, never returns (the caller ends the tool).
void pause_as_told(const Json& section);

}  // namespace zintrel::sim_tool
