// The simulated PC's Task Scheduler, as the state file holds it. The simulated schtasks reads and
// changes it; tests write it to fix the tasks a listing sees.
//
//   scheduled-tasks.json
//     {"refuse_unelevated": <bool>,  // create, delete and change fail with "Access is denied"
//                                    // unless the calling process is elevated
//      "tasks": [{
//        "path": "\\Folder\\My task",   // full path with its leading backslash; matched without
//                                       // regard to ASCII case, as Windows does
//        "author": "A & B",             // plain text, escaped when printed as XML; absent: the
//                                       // XML has no Author element
//        "command": "C:\\Tools\\x.exe", // the Exec action's program; absent: no Exec action
//        "arguments": "--flag",         // the Exec action's arguments (optional)
//        "enabled": <bool>,             // Settings/Enabled
//        "triggers": ["logon" | "boot" | "time", ...],
//        "delay": "PT2M",               // the logon trigger's delay (optional)
//        "run_level": "LeastPrivilege" | "HighestAvailable",
//        "user_id": "S-1-5-18",         // the principal (optional)
//        "admin_only": <bool>,          // a change or deletion needs an elevated caller
//        "task_run": "...",             // the /tr text a /create was given (written by schtasks)
//        "schedule": "ONLOGON",         // the /sc, /delay and /rl texts of that /create
//        "create_delay": "0002:00",
//        "create_run_level": "LIMITED",
//        "xml": "..."                   // printed instead of the generated definition when set
//      }, ...]}
//
// The simulated schtasks prints its standard output in UTF-16LE, as Windows' does when its
// output is not a console, and its errors in UTF-8 on standard error.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/json_write.h"

namespace zintrel::platform::sim {

inline constexpr char kScheduledTasksState[] = "scheduled-tasks";

// A handful of tasks as a fresh Windows has them: some under \Microsoft\, one of a vendor's
// updater at logon, one at boot and one on a timer.
Json default_scheduled_tasks_state();

// The task definition XML that schtasks /query /xml prints for a task record above.
std::string scheduled_task_xml(const Json& task);

// Windows' form of a /tn argument: a leading backslash added when missing.
std::string normalized_task_path(std::string_view name);

}  // namespace zintrel::platform::sim
