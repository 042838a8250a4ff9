#include "sysmon/sysmon_state.h"

namespace zintrel {

std::shared_ptr<SysMonState> new_sysmon_state() {
  auto state = std::make_shared<SysMonState>();
  state->last_cpu_refresh = std::chrono::steady_clock::now() - std::chrono::milliseconds(200);
  return state;
}

}  // namespace zintrel
