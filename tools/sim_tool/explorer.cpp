// explorer.exe started without arguments: Explorer runs on the simulated PC from then on. Like a
// second Explorer on Windows, the process itself exits at once.
#include <optional>

#include "common/result.h"
#include "platform/sim/state/sim_pc.h"
#include "sim_tool.h"

namespace zintrel::sim_tool {
namespace {

std::optional<int> start_explorer(const ToolCall& call) {
  if (!call.arguments.empty()) return std::nullopt;
  auto started = platform::sim::update_state(call.root, "explorer", [](Json& explorer) -> Status {
    if (!explorer.is_object()) explorer = Json::object();
    explorer["running"] = true;
    return Ok();
  });
  if (!started.ok()) {
    print_error("explorer: " + started.error() + "\r\n");
    return 1;
  }
  return 0;
}

constexpr Handler kExplorerHandlers[] = {start_explorer};

}  // namespace

std::span<const Handler> explorer_handlers() { return kExplorerHandlers; }

}  // namespace zintrel::sim_tool
