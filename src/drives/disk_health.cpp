/*
 * Answers a drive's disk health: the designator is validated, one PowerShell pipeline goes from
 * partition to physical disk, and its trimmed output is paired with the drive's media type.
 */
#include "drives/disk_health.h"

#include "common/json.h"
#include "drives/drive_designator.h"
#include "drives/drive_list.h"
#include "system_tools/powershell.h"
#include "system_tools/tool_output.h"

namespace zintrel {

Json serialize_disk_health(const DiskHealth& health) {
  Json out = Json::object();
  out["drive"] = health.drive;
  out["media_type"] = health.media_type;
  out["status"] = health.status;
  return out;
}

std::string disk_health_script(char letter) {
  // The letter sits in single quotes; disk_health passes only a letter that parse_drive_designator
  // accepted, so nothing in it can end the quote.
  return "(Get-Partition -DriveLetter '" + std::string(1, letter) +
         "' | Get-Disk | Get-PhysicalDisk | Select-Object -First 1 -ExpandProperty HealthStatus)";
}

Result<DiskHealth> disk_health(std::string_view drive) {
  auto designator = parse_drive_designator(drive);
  if (!designator.ok()) return Fail(std::move(designator).error());
  auto output = run_powershell_script(disk_health_script((*designator)[0]));
  if (!output.ok()) return Fail("could not run PowerShell: " + output.error());
  if (output->exit_code != 0) return Fail(trimmed_output(output->stderr_bytes));
  std::string status = trimmed_output(output->stdout_bytes);
  // Output that is empty after trimming becomes "Unknown".
  if (status.empty()) status = "Unknown";
  return DiskHealth{*designator, drive_media_type(*designator), std::move(status)};
}

}  // namespace zintrel
