// Purging the standby memory list, which returns the pages Windows keeps cached after their
// owners released them to the free list at once. It needs a privilege only an elevated process
// can enable, so without administrator rights the elevated instance purges and leaves its
// PurgeResult in the data folder for the window application to read back. Whichever process
// purges records it as one "memory-purge" audit entry.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "common/json_read.h"
#include "common/json_write.h"
#include "common/result.h"
#include "elevation/elevated_action.h"
#include "elevation/elevation_access.h"
#include "host/app_handle.h"

namespace zintrel {

inline constexpr char kPurgeResultFileName[] = "last_purge_result.json";

struct PurgeResult {
  std::uint64_t free_before_mb = 0;  // available physical memory, MiB
  std::uint64_t free_after_mb = 0;
  friend bool operator==(const PurgeResult&, const PurgeResult&) = default;
};

// Available physical memory in MiB from a fresh collector: 0 when Windows reports more
// available than in total.
std::uint64_t available_memory_mb();

// Enables the privilege, purges, and measures again. Errors: "could not open this process's
// access token", "this system does not define the required privilege", "the required privilege
// could not be enabled (administrator rights needed)", "Windows refused the memory purge (status
// 0x<upper-case hex>). This needs administrator rights."
[[nodiscard]] Result<PurgeResult> purge_standby_list(std::uint64_t free_before_mb);

// Measures, then purge_standby_list: the elevated instance's work.
[[nodiscard]] Result<PurgeResult> run_standby_purge();

// The command: the data folder resolved first ("could not resolve the app data folder: " and
// the cause); elevated, the purge here with its audit entry and no file; otherwise the elevated
// instance with "--elevated-memorypurge" "standby", its result file read, deleted and parsed
// (the launcher's, reading and parser's texts unchanged).
[[nodiscard]] Result<PurgeResult> purge_standby_memory(host::AppHandle& app,
                                                       const ElevationAccess& elevation);

// Writes last_purge_result.json in `data_dir` (created or replaced, never through a link planted
// there). The JSON writer's or the system's text on failure.
[[nodiscard]] Status write_purge_result_file(const std::filesystem::path& data_dir,
                                             const PurgeResult& result);

Json serialize_purge_result(const PurgeResult& result);
// Both keys required, others ignored.
JsonResult<PurgeResult> deserialize_purge_result(const JsonValue& value);

// The elevated instance's row for "--elevated-memorypurge": any payload is accepted and is the
// audit target.
ElevatedOperation memory_purge_row();

}  // namespace zintrel
