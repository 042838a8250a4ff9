/*
 * Stores crash reports as one JSON line each in a folder's crash log through the capped log
 * helpers, and reads them back. The host-facing list and clear commands resolve the folder through
 * app_data_dir first and return its error when that fails.
 */
#include "crash/crash_log.h"

#include <algorithm>

#include "logfile/capped_log.h"
#include "paths/data_dir.h"

namespace zintrel {
namespace {
// Passed as the crash log's cap on every append.
constexpr LogCap kCrashCap{30, 20};
}

Status append_crash_report(const std::filesystem::path& folder, const CrashReport& report) {
  auto line = serialize_crash_report(report);
  if (!line.ok()) return Fail(line.error());
  // A report that fails to serialize is never appended; the append's own error comes back as a
  // text status.
  return to_text_result(append_capped_line(folder / kCrashLogFileName, *line, kCrashCap));
}

std::vector<CrashReport> read_crash_reports(const std::filesystem::path& folder) {
  std::vector<CrashReport> reports;
  for (const auto& line : read_log_lines(folder / kCrashLogFileName)) {
    // A line that does not parse as a full report is skipped instead of failing the whole read.
    if (auto report = parse_crash_report_line(line)) reports.push_back(std::move(*report));
  }
  // Lines are appended oldest first, so reversing gives newest first.
  std::reverse(reports.begin(), reports.end());
  return reports;
}

Status delete_crash_log(const std::filesystem::path& folder) {
  return to_text_result(delete_log(folder / kCrashLogFileName));
}

Result<std::vector<CrashReport>> list_crash_reports(const host::AppHandle& app) {
  auto folder = app_data_dir(app);
  if (!folder.ok()) return Fail(folder.error());
  return read_crash_reports(*folder);
}

Status clear_crash_reports(const host::AppHandle& app) {
  auto folder = app_data_dir(app);
  if (!folder.ok()) return Fail(folder.error());
  return delete_crash_log(*folder);
}

}  // namespace zintrel
