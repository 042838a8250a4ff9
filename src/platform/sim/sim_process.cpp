// The process seam's part that the simulated PC decides: whether this process is elevated, and
// the exit code of a child, which may be one of its tools.
#include "platform/environment.h"
#include "platform/posix/child_exit_code.h"
#include "platform/process.h"
#include "platform/sim/state/sim_exit_codes.h"
#include "platform/sim/state/sim_pc.h"

namespace zintrel::platform {

// Elevated when the PC starts every process elevated, or when the simulated consent prompt
// started this one with the elevated mark.
bool is_process_elevated() {
  if (get_env(sim::kElevatedMarkVariable) == "1") return true;
  auto elevation = sim::read_state(sim::kElevationState);
  if (!elevation.ok()) return false;
  const auto it = elevation->find("processes_start_elevated");
  return it != elevation->end() && it->is_boolean() && it->get<bool>();
}

// A simulated tool may have left a Windows exit code wider than the status keeps.
std::int32_t child_exit_code(std::int64_t pid, std::int32_t exit_status) {
  return sim::take_exit_code(pid, exit_status);
}

}  // namespace zintrel::platform
