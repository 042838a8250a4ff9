// shutdown.exe, as far as the program uses it: "/r /t <seconds> /c <comment>" asks for a restart.
// The simulated PC does not restart; the call's record (tool-calls.jsonl) is what tests read.
#include <string>
#include <vector>

#include "sim_tool.h"

namespace zintrel::sim_tool {
namespace {

std::optional<int> restart(const ToolCall& call) {
  const std::vector<std::string>& a = call.arguments;
  if (a.size() != 5 || a[0] != "/r" || a[1] != "/t" || a[3] != "/c") return std::nullopt;
  if (a[2].empty() || a[2].find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return 0;
}

constexpr Handler kShutdownHandlers[] = {restart};

}  // namespace

std::span<const Handler> shutdown_handlers() { return kShutdownHandlers; }

}  // namespace zintrel::sim_tool
