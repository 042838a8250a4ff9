// The crash log, `crash-log.jsonl` in the per-user data folder: one report per panic, cut back
// to the newest 20 once it holds more than 30.
#pragma once

#include <filesystem>
#include <vector>

#include "common/result.h"
#include "crash/crash_report.h"
#include "host/app_handle.h"

namespace zintrel {

inline constexpr char kCrashLogFileName[] = "crash-log.jsonl";

[[nodiscard]] Status append_crash_report(const std::filesystem::path& folder,
                                         const CrashReport& report);

// Every valid report, newest first; a missing or unreadable log gives none.
std::vector<CrashReport> read_crash_reports(const std::filesystem::path& folder);

// Deletes the log; a missing log is success.
[[nodiscard]] Status delete_crash_log(const std::filesystem::path& folder);

// The two crash-report commands, in the folder of the host's resolver.
[[nodiscard]] Result<std::vector<CrashReport>> list_crash_reports(const host::AppHandle& app);
[[nodiscard]] Status clear_crash_reports(const host::AppHandle& app);

}  // namespace zintrel
