// nvidia-smi.exe: the graphics cards' query, and the power limit and clock lock of one card,
// from and into the sensors state (platform/sim/state/sim_sensors.h).
#include <string>

#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_sensors.h"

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

// Never returns when the state lists `option` ("-pl") in "hang_on" (the caller ends the tool).
void hang_if_told(const Json& tool, std::string_view option) {
  const Json hang_on = tool.is_object() ? tool.value("hang_on", Json::array()) : Json::array();
  if (!hang_on.is_array()) return;
  for (const Json& listed : hang_on) {
    if (listed.is_string() && listed.get<std::string>() == option) {
      pause_as_told(Json{{"hang", true}});
    }
  }
}

// The planted failure of `option` ("-pl"): its text on the chosen stream and exit code 1.
std::optional<int> planted_failure(const Json& tool, std::string_view option) {
  const Json fail = tool.is_object() ? tool.value("fail", Json::object()) : Json::object();
  const auto it = fail.is_object() ? fail.find(option) : fail.end();
  if (it == fail.end() || !it->is_string()) return std::nullopt;
  if (tool.value("fail_stream", std::string("stderr")) == "stdout") {
    print_output(it->get<std::string>());
  } else {
    print_error(it->get<std::string>());
  }
  return 1;
}

// "-i <index> -pl <watts>", "-i <index> -lgc <low>,<high>" and "-i <index> -rgc": the change
// written into that card, unless the state fails the option.
std::optional<int> change(const ToolCall& call) {
  const std::vector<std::string>& a = call.arguments;
  if (a.size() < 3 || a[0] != "-i") return std::nullopt;
  const std::string option = a[2];
  const bool takes_value = option == "-pl" || option == "-lgc";
  if (!(takes_value && a.size() == 4) && !(option == "-rgc" && a.size() == 3)) {
    return std::nullopt;
  }
  const Json state = sensors_state(call);
  const Json tool = state.value("nvidia_smi", Json::object());
  pause_as_told(tool);
  hang_if_told(tool, option);
  if (auto failed = planted_failure(tool, option)) return failed;
  const std::string value = takes_value ? a[3] : "";
  bool found = false;
  auto changed = platform::sim::update_state(
      call.root, platform::sim::kSensorsState, [&](Json& sensors) -> Status {
        if (!sensors.is_object()) sensors = platform::sim::default_sensors_state();
        Json& cards = sensors["cards"];
        const std::string& index = a[1];
        if (!cards.is_array() || index.empty() ||
            index.find_first_not_of("0123456789") != std::string::npos ||
            std::stoul(index) >= cards.size()) {
          return Ok();
        }
        found = true;
        Json& card = cards[std::stoul(index)];
        if (option == "-pl") {
          card["power.limit"] = value + ".00";
        } else if (option == "-lgc") {
          card["locked_clocks"] = value;
        } else {
          card.erase("locked_clocks");
        }
        return Ok();
      });
  if (!changed.ok()) {
    print_error("nvidia-smi: " + changed.error() + "\n");
    return 1;
  }
  if (!found) {
    print_output("No devices were found\r\n");
    return 6;
  }
  print_output("All done.\r\n");
  return 0;
}

constexpr Handler kNvidiaSmiHandlers[] = {query, change};

}  // namespace

std::span<const Handler> nvidia_smi_handlers() { return kNvidiaSmiHandlers; }

}  // namespace zintrel::sim_tool
