/*
 * Loads the maintenance tools' settings from the simulated PC's state file and answers typed
 * lookups into them. Each lookup falls back to the caller's or a fixed default when an entry is
 * absent or has the wrong JSON type. The printing helpers write to standard output and flush at
 * once, one of them after the settings' pause.
 */
#include "maintenance_tools.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/sim/state/sim_drives.h"
#include "platform/sim/state/sim_pc.h"

namespace zintrel::sim_tool {

Json maintenance_settings(const ToolCall& call) {
  auto state = platform::sim::read_state(call.root, platform::sim::kMaintenanceToolsState);
  // A missing, unreadable or non-object file yields the defaults, so a broken file behaves like an
  // unconfigured one.
  if (!state.ok() || !state->is_object()) return platform::sim::default_maintenance_tools_state();
  return *state;
}

namespace {

// The entry `key` of section `tool`, or nullptr when either is missing.
const Json* find_tool_entry(const Json& settings, std::string_view tool, std::string_view key) {
  const auto section = settings.find(std::string(tool));
  if (section == settings.end() || !section->is_object()) return nullptr;
  const auto value = section->find(std::string(key));
  return value == section->end() ? nullptr : &*value;
}

}  // namespace

std::string tool_setting(const Json& settings, std::string_view tool, std::string_view key,
                         std::string_view fallback) {
  const Json* value = find_tool_entry(settings, tool, key);
  if (value == nullptr || !value->is_string()) return std::string(fallback);
  return value->get<std::string>();
}

int tool_number(const Json& settings, std::string_view tool, std::string_view key, int fallback) {
  const Json* value = find_tool_entry(settings, tool, key);
  // Only a JSON integer counts: 2.5 or "3" gives the fallback.
  if (value == nullptr || !value->is_number_integer()) return fallback;
  return value->get<int>();
}

std::uint32_t progress_steps(const Json& settings) {
  const auto steps = settings.find("progress_steps");
  // A missing value or one that is not an unsigned number gives 5; 0 is raised to 1.
  if (steps == settings.end() || !steps->is_number_unsigned()) return 5;
  return std::max<std::uint32_t>(1, steps->get<std::uint32_t>());
}

void print_later(const Json& settings, std::string_view bytes) {
  const auto delay = settings.find("delay_ms");
  if (delay != settings.end() && delay->is_number_unsigned()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(delay->get<std::uint32_t>()));
  }
  print_now(bytes);
}

void print_now(std::string_view bytes) {
  print_output(bytes);
  // Flushing makes each piece visible before the next pause starts.
  std::fflush(stdout);
}

}  // namespace zintrel::sim_tool
