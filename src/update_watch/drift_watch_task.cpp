/*
 * Switches the drift watch task on or off through schtasks. set_drift_watch tries in this process
 * first, falls back to one elevated relaunch with --elevated-drift-watch and an enable or disable
 * payload, and then queries whether the task's presence matches the request before auditing. The
 * elevated instance runs drift_watch_row, which parses the payload and calls set_drift_watch_task,
 * so both paths build the same schtasks arguments.
 */
#include "update_watch/drift_watch_task.h"

#include "audit/audit_log.h"
#include "common/utf.h"
#include "platform/process.h"
#include "system_tools/schtasks.h"

namespace zintrel {
namespace {

constexpr char kElevatedDriftWatchFlag[] = "--elevated-drift-watch";

}  // namespace

std::vector<std::string> drift_watch_task_arguments(bool enabled, std::string_view executable) {
  if (!enabled) return {"/delete", "/f", "/tn", kDriftWatchTaskName};
  // The executable path is quoted inside /tr so that a path with spaces stays one program. The
  // /delay value is minutes and seconds, here two minutes. /rl LIMITED runs the check without
  // elevation.
  return {"/create", "/f",
          "/tn",     kDriftWatchTaskName,
          "/tr",     "\"" + std::string(executable) + "\" --check-drift",
          "/sc",     "onlogon",
          "/delay",  "0002:00",
          "/rl",     "LIMITED"};
}

Status set_drift_watch_task(bool enabled) {
  auto executable = platform::current_executable_path();
  if (!executable.ok()) {
    return Fail("could not locate the application: " + executable.error().text());
  }
  auto run = run_schtasks(drift_watch_task_arguments(enabled, path_to_utf8(*executable)));
  return run.ok() ? Ok() : Status(Fail(std::move(run).error()));
}

// A query that cannot run and one that exits non-zero both read as absent.
bool drift_watch_task_exists() { return run_schtasks({"/query", "/tn", kDriftWatchTaskName}).ok(); }

std::string_view drift_watch_payload(bool enabled) { return enabled ? "enable" : "disable"; }

std::optional<bool> parse_drift_watch_payload(std::string_view payload) {
  if (payload == "enable") return true;
  if (payload == "disable") return false;
  return std::nullopt;
}

Result<bool> set_drift_watch(bool enabled, const ElevationAccess& elevation) {
  if (Status in_process = set_drift_watch_task(enabled); !in_process.ok()) {
    // An already elevated process has nothing to retry through, so its own error is returned as it
    // is.
    if (elevation.is_elevated()) return Fail(in_process.error());
    const Status retried =
        elevation.launch({kElevatedDriftWatchFlag, std::string(drift_watch_payload(enabled))});
    if (!retried.ok()) {
      return Fail(administrator_retry_failure(in_process.error(), retried.error()));
    }
  }
  // A query that cannot run answers false: a failure after creating, a success after deleting.
  if (drift_watch_task_exists() != enabled) {
    return Fail(enabled ? "Windows did not retain the update watch task after creating it"
                        : "Windows did not remove the update watch task");
  }
  // Reached only when the queried state matches the request, by either path. The elevated instance
  // writes no entry, so this is the one audit line per switch.
  append_audit_entry("update-drift-watch", enabled ? "enabled" : "disabled", true);
  return enabled;
}

ElevatedOperation drift_watch_row() {
  return {kElevatedDriftWatchFlag, std::nullopt, std::nullopt,
          [](const ElevatedRunContext&, const std::string& payload) {
            const std::optional<bool> enabled = parse_drift_watch_payload(payload);
            // Any payload but the exact texts enable and disable fails without calling schtasks.
            if (!enabled) return ElevatedWorkOutcome{Fail("invalid update watch action"), {}};
            return ElevatedWorkOutcome{set_drift_watch_task(*enabled), {}};
          }};
}

}  // namespace zintrel
