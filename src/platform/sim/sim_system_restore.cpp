// System Restore on the simulated PC: a log of the points asked for, and a setting that makes
// it unavailable, lacking its function, disabled, or refusing with a status.
#include "common/time.h"
#include "platform/sim/state/sim_pc.h"
#include "platform/system_restore.h"

namespace zintrel::platform {
namespace {

constexpr std::uint32_t kServiceDisabled = 1058;

std::string mode_of(const Json& state) {
  const auto it = state.is_object() ? state.find("mode") : state.end();
  return it != state.end() && it->is_string() ? it->get<std::string>() : "available";
}

}  // namespace

RestorePointAnswer request_restore_point() {
  auto root = sim::sim_root();
  if (!root.ok()) return {RestorePointCall::library_unavailable, 0};
  auto state = sim::read_state(*root, sim::kSystemRestoreState);
  if (!state.ok()) return {RestorePointCall::library_unavailable, 0};
  const std::string mode = mode_of(*state);
  if (mode == "unavailable") return {RestorePointCall::library_unavailable, 0};
  if (mode == "function_missing") return {RestorePointCall::function_missing, 0};
  if (mode == "disabled") return {RestorePointCall::refused, kServiceDisabled};
  if (mode == "refused") {
    const auto status = state->find("refusal_status");
    const bool given = status != state->end() && status->is_number_unsigned();
    return {RestorePointCall::refused, given ? status->get<std::uint32_t>() : 0u};
  }
  const Json point{{"description", "Before system change (Zintrel)"},
                   {"event_type", 100},
                   {"restore_point_type", 1},
                   {"sequence_number", 0},
                   {"ts", unix_seconds_now()}};
  auto line = write_json(point, JsonLayout::compact);
  // A PC that cannot keep its log answers like a service that failed.
  if (!line.ok() || !sim::append_state_line(*root, sim::kRestorePointsLog, *line).ok()) {
    return {RestorePointCall::refused, 1117};
  }
  return {RestorePointCall::created, 0};
}

}  // namespace zintrel::platform
