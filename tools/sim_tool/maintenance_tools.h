// What the simulated defrag, dism and sfc share: their settings in the state file
// "maintenance-tools" (platform/sim/state/sim_drives.h) and output that arrives over time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/json_write.h"
#include "sim_tool.h"

namespace zintrel::sim_tool {

// The tools' settings; the defaults when the file cannot be read.
Json maintenance_settings(const ToolCall& call);

// The setting `key` of section `tool` ("dism", ...), or `fallback`.
std::string tool_setting(const Json& settings, std::string_view tool, std::string_view key,
                         std::string_view fallback);

// The same for a whole number.
int tool_number(const Json& settings, std::string_view tool, std::string_view key, int fallback);

std::uint32_t progress_steps(const Json& settings);

// Waits the settings' pause, then prints `bytes` and flushes them, so that the reader sees each
// progress line as it comes.
void print_later(const Json& settings, std::string_view bytes);

// Prints `bytes` at once and flushes them.
void print_now(std::string_view bytes);

}  // namespace zintrel::sim_tool
