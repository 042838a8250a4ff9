// powercfg.exe, as far as the program uses it, on the power configuration of sim_power.h:
//   /getactivescheme                                    "Power Scheme GUID: <guid>  (<name>)"
//   /setactive <plan>                                   activates an existing plan
//   /setacvalueindex <plan> <subgroup> <setting> <n>    sets the plan's own AC value index
//   /setdcvalueindex <plan> <subgroup> <setting> <n>    the same on battery
// Switches are read ignoring ASCII case, with "/" or "-"; a plan is a GUID or "scheme_current"
// (the active plan); an index is decimal or "0x" and hexadecimal. A plan or setting that does not
// exist exits with code 1 and Windows' text on standard error.
#include <charconv>
#include <string>

#include "common/text.h"
#include "common/utf.h"
#include "platform/environment.h"
#include "platform/sim/state/sim_power.h"
#include "sim_tool.h"

namespace zintrel::sim_tool {
namespace {

using platform::sim::PowerSide;

constexpr int kFailed = 1;
constexpr char kDoesNotExist[] =
    "The power scheme, subgroup or setting specified does not exist.\r\n";
constexpr char kInvalidParameters[] = "Invalid Parameters -- try \"/?\" for help\r\n";

bool is_switch(const std::string& argument, std::string_view name) {
  return argument.size() == name.size() + 1 && (argument[0] == '/' || argument[0] == '-') &&
         equals_ignoring_ascii_case(std::string_view(argument).substr(1), name);
}

// The power functions read the registry of ZINTREL_SIM_ROOT: point it at the PC of this call.
void use_pc_of(const ToolCall& call) {
  platform::set_env("ZINTREL_SIM_ROOT", path_to_utf8(call.root));
}

int failed(const SystemError& error) {
  print_error(error.is_not_found() ? kDoesNotExist : error.text() + "\r\n");
  return kFailed;
}

// The plan a command line names: "scheme_current" is the active one.
std::optional<std::string> plan_of(const std::string& argument) {
  if (!equals_ignoring_ascii_case(argument, "scheme_current")) return argument;
  auto active = platform::sim::active_scheme_text();
  if (!active.ok() || !*active) return std::nullopt;
  return **active;
}

std::optional<std::uint32_t> index_of(std::string_view text) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  std::uint32_t value = 0;
  const char* end = text.data() + text.size();
  const auto parsed = std::from_chars(text.data(), end, value, base);
  if (text.empty() || parsed.ec != std::errc() || parsed.ptr != end) return std::nullopt;
  return value;
}

std::optional<int> get_active_scheme(const ToolCall& call) {
  if (call.arguments.size() != 1 || !is_switch(call.arguments[0], "getactivescheme")) {
    return std::nullopt;
  }
  use_pc_of(call);
  auto active = platform::sim::active_scheme_text();
  if (!active.ok()) return failed(active.error());
  if (!*active) {
    print_error(kDoesNotExist);
    return kFailed;
  }
  auto name = platform::sim::scheme_friendly_name(**active);
  std::string line = "Power Scheme GUID: " + **active;
  if (name.ok() && !name->empty()) line += "  (" + *name + ")";
  print_output(line + "\r\n");
  return 0;
}

std::optional<int> set_active(const ToolCall& call) {
  if (call.arguments.size() != 2 || !is_switch(call.arguments[0], "setactive")) {
    return std::nullopt;
  }
  use_pc_of(call);
  const auto plan = plan_of(call.arguments[1]);
  if (!plan) {
    print_error(kDoesNotExist);
    return kFailed;
  }
  if (auto activated = platform::sim::activate_scheme(*plan); !activated.ok()) {
    return failed(activated.error());
  }
  return 0;
}

std::optional<int> set_value_index(const ToolCall& call) {
  if (call.arguments.size() != 5) return std::nullopt;
  PowerSide side;
  if (is_switch(call.arguments[0], "setacvalueindex")) {
    side = PowerSide::ac;
  } else if (is_switch(call.arguments[0], "setdcvalueindex")) {
    side = PowerSide::dc;
  } else {
    return std::nullopt;
  }
  use_pc_of(call);
  const auto index = index_of(call.arguments[4]);
  if (!index) {
    print_error(kInvalidParameters);
    return kFailed;
  }
  const auto plan = plan_of(call.arguments[1]);
  if (!plan) {
    print_error(kDoesNotExist);
    return kFailed;
  }
  if (auto written = platform::sim::write_value_index(*plan, call.arguments[2], call.arguments[3],
                                                      side, *index);
      !written.ok()) {
    return failed(written.error());
  }
  return 0;
}

constexpr Handler kPowercfgHandlers[] = {get_active_scheme, set_active, set_value_index};

}  // namespace

std::span<const Handler> powercfg_handlers() { return kPowercfgHandlers; }

}  // namespace zintrel::sim_tool
