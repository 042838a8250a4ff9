/*
 * Builds the drive list from the platform's volume list and SystemDrive. drive_rows filters and
 * sorts, list_drives_cmd feeds it live data, and drive_media_type searches that fresh list by
 * letter, so each lookup enumerates all volumes again.
 */
#include "drives/drive_list.h"

#include <algorithm>

#include "common/json.h"
#include "common/text.h"
#include "platform/environment.h"

namespace zintrel {

Json serialize_drive_info(const DriveInfo& drive) {
  Json out = Json::object();
  out["letter"] = drive.letter;
  out["media_type"] = drive.media_type;
  out["total_bytes"] = drive.total_bytes;
  out["free_bytes"] = drive.free_bytes;
  out["is_system"] = drive.is_system;
  return out;
}

std::string_view media_type_text(platform::DiskKind kind) {
  switch (kind) {
    case platform::DiskKind::hdd: return "HDD";
    case platform::DiskKind::ssd: return "SSD";
    case platform::DiskKind::unknown: break;
  }
  return "Unknown";
}

std::string system_drive_text() { return platform::get_env("SystemDrive").value_or("C:"); }

std::vector<DriveInfo> drive_rows(const std::vector<platform::DiskVolume>& volumes,
                                  std::string_view system_drive) {
  std::vector<DriveInfo> rows;
  for (const platform::DiskVolume& volume : volumes) {
    if (volume.removable) continue;
    // A mount point "D:\" trims to "D:"; "C:\Mount\Data\" trims to "C:\Mount\Data", which does not
    // end in ':' and is dropped.
    std::string_view letter = volume.mount_point;
    while (letter.ends_with('\\') || letter.ends_with('/')) letter.remove_suffix(1);
    // Volumes mounted only in a folder have no letter to show.
    if (letter.empty() || !letter.ends_with(':')) continue;
    rows.push_back({std::string(letter), std::string(media_type_text(volume.kind)),
                    volume.total_bytes, volume.free_bytes,
                    equals_ignoring_ascii_case(letter, system_drive)});
  }
  // Sorts with the system flag first: D:, C: (system), E: gives C:, D:, E:, and rows with equal
  // letters keep the volume order.
  std::stable_sort(rows.begin(), rows.end(), [](const DriveInfo& a, const DriveInfo& b) {
    // True only when a is the system drive and b is not, which puts a first.
    if (a.is_system != b.is_system) return a.is_system;
    return a.letter < b.letter;
  });
  return rows;
}

std::vector<DriveInfo> list_drives_cmd() {
  return drive_rows(platform::list_disk_volumes(), system_drive_text());
}

std::string drive_media_type(std::string_view letter) {
  for (const DriveInfo& drive : list_drives_cmd()) {
    if (equals_ignoring_ascii_case(drive.letter, letter)) return drive.media_type;
  }
  return "Unknown";
}

}  // namespace zintrel
