#include "sensor_tools.h"

#include <chrono>
#include <thread>

#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_sensors.h"

namespace zintrel::sim_tool {

Json sensors_state(const ToolCall& call) {
  auto state = platform::sim::read_state(call.root, platform::sim::kSensorsState);
  return state.ok() && state->is_object() ? std::move(*state)
                                          : platform::sim::default_sensors_state();
}

void pause_as_told(const Json& section) {
  if (!section.is_object()) return;
  const Json delay = section.value("delay_ms", Json(0));
  if (delay.is_number_unsigned()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(delay.get<std::uint32_t>()));
  }
  // Sleeping in this process, not in a child, so that ending the tool ends the hang.
  while (section.value("hang", false)) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace zintrel::sim_tool
