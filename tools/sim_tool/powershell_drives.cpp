// powershell.exe, as far as the drive tools use it: the health status of the physical disk
// under one drive letter, from the state file "drives" (platform/sim/state/sim_drives.h).
#include <string>

#include "platform/sim/state/sim_drives.h"
#include "platform/sim/state/sim_pc.h"
#include "sim_tool.h"

namespace zintrel::sim_tool {
namespace {

// The script is matched as these two fixed pieces with exactly one drive letter between them.
constexpr std::string_view kHealthBefore = "(Get-Partition -DriveLetter '";
constexpr std::string_view kHealthAfter =
    "' | Get-Disk | Get-PhysicalDisk | Select-Object -First 1 -ExpandProperty HealthStatus)";

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Returns nullopt when the call is not this script, so another handler may take it; otherwise the
// exit code, 0 or 1.
std::optional<int> disk_health(const ToolCall& call) {
  const std::vector<std::string>& a = call.arguments;
  if (a.size() != 4 || a[0] != "-NoProfile" || a[1] != "-NonInteractive" || a[2] != "-Command") {
    return std::nullopt;
  }
  const std::string_view script = a[3];
  // The length check leaves exactly one byte between prefix and suffix, so a script carrying "CD"
  // instead of one letter is rejected before the letter is read.
  if (script.size() != kHealthBefore.size() + 1 + kHealthAfter.size() ||
      !script.starts_with(kHealthBefore) || !script.ends_with(kHealthAfter) ||
      !is_ascii_letter(script[kHealthBefore.size()])) {
    return std::nullopt;
  }
  const char letter = script[kHealthBefore.size()];
  // A state file that cannot be read is answered like a letter with no volume.
  auto drives = platform::sim::read_state(call.root, platform::sim::kDrivesState);
  const std::optional<Json> volume =
      drives.ok() ? platform::sim::find_volume_by_letter(*drives, letter) : std::nullopt;
  if (!volume) {
    print_error(
        "Get-Partition : No MSFT_Partition objects found with property 'DriveLetter' "
        "equal to '" +
        std::string(1, letter) + "'.  Verify the value of the property and retry.\r\n");
    return 1;
  }
  // A string "health_error" on the volume is printed as the error in place of any health.
  if (const auto failure = volume->find("health_error");
      failure != volume->end() && failure->is_string()) {
    print_error(failure->get<std::string>() + "\r\n");
    return 1;
  }
  const std::string health = volume->value("health", "");
  // An empty or absent "health" prints nothing yet still exits 0.
  if (!health.empty()) print_output(health + "\r\n");
  return 0;
}

constexpr Handler kPowershellDrivesHandlers[] = {disk_health};

}  // namespace

std::span<const Handler> powershell_drives_handlers() { return kPowershellDrivesHandlers; }

}  // namespace zintrel::sim_tool
