// powershell.exe, as far as the thermal readings use it: the ACPI thermal zones' CIM query, from
// the sensors state (platform/sim/state/sim_sensors.h).
#include <string>

#include "common/json.h"
#include "sensor_tools.h"
#include "sim_tool.h"

namespace zintrel::sim_tool {
namespace {

// The script as the program sends it, byte for byte.
constexpr std::string_view kAcpiZonesScript =
    "(Get-CimInstance -Namespace root/WMI -ClassName MSAcpi_ThermalZoneTemperature -ErrorAction "
    "Stop | Select-Object -ExpandProperty CurrentTemperature) -join ','";

std::optional<int> acpi_zones(const ToolCall& call) {
  const std::vector<std::string>& a = call.arguments;
  if (a.size() != 4 || a[0] != "-NoProfile" || a[1] != "-NonInteractive" || a[2] != "-Command" ||
      a[3] != kAcpiZonesScript) {
    return std::nullopt;
  }
  const Json acpi = sensors_state(call).value("acpi", Json::object());
  pause_as_told(acpi);
  const Json zones = acpi.is_object() ? acpi.value("zones", Json()) : Json();
  if (!zones.is_array()) {
    print_error(
        "Get-CimInstance : Invalid class \"MSAcpi_ThermalZoneTemperature\"\r\n"
        "    + CategoryInfo          : MetadataError: "
        "(root/WMI:MSAcpi_ThermalZoneTemperature:String) "
        "[Get-CimInstance], CimException\r\n");
    return 1;
  }
  std::string joined;
  for (const Json& zone : zones) {
    if (!joined.empty()) joined += ',';
    joined += zone.is_string() ? zone.get<std::string>() : zone.dump();
  }
  print_output(joined + "\r\n");
  return 0;
}

constexpr Handler kPowershellThermalHandlers[] = {acpi_zones};

}  // namespace

std::span<const Handler> powershell_thermal_handlers() { return kPowershellThermalHandlers; }

}  // namespace zintrel::sim_tool
