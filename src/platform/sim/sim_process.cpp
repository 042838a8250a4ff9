// The process seam's part that the simulated PC decides: whether this process is elevated, the
// exit code of a child, which may be one of its tools, and what a process of its table tells of
// its image.
#include "common/utf.h"
#include "platform/environment.h"
#include "platform/posix/child_exit_code.h"
#include "platform/process.h"
#include "platform/sim/state/sim_exit_codes.h"
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_system_info.h"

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

// As the trim's open: the idle and System processes, one marked so and one not in the table
// cannot be opened. The path must fit the 260 units the query is given, its end included.
std::optional<ProcessImage> query_process_image(std::uint32_t id) {
  constexpr std::size_t kPathUnits = 260;
  auto state = sim::read_state(sim::kSystemInfoState);
  if (!state.ok() || !state->is_object() || id == 0 || id == 4) return std::nullopt;
  const auto processes = state->find("processes");
  if (processes == state->end() || !processes->is_array()) return std::nullopt;
  for (const Json& entry : *processes) {
    if (!entry.is_object() || entry.value("id", -1ll) != static_cast<long long>(id)) continue;
    if (!entry.value("openable", true)) return std::nullopt;
    const auto path = entry.find("image_path");
    if (path == entry.end() || !path->is_string()) return std::nullopt;
    const std::string text = path->get<std::string>();
    const std::optional<std::u16string> units = utf8_to_utf16(text);
    if (!units || units->size() >= kPathUnits) return std::nullopt;
    return ProcessImage{text, entry.value("priority_class", kNormalPriorityClass)};
  }
  return std::nullopt;
}

}  // namespace zintrel::platform
