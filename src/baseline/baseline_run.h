// The baseline runs: the record of one run and its history file `baseline-history.jsonl` in the
// data folder, which the front end reads to compare runs before and after changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "common/json_read.h"
#include "common/json_write.h"
#include "common/result.h"
#include "host/app_handle.h"

namespace zintrel {

inline constexpr char kBaselineHistoryFileName[] = "baseline-history.jsonl";
// How many of the newest runs the reader keeps.
inline constexpr std::size_t kBaselineHistoryKeep = 50;

struct BaselineRun {
  std::uint64_t ts = 0;                   // end of the run, Unix seconds
  std::uint64_t cpu_score = 0;            // iterations per millisecond over 1200 ms
  std::uint64_t memory_touch_ms = 0;      // at least 1
  std::uint64_t disk_write_ms = 0;        // at least 1
  std::uint64_t disk_random_read_ms = 0;  // at least 1
  friend bool operator==(const BaselineRun&, const BaselineRun&) = default;
};

// {"ts", "cpuScore", "memoryTouchMs", "diskWriteMs", "diskRandomReadMs"}, in order.
Json serialize_baseline_run(const BaselineRun& run);
// One object with all five keys once each, as unsigned 64-bit integers; other keys ignored.
JsonResult<BaselineRun> read_baseline_run(const JsonValue& value);

// The history file's path, its folder created (measurement_history_path).
[[nodiscard]] Result<std::filesystem::path> baseline_history_path(const host::AppHandle& app);

// The newest 50 runs that parse, oldest first; [] for a missing, unreadable or non-UTF-8 file.
// Fails only with the text of baseline_history_path.
[[nodiscard]] Result<std::vector<BaselineRun>> list_baselines(const host::AppHandle& app);

// Appends the run as one compact line and gives that JSON text (without the line feed). The
// text of baseline_history_path, or the system's text of opening or writing the file.
[[nodiscard]] Result<std::string> record_baseline_run(const host::AppHandle& app,
                                                      const BaselineRun& run);

}  // namespace zintrel
