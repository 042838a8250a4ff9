// powershell.exe, as far as the core-die aligner uses it: the processor's name, the brand of the
// state file "system-info" (platform/sim/state/sim_system_info.h), or the one a test put in
// "processors"."cim_name"; a null there fails as a missing CIM class does, and "cim_hang" true
// never answers.
#include <string>

#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_system_info.h"
#include "sensor_tools.h"
#include "sim_tool.h"

namespace zintrel::sim_tool {
namespace {

// The script as the program sends it, byte for byte.
constexpr std::string_view kProcessorNameScript =
    "(Get-CimInstance Win32_Processor | Select-Object -First 1 -ExpandProperty Name)";

std::optional<int> processor_name(const ToolCall& call) {
  const std::vector<std::string>& a = call.arguments;
  if (a.size() != 4 || a[0] != "-NoProfile" || a[1] != "-NonInteractive" || a[2] != "-Command" ||
      a[3] != kProcessorNameScript) {
    return std::nullopt;
  }
  auto state = platform::sim::read_state(call.root, platform::sim::kSystemInfoState);
  const Json processors =
      state.ok() && state->is_object() ? state->value("processors", Json::object()) : Json();
  const Json name = processors.is_object()
                        ? processors.value("cim_name", processors.value("brand", Json("")))
                        : Json("");
  if (processors.is_object()) pause_as_told(Json{{"hang", processors.value("cim_hang", false)}});
  if (!name.is_string()) {
    print_error("Get-CimInstance : Invalid class \"Win32_Processor\"\r\n");
    return 1;
  }
  print_output(name.get<std::string>() + "\r\n");
  return 0;
}

constexpr Handler kPowershellProcessorHandlers[] = {processor_name};

}  // namespace

std::span<const Handler> powershell_processor_handlers() { return kPowershellProcessorHandlers; }

}  // namespace zintrel::sim_tool
