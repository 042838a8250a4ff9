// taskkill.exe, as far as the program uses it: "/f /im explorer.exe" ends the simulated PC's
// Explorer, answering as Windows does when there is none (exit code 128).
#include <optional>
#include <string>

#include "common/result.h"
#include "common/text.h"
#include "platform/sim/state/sim_pc.h"
#include "sim_tool.h"

namespace zintrel::sim_tool {
namespace {

constexpr int kProcessNotFound = 128;

std::optional<int> end_explorer(const ToolCall& call) {
  const auto& args = call.arguments;
  if (args.size() != 3 || !equals_ignoring_ascii_case(args[0], "/f") ||
      !equals_ignoring_ascii_case(args[1], "/im") ||
      !equals_ignoring_ascii_case(args[2], "explorer.exe")) {
    return std::nullopt;
  }
  bool was_running = false;
  auto ended = platform::sim::update_state(call.root, "explorer", [&](Json& explorer) -> Status {
    if (!explorer.is_object()) explorer = Json::object();
    const auto running = explorer.find("running");
    was_running = running != explorer.end() && running->is_boolean() && running->get<bool>();
    explorer["running"] = false;
    return Ok();
  });
  if (!ended.ok()) {
    print_error("ERROR: " + ended.error() + "\r\n");
    return 1;
  }
  if (!was_running) {
    print_error("ERROR: The process \"explorer.exe\" not found.\r\n");
    return kProcessNotFound;
  }
  print_output("SUCCESS: The process \"explorer.exe\" with PID 4242 has been terminated.\r\n");
  return 0;
}

constexpr Handler kTaskkillHandlers[] = {end_explorer};

}  // namespace

std::span<const Handler> taskkill_handlers() { return kTaskkillHandlers; }

}  // namespace zintrel::sim_tool
