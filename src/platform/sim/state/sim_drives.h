// The simulated PC's drives and the tools that look after them, as two state files hold them.
// The disk-volume seam and the simulated PowerShell read the first; the simulated defrag, dism,
// sfc and ipconfig read the second. Tests write both to fix what a run sees.
//
//   drives.json
//     {"volumes": [{
//        "mount_point": "C:\\",       // as Windows reports it, trailing backslash included
//        "kind": "ssd" | "hdd" | "unknown",
//        "total_bytes": <u64>, "free_bytes": <u64>,
//        "removable": <bool>,
//        "health": "Healthy",         // what Get-PhysicalDisk reports; "" prints nothing
//        "health_error": "...",       // optional: the health query fails with this text
//        "media_type": <int> | null,  // optional: the physical disk's media type as Windows
//                                     // numbers it; by default 4 for an SSD, 3 for an HDD, else 0
//        "bus_type": <int> | null     // optional: its bus type; by default 11 (SATA)
//      }, ...]}
//
//   maintenance-tools.json
//     {"delay_ms": <u32>,             // pause before each progress line of defrag, dism and sfc
//      "progress_steps": <u32>,       // percentage lines per tool run
//      "defrag": {"exit_code": <i32>},  // non-zero: every run ends with an error line
//      "dism": {"CheckHealth": <verdict>, "ScanHealth": <verdict>,
//               "RestoreHealth": <verdict>, "StartComponentCleanup": <verdict>},
//      "sfc": {"verdict": <verdict>},
//      "ipconfig": {"flush_fails": <bool>}}
//
//   A verdict is "healthy", "repairable", "repaired", "unrepairable" or "completed" (the tool
//   ends without naming one). dism prints UTF-8 with its progress bar redrawn after carriage
//   returns; sfc prints UTF-16LE with its percentage redrawn after backspaces, as Windows' do.
//   An unrepairable RestoreHealth exits with 0x800F081F (source files not found).
#pragma once

#include <optional>
#include <string_view>

#include "common/json_write.h"

namespace zintrel::platform::sim {

inline constexpr char kDrivesState[] = "drives";
inline constexpr char kMaintenanceToolsState[] = "maintenance-tools";

// One fixed SSD, C:, healthy, as a new PC has it.
Json default_drives_state();

// Healthy tools with short pauses.
Json default_maintenance_tools_state();

// The volume whose mount point is the drive letter `letter` (ignoring ASCII case) followed by
// ":\", or nullopt.
std::optional<Json> find_volume_by_letter(const Json& drives, char letter);

}  // namespace zintrel::platform::sim
