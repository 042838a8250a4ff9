/*
 * Lists the scheduled tasks that start at logon or boot and switches them on or off through
 * schtasks. A listing takes one CSV query, then one XML query for each examined path. A change
 * runs schtasks /change directly and falls back to the elevated instance with a "<1 or 0>|<path>"
 * payload, which change_scheduled_task_elevated splits at the first bar. The manageability test
 * runs on both sides, so a task under Microsoft or the drift-watch task is refused even when the
 * payload comes from elsewhere.
 */
#include "scheduledtasks/scheduled_tasks.h"

#include <algorithm>

#include "audit/audit_log.h"
#include "common/lines.h"
#include "common/text.h"
#include "common/unicode_case.h"
#include "system_tools/schtasks.h"
#include "system_tools/tool_output.h"

namespace zintrel {
namespace {

constexpr char kManagedByWindows[] = "that task is managed by Windows";

Status change_task(std::string_view path, bool enabled) {
  auto changed =
      run_schtasks({"/change", "/tn", std::string(path), enabled ? "/enable" : "/disable"}, false);
  return changed.ok() ? Ok() : Status(Fail(std::move(changed).error()));
}

// The first field of each listing line that names a manageable task, sorted, without repeats,
// at most kMaxExaminedTasks.
std::vector<std::string> listed_task_paths(std::string_view listing) {
  std::vector<std::string> paths;
  for (std::string_view line : split_lines(listing)) {
    const std::vector<std::string> fields = split_csv_line(trim_ascii_whitespace(line));
    if (fields.empty()) continue;
    const std::string path(trim_ascii_whitespace(fields.front()));
    // A first field equal to "taskname" in any ASCII case is taken as a header row and skipped.
    if (path.empty() || equals_ignoring_ascii_case(path, "taskname") || !is_manageable_task(path)) {
      continue;
    }
    paths.push_back(path);
  }
  // The paths are sorted and made unique before they are cut down, so the cap keeps the first 150
  // distinct paths in byte order. For example, 200 lines with 40 repeats give 160 paths, and the
  // last 10 in byte order are dropped.
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  if (paths.size() > kMaxExaminedTasks) paths.resize(kMaxExaminedTasks);
  return paths;
}

}  // namespace

bool is_manageable_task(std::string_view path) {
  std::string_view rest = trim_ascii_whitespace(path);
  while (rest.starts_with('\\')) rest.remove_prefix(1);
  if (rest.empty()) return false;
  if (to_lower_full(rest).starts_with("microsoft\\")) return false;
  return rest != kDriftWatchTaskName;
}

std::vector<ScheduledTaskEntry> list_scheduled_tasks() {
  auto listing = run_schtasks({"/query", "/fo", "CSV", "/nh"}, true);
  if (!listing.ok()) return {};
  std::vector<std::pair<std::string, ScheduledTaskEntry>> keyed;
  for (const std::string& path : listed_task_paths(decode_tool_output(*listing))) {
    auto xml = run_schtasks({"/query", "/tn", path, "/xml"}, true);
    if (!xml.ok()) continue;
    auto entry = parse_task_xml(path, decode_tool_output(*xml));
    if (!entry) continue;
    keyed.emplace_back(to_lower_full(entry->name), std::move(*entry));
  }
  // The paths arrived in byte order, and the sort is stable, so tasks whose lower-cased names tie
  // stay in that path order.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ScheduledTaskEntry> entries;
  entries.reserve(keyed.size());
  for (auto& [key, entry] : keyed) entries.push_back(std::move(entry));
  return entries;
}

Status set_scheduled_task_enabled(std::string_view path, bool enabled,
                                  const ElevationAccess& elevation) {
  if (!is_manageable_task(path)) return Fail(kManagedByWindows);
  const bool elevated = elevation.is_elevated();
  Status result = change_task(path, enabled);
  // Only a non-elevated failure is retried. When already elevated, schtasks' error is the result,
  // and when the elevated launch succeeds, the result counts as success.
  if (!result.ok() && !elevated) {
    Status retry = elevation.launch(
        {kTaskChangeFlag, std::string(enabled ? "1" : "0") + "|" + std::string(path)});
    if (retry.ok()) {
      result = Ok();
    } else {
      result = Fail(administrator_retry_failure(result.error(), retry.error()));
    }
  }
  append_audit_entry("scheduled-task-change", std::string(path), result);
  return result;
}

Status change_scheduled_task_elevated(const std::string& payload) {
  const std::size_t bar = payload.find('|');
  // A payload with no bar, or with nothing after it such as "1|", is refused. "|\Task" passes with
  // an empty flag and so disables the task.
  if (bar == std::string::npos || bar + 1 == payload.size()) {
    return Fail("invalid scheduled task payload");
  }
  const std::string path = payload.substr(bar + 1);
  if (!is_manageable_task(path)) return Fail(kManagedByWindows);
  // Only a flag of exactly "1" enables; "1x" or "true" disables.
  return change_task(path, payload.compare(0, bar, "1") == 0);
}

ElevatedOperation scheduled_task_change_row() {
  return {kTaskChangeFlag, "scheduled-task-change", std::nullopt,
          [](const ElevatedRunContext&, const std::string& payload) {
            return ElevatedWorkOutcome{change_scheduled_task_elevated(payload), {}};
          }};
}

}  // namespace zintrel
