// Seam for the volumes of this PC as the drive tools see them: where each is mounted, its size,
// the kind of disk under it and whether it is removable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zintrel::platform {

// Whether the storage device under a volume pays a seek penalty: a spinning disk does, a solid
// state one does not; unknown when the device cannot be asked or gives no valid answer.
enum class DiskKind { hdd, ssd, unknown };

struct DiskVolume {
  // As the system reports it, trailing separator included ("C:\", "D:\Mount\"); characters that
  // are not valid Unicode are replaced.
  std::string mount_point;
  std::uint64_t total_bytes = 0;
  std::uint64_t free_bytes = 0;  // every free byte, not the caller's quota
  DiskKind kind = DiskKind::unknown;
  bool removable = false;
};

// The local fixed and removable volumes that have a mount point and a non-zero size, one entry
// per mount point (a volume with two drive letters gives two). A volume that cannot be measured
// is left out; the list itself never fails.
std::vector<DiskVolume> list_disk_volumes();

}  // namespace zintrel::platform
