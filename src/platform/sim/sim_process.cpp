// The process seam's part that the simulated PC decides: whether this process is elevated, the
// exit code of a child, which may be one of its tools, and what a process of its table
// (sim_system_info.h) tells of its image and its affinity.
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

namespace {

// The table row of process `id`, or none: a process not listed has ended.
Json* affinity_row(Json& state, std::uint32_t id) {
  if (!state.is_object() || !state.contains("processes") || !state["processes"].is_array()) {
    return nullptr;
  }
  for (Json& entry : state["processes"]) {
    if (entry.value("id", -1ll) == static_cast<long long>(id)) return &entry;
  }
  return nullptr;
}

bool affinity_openable(const Json& row, std::uint32_t id) {
  return id != 0 && id != 4 && row.value("openable", true);
}

AffinityMasks masks_of(const Json& row, const Json& state) {
  const std::uint64_t all = sim::all_processors_mask(state);
  const auto mask = [&](const char* key) {
    const auto it = row.find(key);
    if (it == row.end() || !it->is_number_integer()) return all;
    return it->is_number_unsigned() || it->get<std::int64_t>() >= 0 ? it->get<std::uint64_t>()
                                                                    : all;
  };
  return {mask("affinity_mask"), mask("system_mask")};
}

}  // namespace

// The program's own process, listed or not, can always be opened.
AffinityQuery query_process_affinity(std::uint32_t id) {
  auto loaded = sim::read_state(sim::kSystemInfoState);
  Json state = loaded.ok() ? *loaded : Json::object();
  const Json* row = affinity_row(state, id);
  if (row == nullptr) {
    if (id != current_process_id()) return {};
    return {true, masks_of(Json::object(), state)};
  }
  if (!affinity_openable(*row, id)) return {};
  return {true, masks_of(*row, state)};
}

AffinityChange set_process_affinity_mask(std::uint32_t id, std::uint64_t mask) {
  AffinityChange change = AffinityChange::not_opened;
  (void)sim::update_state(sim::kSystemInfoState, [&](Json& state) -> Status {
    Json* row = affinity_row(state, id);
    if (row == nullptr || !affinity_openable(*row, id)) return Fail("not opened");
    const AffinityMasks masks = masks_of(*row, state);
    if (mask == 0 || (mask & ~masks.system) != 0 || row->value("affinity_refused", false)) {
      change = AffinityChange::refused;
      return Fail("refused");
    }
    (*row)["affinity_mask"] = mask;
    change = AffinityChange::changed;
    return Ok();
  });
  return change;
}

}  // namespace zintrel::platform
