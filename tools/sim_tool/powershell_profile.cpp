// powershell.exe, as far as the system profile uses it: the media and bus type of the disk under
// the system drive, from the state file "drives" (platform/sim/state/sim_drives.h), and the
// chassis type of the state file "machine"; or the text a test put in "profile_script_output".
#include <string>

#include "platform/environment.h"
#include "platform/sim/state/sim_drives.h"
#include "platform/sim/state/sim_pc.h"
#include "sim_tool.h"

namespace zintrel::sim_tool {
namespace {

// The script as the program sends it, byte for byte.
constexpr std::string_view kProfileScript =
    "\n"
    "$ErrorActionPreference = 'SilentlyContinue'\n"
    "$letter = $env:SystemDrive.TrimEnd(':')\n"
    "$media = $null; $bus = $null\n"
    "$part = Get-CimInstance -Namespace root\\Microsoft\\Windows\\Storage -ClassName "
    "MSFT_Partition |\n"
    "        Where-Object { $_.DriveLetter -eq $letter } | Select-Object -First 1\n"
    "if ($part -ne $null) {\n"
    "  $pd = Get-CimInstance -Namespace root\\Microsoft\\Windows\\Storage -ClassName "
    "MSFT_PhysicalDisk |\n"
    "        Where-Object { $_.DeviceId -eq [string]$part.DiskNumber } | Select-Object -First 1\n"
    "  if ($pd -ne $null) { $media = [int]$pd.MediaType; $bus = [int]$pd.BusType }\n"
    "}\n"
    "$chassis = $null\n"
    "$enc = Get-CimInstance Win32_SystemEnclosure | Select-Object -First 1\n"
    "if ($enc -ne $null -and $enc.ChassisTypes.Count -gt 0) { $chassis = "
    "[int]$enc.ChassisTypes[0] }\n"
    "[pscustomobject]@{ media = $media; bus = $bus; chassis = $chassis } | ConvertTo-Json "
    "-Compress\n";

// A volume's "media_type" and "bus_type" when it names them; else what Windows reports for its
// kind on a SATA bus (11): media 4 for an SSD, 3 for an HDD, 0 (unspecified) otherwise.
Json media_of(const Json& volume) {
  if (volume.contains("media_type")) return volume["media_type"];
  const std::string kind = volume.value("kind", "");
  return kind == "ssd" ? Json(4) : kind == "hdd" ? Json(3) : Json(0);
}

Json bus_of(const Json& volume) {
  return volume.contains("bus_type") ? volume["bus_type"] : Json(11);
}

std::optional<int> profile_script(const ToolCall& call) {
  const std::vector<std::string>& a = call.arguments;
  if (a.size() != 4 || a[0] != "-NoProfile" || a[1] != "-NonInteractive" || a[2] != "-Command" ||
      a[3] != kProfileScript) {
    return std::nullopt;
  }
  auto machine = platform::sim::read_state(call.root, platform::sim::kMachineState);
  if (machine.ok() && machine->contains("profile_script_output")) {
    print_output((*machine)["profile_script_output"].get<std::string>());
    return 0;
  }
  const std::string drive = platform::get_env("SystemDrive").value_or("C:");
  auto drives = platform::sim::read_state(call.root, platform::sim::kDrivesState);
  const std::optional<Json> volume = drives.ok() && !drive.empty()
                                         ? platform::sim::find_volume_by_letter(*drives, drive[0])
                                         : std::nullopt;
  Json answer = Json::object();
  answer["media"] = volume ? media_of(*volume) : Json();
  answer["bus"] = volume ? bus_of(*volume) : Json();
  answer["chassis"] = machine.ok() ? machine->value("chassis", Json()) : Json();
  print_output(answer.dump() + "\r\n");
  return 0;
}

constexpr Handler kPowershellProfileHandlers[] = {profile_script};

}  // namespace

std::span<const Handler> powershell_profile_handlers() { return kPowershellProfileHandlers; }

}  // namespace zintrel::sim_tool
