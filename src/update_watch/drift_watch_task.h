// The logon task that runs the drift check: "Zintrel Update drift watch", the program itself with
// `--check-drift`, two minutes after logon, with limited rights. Task Scheduler is the only
// record of the switch.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "elevation/elevated_action.h"
#include "elevation/elevation_access.h"

namespace zintrel {

inline constexpr char kDriftWatchTaskName[] = "Zintrel Update drift watch";

// schtasks' arguments: "/create /f /tn <name> /tr "<exe>" --check-drift /sc onlogon /delay
// 0002:00 /rl LIMITED", or "/delete /f /tn <name>".
std::vector<std::string> drift_watch_task_arguments(bool enabled, std::string_view executable);

// Creates (replacing one that exists) or deletes the task in this process. Errors: "could not
// locate the application: ", "could not run schtasks: " and the cause; for a non-zero exit the
// trimmed standard error, else the trimmed standard output, else "Task Scheduler exited with code
// <code>".
[[nodiscard]] Status set_drift_watch_task(bool enabled);

// Whether schtasks finds the task: true exactly when it ran and exited with 0.
bool drift_watch_task_exists();

// The payload of `--elevated-drift-watch`: "enable" or "disable", and back (byte for byte).
std::string_view drift_watch_payload(bool enabled);
std::optional<bool> parse_drift_watch_payload(std::string_view payload);

// The switch behind `set_drift_watch`: in process first; when that fails and the process is not
// elevated, once more through the elevated instance ("<in-process error>; administrator retry
// failed: <launcher's text>" when that fails too). Then verified with the query ("Windows did not
// retain the update watch task after creating it", "Windows did not remove the update watch
// task"), and only then audited as "update-drift-watch" "enabled"/"disabled". Gives the state
// verified.
[[nodiscard]] Result<bool> set_drift_watch(bool enabled, const ElevationAccess& elevation = {});

// The elevated instance's row of `--elevated-drift-watch`: the payload read as above ("invalid
// update watch action" for any other), then set_drift_watch_task. It writes no entry: the
// launching set_drift_watch does.
ElevatedOperation drift_watch_row();

}  // namespace zintrel
