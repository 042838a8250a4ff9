// The PC's drives as the drive tools list them: the volumes mounted at a drive letter that are
// not removable, the system drive first, each with the kind of disk under it. Nothing is cached:
// every call asks the system again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_write.h"
#include "platform/disk_volumes.h"

namespace zintrel {

struct DriveInfo {
  std::string letter;      // "C:", in the case the system reports it
  std::string media_type;  // "HDD", "SSD" or "Unknown"
  std::uint64_t total_bytes = 0;
  std::uint64_t free_bytes = 0;
  bool is_system = false;
  friend bool operator==(const DriveInfo&, const DriveInfo&) = default;
};

// {letter, media_type, total_bytes, free_bytes, is_system}.
Json serialize_drive_info(const DriveInfo& drive);

// "HDD", "SSD" or "Unknown".
std::string_view media_type_text(platform::DiskKind kind);

// The environment variable SystemDrive, or "C:" when it is unset or not valid Unicode.
std::string system_drive_text();

// The rows for the given volumes: removable ones left out, each mount point without its
// trailing "\" and "/" kept only when the rest is not empty and ends with ":"; `is_system` when
// the letter equals `system_drive` ignoring ASCII case. Sorted stably: the system drive first,
// then by letter in byte order.
std::vector<DriveInfo> drive_rows(const std::vector<platform::DiskVolume>& volumes,
                                  std::string_view system_drive);

// drive_rows of the volumes the system reports now, with the system drive text.
std::vector<DriveInfo> list_drives_cmd();

// The media type of the first listed drive whose letter equals `letter` ignoring ASCII case;
// "Unknown" when none does. Builds the whole list afresh.
std::string drive_media_type(std::string_view letter);

}  // namespace zintrel
