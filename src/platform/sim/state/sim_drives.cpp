/*
 * Builds the default drives and maintenance-tools states, and finds a volume in a drives document
 * by its drive letter.
 */
#include "platform/sim/state/sim_drives.h"

#include "common/json.h"
#include "common/text.h"

namespace zintrel::platform::sim {

Json default_drives_state() {
  // 511,101,108,224 bytes is exactly 476 GiB and 214,748,364,800 is 200 GiB. The ull suffix keeps
  // both as unsigned 64-bit numbers.
  return Json{{"volumes", Json::array({Json{{"mount_point", "C:\\"},
                                            {"kind", "ssd"},
                                            {"total_bytes", 511'101'108'224ull},
                                            {"free_bytes", 214'748'364'800ull},
                                            {"removable", false},
                                            {"health", "Healthy"}}})}};
}

Json default_maintenance_tools_state() {
  // With 20 ms before each of 5 progress lines, one run of defrag, dism or sfc pauses about 100 ms
  // in all.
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

std::optional<Json> find_volume_by_letter(const Json& drives, char letter) {
  const auto volumes = drives.find("volumes");
  // A missing or non-array "volumes" gives nullopt rather than an error.
  if (volumes == drives.end() || !volumes->is_array()) return std::nullopt;
  for (const Json& volume : *volumes) {
    const auto mount = volume.find("mount_point");
    // An entry without a string mount point is skipped, not treated as a failure.
    if (mount == volume.end() || !mount->is_string()) continue;
    const std::string& text = mount->get_ref<const std::string&>();
    // Only a three-character mount point matches. For example, "c:\" matches 'C', but "C:" or
    // "C:\Data\" never do.
    if (text.size() == 3 && ascii_to_lower(text[0]) == ascii_to_lower(letter) &&
        text.substr(1) == ":\\") {
      // Returns a copy of the first matching entry, so later duplicates are ignored.
      return volume;
    }
  }
  return std::nullopt;
}

}  // namespace zintrel::platform::sim
