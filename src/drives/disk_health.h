// The health status Windows reports for the physical disk under a drive letter.
#pragma once

#include <string>
#include <string_view>

#include "common/json_write.h"
#include "common/result.h"

namespace zintrel {

struct DiskHealth {
  std::string drive;       // the normalised designator, "D:"
  std::string media_type;  // as drive_media_type gives it
  std::string status;      // "Healthy", "Warning", ... or "Unknown" when Windows says nothing
  friend bool operator==(const DiskHealth&, const DiskHealth&) = default;
};

// {drive, media_type, status}.
Json serialize_disk_health(const DiskHealth& health);

// The PowerShell query for the disk under drive letter `letter` (one validated ASCII letter).
std::string disk_health_script(char letter);

// Normalises `drive` (its error is the answer, before anything runs), asks PowerShell for the
// health status of the physical disk under that letter and adds the drive's media type.
// Errors: "could not run PowerShell: " and the cause; PowerShell's own trimmed error output when
// it exits with a non-zero code (which can be empty).
[[nodiscard]] Result<DiskHealth> disk_health(std::string_view drive);

}  // namespace zintrel
