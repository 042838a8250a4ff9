#include "commands/startup_task_commands.h"

#include "commands/command_args.h"
#include "commands/command_reply.h"
#include "elevation/elevation_access.h"
#include "scheduledtasks/scheduled_tasks.h"
#include "startup/startup_items.h"

namespace zintrel {

void run_list_startup_items_command(host::AppHandle&, host::CommandCall& call) {
  Json list = Json::array();
  for (const StartupItem& item : list_startup_items()) list.push_back(serialize_startup_item(item));
  answer_json(call.reply, list);
}

void run_set_startup_enabled_command(host::AppHandle& app, host::CommandCall& call) {
  Result<std::string> scope = read_string_arg(call, "scope");
  if (!scope.ok()) return answer_error(call.reply, scope.error());
  Result<std::string> location = read_string_arg(call, "location");
  if (!location.ok()) return answer_error(call.reply, location.error());
  Result<std::string> name = read_string_arg(call, "name");
  if (!name.ok()) return answer_error(call.reply, name.error());
  Result<bool> enabled = read_bool_arg(call, "enabled");
  if (!enabled.ok()) return answer_error(call.reply, enabled.error());
  answer_status(call.reply,
                set_startup_enabled(*scope, *location, *name, *enabled, elevation_access_of(app)));
}

void run_list_scheduled_tasks_command(host::AppHandle&, host::CommandCall& call) {
  Json list = Json::array();
  for (const ScheduledTaskEntry& task : list_scheduled_tasks()) {
    list.push_back(serialize_scheduled_task(task));
  }
  answer_json(call.reply, list);
}

void run_set_scheduled_task_enabled_command(host::AppHandle& app, host::CommandCall& call) {
  Result<std::string> path = read_string_arg(call, "path");
  if (!path.ok()) return answer_error(call.reply, path.error());
  Result<bool> enabled = read_bool_arg(call, "enabled");
  if (!enabled.ok()) return answer_error(call.reply, enabled.error());
  answer_status(call.reply, set_scheduled_task_enabled(*path, *enabled, elevation_access_of(app)));
}

}  // namespace zintrel
