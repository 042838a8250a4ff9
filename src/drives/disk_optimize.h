// Optimising one drive with the Windows drive optimiser, which picks the optimisation that suits
// the drive's media type. Needs administrator rights: in process when the program has them,
// otherwise in an elevated instance that hands its result back through
// `last_diskopt_result.json` (a file the secure defragmentation hands its outcome over through
// as well).
#pragma once

#include <string>
#include <string_view>

#include "common/json_read.h"
#include "common/json_write.h"
#include "common/result.h"
#include "elevation/elevated_action.h"
#include "elevation/elevation_access.h"
#include "host/app_handle.h"

namespace zintrel {

inline constexpr char kDiskOptResultFileName[] = "last_diskopt_result.json";

struct DiskOptResult {
  std::string drive;       // "C:"
  std::string media_type;  // taken before defrag runs
  std::string summary;     // defrag's last non-empty line, or "Optimization complete."
  friend bool operator==(const DiskOptResult&, const DiskOptResult&) = default;
};

// {drive, media_type, summary}.
Json serialize_disk_opt_result(const DiskOptResult& result);
// All three keys required, in any order; "struct DiskOptResult" names it in a type fault.
JsonResult<DiskOptResult> deserialize_disk_opt_result(const JsonValue& value);

// The arguments defrag gets: the designator, "/O" (the optimisation proper to the media type)
// and "/H" (normal priority), for every media type.
std::vector<std::string> defrag_optimize_drive_arguments(std::string_view designator);

// Runs defrag on a normalised designator in this process. Errors: "could not run defrag: " and
// the cause; "defrag reported an error: " and its trimmed error output, or its trimmed normal
// output when that is empty.
[[nodiscard]] Result<DiskOptResult> optimize_drive(std::string_view designator);

// The command's body. Normalises `drive` (its error is the answer, before anything runs). When
// elevated: optimize_drive here and the "disk-optimize" audit entry. Otherwise one elevated
// instance `--elevated-diskopt <designator>`, whose result file is read, deleted and parsed;
// the data folder's error, the launcher's text, the read error or the JSON reader's text is the
// answer when that fails. An optimisation started while another command of this process uses
// the result file waits for it, so each reads its own result.
[[nodiscard]] Result<DiskOptResult> optimize_disk(host::AppHandle& app, std::string_view drive,
                                                  const ElevationAccess& elevation = {});

// The elevated instance's row of `--elevated-diskopt`: the payload normalised, the drive
// optimised, the "disk-optimize" entry with the designator as its target and, on success, the
// result written as compact JSON over `last_diskopt_result.json` in the data folder.
ElevatedOperation disk_optimize_row();

}  // namespace zintrel
