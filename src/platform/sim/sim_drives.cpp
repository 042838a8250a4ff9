// The disk-volume seam on the simulated PC: the volumes recorded in drives.json.
#include "platform/sim/sim_drives.h"

#include "common/text.h"
#include "platform/disk_volumes.h"
#include "platform/sim/sim_pc.h"

namespace zintrel::platform {
namespace sim {

// The drives state a fresh simulated PC can start from: one fixed, non-removable SSD mounted at
// C:\, in the record shape that list_disk_volumes and find_volume_by_letter read.
Json default_drives_state() {
  return Json{{"volumes", Json::array({Json{{"mount_point", "C:\\"},
                                            {"kind", "ssd"},
                                            {"total_bytes", 511'101'108'224ull},
                                            {"free_bytes", 214'748'364'800ull},
                                            {"removable", false},
                                            {"health", "Healthy"}}})}};
}

// Default answers for the simulated maintenance tools: a 20 ms delay over 5 progress steps, with
// exit code 0 for defrag, a good verdict for each DISM step and for sfc, and a DNS flush that does
// not fail.
Json default_maintenance_tools_state() {
  return Json{{"delay_ms", 20},
              {"progress_steps", 5},
              {"defrag", {{"exit_code", 0}}},
              {"dism",
               {{"CheckHealth", "healthy"},
                {"ScanHealth", "healthy"},
                {"RestoreHealth", "repaired"},
                {"StartComponentCleanup", "completed"}}},
              {"sfc", {{"verdict", "healthy"}}},
              {"ipconfig", {{"flush_fails", false}}}};
}

// Matches only a mount point of exactly three characters, the letter then ":\", with the letter
// compared ignoring case. For example, 'c' finds "C:\" but not "C:" or "C:\Data". Records without
// a string mount point are passed over, and the first match is returned.
std::optional<Json> find_volume_by_letter(const Json& drives, char letter) {
  const auto volumes = drives.find("volumes");
  if (volumes == drives.end() || !volumes->is_array()) return std::nullopt;
  for (const Json& volume : *volumes) {
    const auto mount = volume.find("mount_point");
    if (mount == volume.end() || !mount->is_string()) continue;
    const std::string& text = mount->get_ref<const std::string&>();
    if (text.size() == 3 && ascii_to_lower(text[0]) == ascii_to_lower(letter) &&
        text.substr(1) == ":\\") {
      return volume;
    }
  }
  return std::nullopt;
}

}  // namespace sim

namespace {

// Only the exact lowercase texts "hdd" and "ssd" are recognised; a missing kind, or "SSD", gives
// unknown.
DiskKind kind_of(const Json& volume) {
  const std::string kind = volume.value("kind", "");
  if (kind == "hdd") return DiskKind::hdd;
  if (kind == "ssd") return DiskKind::ssd;
  return DiskKind::unknown;
}

}  // namespace

// An unreadable state, a state that is not an object, or a missing or non-array "volumes" all give
// an empty list, so no volumes and a failed read look the same to callers.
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
    // Both sizes must be unsigned JSON integers, so a record with -1 or 1.5 as a size is left out.
    if (mount == volume.end() || !mount->is_string() || total == volume.end() ||
        !total->is_number_unsigned() || free == volume.end() || !free->is_number_unsigned()) {
      continue;
    }
    DiskVolume entry{mount->get<std::string>(), total->get<std::uint64_t>(),
                     free->get<std::uint64_t>(), kind_of(volume), volume.value("removable", false)};
    // This is checked after the type checks: an empty mount point or a zero total also drops the
    // record.
    if (entry.mount_point.empty() || entry.total_bytes == 0) continue;
    list.push_back(std::move(entry));
  }
  return list;
}

}  // namespace zintrel::platform
