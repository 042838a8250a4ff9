// nvidia-smi.exe: the graphics cards' query, from the sensors state
// (platform/sim/state/sim_sensors.h).
#include <string>

#include "sensor_tools.h"
#include "sim_tool.h"

namespace zintrel::sim_tool {
namespace {

constexpr std::string_view kQueryPrefix = "--query-gpu=";
constexpr std::string_view kFormat = "--format=csv,noheader,nounits";

std::vector<std::string> split_names(std::string_view list) {
  std::vector<std::string> names;
  for (;;) {
    const std::size_t comma = list.find(',');
    names.emplace_back(list.substr(0, comma));
    if (comma == std::string_view::npos) return names;
    list.remove_prefix(comma + 1);
  }
}

// One card's line: the planted text of each asked field, "[N/A]" for one it lacks.
std::string card_line(const Json& card, const std::vector<std::string>& fields) {
  std::string line;
  for (const std::string& field : fields) {
    if (!line.empty()) line += ", ";
    const auto it = card.is_object() ? card.find(field) : card.end();
    line += it != card.end() && it->is_string() ? it->get<std::string>() : "[N/A]";
  }
  return line + "\r\n";
}

std::optional<int> query(const ToolCall& call) {
  const std::vector<std::string>& a = call.arguments;
  if (a.size() != 2 || !a[0].starts_with(kQueryPrefix) || a[1] != kFormat) return std::nullopt;
  const Json state = sensors_state(call);
  const Json tool = state.value("nvidia_smi", Json::object());
  pause_as_told(tool);
  if (tool.is_object() && tool.value("output", Json()).is_string()) {
    print_output(tool["output"].get<std::string>());
    return 0;
  }
  const Json cards = state.value("cards", Json::array());
  if (!cards.is_array() || cards.empty()) {
    print_output("No devices were found\r\n");
    return 6;
  }
  const std::vector<std::string> fields =
      split_names(std::string_view(a[0]).substr(kQueryPrefix.size()));
  std::string output;
  for (const Json& card : cards) output += card_line(card, fields);
  print_output(output);
  return 0;
}

constexpr Handler kNvidiaSmiHandlers[] = {query};

}  // namespace

std::span<const Handler> nvidia_smi_handlers() { return kNvidiaSmiHandlers; }

}  // namespace zintrel::sim_tool
