// The disk-volume seam on the simulated PC: the volumes recorded in drives.json.
#include "platform/disk_volumes.h"
#include "platform/sim/state/sim_drives.h"
#include "platform/sim/state/sim_pc.h"

namespace zintrel::platform {
namespace {

DiskKind kind_of(const Json& volume) {
  const std::string kind = volume.value("kind", "");
  if (kind == "hdd") return DiskKind::hdd;
  if (kind == "ssd") return DiskKind::ssd;
  return DiskKind::unknown;
}

}  // namespace

std::vector<DiskVolume> list_disk_volumes() {
  std::vector<DiskVolume> list;
  auto drives = sim::read_state(sim::kDrivesState);
  if (!drives.ok() || !drives->is_object()) return list;
  const auto volumes = drives->find("volumes");
  if (volumes == drives->end() || !volumes->is_array()) return list;
  for (const Json& volume : *volumes) {
    // A record the collector cannot read is a volume it cannot measure: left out.
    const auto mount = volume.find("mount_point");
    const auto total = volume.find("total_bytes");
    const auto free = volume.find("free_bytes");
    if (mount == volume.end() || !mount->is_string() || total == volume.end() ||
        !total->is_number_unsigned() || free == volume.end() || !free->is_number_unsigned()) {
      continue;
    }
    DiskVolume entry{mount->get<std::string>(), total->get<std::uint64_t>(),
                     free->get<std::uint64_t>(), kind_of(volume), volume.value("removable", false)};
    if (entry.mount_point.empty() || entry.total_bytes == 0) continue;
    list.push_back(std::move(entry));
  }
  return list;
}

}  // namespace zintrel::platform
