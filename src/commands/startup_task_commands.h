// The startup-item and scheduled-task commands: the two lists, and switching one item or task on
// or off. Each reads its arguments in order, calls its implementation once and answers; where a
// change needs administrator rights, the implementation decides on the elevated instance.
#pragma once

#include "host/app_handle.h"
#include "host/command_call.h"

namespace zintrel {

// Nothing. The items as a JSON array; never an error.
void run_list_startup_items_command(host::AppHandle& app, host::CommandCall& call);
// `scope`, `location`, `name` strings, `enabled` boolean. `null`, or the error text.
void run_set_startup_enabled_command(host::AppHandle& app, host::CommandCall& call);
// Nothing. The tasks as a JSON array; never an error.
void run_list_scheduled_tasks_command(host::AppHandle& app, host::CommandCall& call);
// `path` string, `enabled` boolean. `null`, or the error text.
void run_set_scheduled_task_enabled_command(host::AppHandle& app, host::CommandCall& call);

}  // namespace zintrel
