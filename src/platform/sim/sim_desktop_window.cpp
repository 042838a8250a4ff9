// The desktop window seam on the simulated PC: the foreground window's process as
// system-info.json names it, and no desktop window manager.
#include "platform/desktop_window.h"
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_system_info.h"

namespace zintrel::platform {

std::optional<std::uint32_t> foreground_window_process_id() {
  auto state = sim::read_state(sim::kSystemInfoState);
  if (!state.ok() || !state->is_object()) return std::nullopt;
  const auto it = state->find("foreground_pid");
  if (it == state->end() || !it->is_number_integer() || it->get<std::int64_t>() < 0) {
    return std::nullopt;
  }
  return it->get<std::uint32_t>();
}

SysStatus set_square_corners(void* /*hwnd*/) {
  // ERROR_NOT_SUPPORTED, in Windows' words.
  return Fail(make_system_error(50, "The request is not supported."));
}

}  // namespace zintrel::platform
