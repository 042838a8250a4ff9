// The standby-list purge on the simulated PC: the privilege is always adjusted (as Windows
// reports success for a token that does not hold it), and the purge answers as system-info.json
// says, refusing a process without administrator rights as Windows does.
#include <algorithm>
#include <cstdint>

#include "platform/memory_purge.h"
#include "platform/process.h"
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_system_info.h"

namespace zintrel::platform {
namespace {

constexpr std::uint32_t kPrivilegeNotHeld = 0xC0000061;

}  // namespace

PrivilegeOutcome enable_profile_single_process_privilege() { return PrivilegeOutcome::enabled; }

std::uint32_t purge_standby_list_now() {
  std::uint32_t status = 0;
  const Status updated = sim::update_state(sim::kSystemInfoState, [&](Json& state) -> Status {
    const Json purge = state.value("purge", Json::object());
    const auto set = purge.find("status");
    if (set != purge.end() && set->is_number_integer() && set->get<std::int64_t>() >= 0) {
      status = set->get<std::uint32_t>();
    } else if (!is_process_elevated()) {
      status = kPrivilegeNotHeld;
    }
    if (status != 0) return Fail("refused");
    Json& memory = state["memory"];
    const auto total = static_cast<std::int64_t>(memory.value("total_bytes", 0ull));
    const auto available = static_cast<std::int64_t>(memory.value("available_bytes", 0ull));
    const std::int64_t after =
        std::clamp<std::int64_t>(available + purge.value("freed_bytes", 0ll), 0, total);
    memory["available_bytes"] = static_cast<std::uint64_t>(after);
    return Ok();
  });
  // A state that cannot be changed is a purge that did not happen.
  if (status == 0 && !updated.ok()) status = kPrivilegeNotHeld;
  return status;
}

}  // namespace zintrel::platform
