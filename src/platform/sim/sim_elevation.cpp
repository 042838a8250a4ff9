// Elevation on the simulated PC: a process is elevated when the PC starts every process
// elevated, or when the simulated consent prompt started it with the elevated mark.
#include "platform/process.h"
#include "platform/environment.h"
#include "platform/sim/sim_pc.h"

namespace zintrel::platform {

bool is_process_elevated() {
  if (get_env(sim::kElevatedMarkVariable) == "1") return true;
  auto elevation = sim::read_state("elevation");
  if (!elevation.ok()) return false;
  const auto it = elevation->find("processes_start_elevated");
  return it != elevation->end() && it->is_boolean() && it->get<bool>();
}

}  // namespace zintrel::platform
