// The scheduled tasks that start a program at logon or at boot, listed and switched on or off
// through schtasks. Tasks under \Microsoft\ and the program's own drift-watch task are never
// listed or changed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "elevation/elevated_action.h"
#include "elevation/elevation_access.h"
#include "scheduledtasks/task_xml.h"
#include "update_watch/drift_watch_task.h"

namespace zintrel {

inline constexpr char kTaskChangeFlag[] = "--elevated-task";
// At most this many task paths are examined per listing: each costs one schtasks run.
inline constexpr std::size_t kMaxExaminedTasks = 150;

// False for an empty path, one under \Microsoft\ (any case) and the drift-watch task.
bool is_manageable_task(std::string_view path);

// The manageable tasks with a logon or boot trigger, sorted by lower-cased name; the first 150
// distinct paths in byte order are examined. Never fails: what cannot be read is left out.
std::vector<ScheduledTaskEntry> list_scheduled_tasks();

// Switches the task with schtasks /change here; when that fails while not elevated, retries
// through the elevated instance with "<1 or 0>|<path>". Every attempt past the manageability
// test leaves one "scheduled-task-change" audit entry. Errors: "that task is managed by
// Windows", schtasks' text, or that text, "; administrator retry failed: " and the launcher's.
[[nodiscard]] Status set_scheduled_task_enabled(std::string_view path, bool enabled,
                                                const ElevationAccess& elevation = {});

// The elevated operation on "<flag>|<path>": "1" enables, anything else disables. Errors:
// "invalid scheduled task payload", "that task is managed by Windows", schtasks' text.
[[nodiscard]] Status change_scheduled_task_elevated(const std::string& payload);

// The elevated instance's row of `--elevated-task`: change_scheduled_task_elevated, then the
// "scheduled-task-change" entry on the payload.
ElevatedOperation scheduled_task_change_row();

}  // namespace zintrel
