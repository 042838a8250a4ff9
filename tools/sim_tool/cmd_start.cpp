// cmd.exe's "start" of a Settings page: "/D /C start "" ms-settings:<page>". The simulated PC
// has no Settings app; the call's record (tool-calls.jsonl) is what tests read.
#include <string>
#include <vector>

#include "sim_tool.h"

namespace zintrel::sim_tool {
namespace {

std::optional<int> start_settings_page(const ToolCall& call) {
  const std::vector<std::string>& a = call.arguments;
  if (a.size() != 5 || a[0] != "/D" || a[1] != "/C" || a[2] != "start" || !a[3].empty() ||
      !a[4].starts_with("ms-settings:")) {
    return std::nullopt;
  }
  return 0;
}

constexpr Handler kCmdStartHandlers[] = {start_settings_page};

}  // namespace

std::span<const Handler> cmd_start_handlers() { return kCmdStartHandlers; }

}  // namespace zintrel::sim_tool
