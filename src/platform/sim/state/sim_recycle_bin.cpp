#include "platform/sim/state/sim_recycle_bin.h"

#include "common/utf.h"
#include "platform/sim/state/sim_pc.h"

namespace zintrel::platform::sim {
namespace fs = std::filesystem;

Json default_recycle_bin_state() {
  return Json{{"refuse", Json::array()}, {"moves", Json::array()}};
}

fs::path recycle_bin_folder(const fs::path& root) { return root / "$Recycle.Bin"; }

Result<std::vector<std::string>> recycled_paths(const fs::path& root) {
  auto state = read_state(root, kRecycleBinState);
  if (!state.ok()) return Fail(state.error());
  std::vector<std::string> paths;
  const auto moves = state->find("moves");
  if (moves == state->end() || !moves->is_array()) return paths;
  for (const Json& move : *moves) {
    if (move.is_object() && move.contains("path") && move["path"].is_string()) {
      paths.push_back(move["path"].get<std::string>());
    }
  }
  return paths;
}

Status refuse_recycling(const fs::path& root, const fs::path& path) {
  return update_state(root, kRecycleBinState, [&](Json& state) {
    if (!state.is_object()) state = default_recycle_bin_state();
    if (!state["refuse"].is_array()) state["refuse"] = Json::array();
    state["refuse"].push_back(path_to_utf8(path));
    return Ok();
  });
}

}  // namespace zintrel::platform::sim
