/*
 * Answers the drift commands. The check answers its record or error, and setting the watch reads
 * "enabled" and passes on the app's elevation access. The status query answers a bare boolean
 * without using the app.
 */
#include "commands/drift_commands.h"

#include "commands/command_args.h"
#include "commands/command_reply.h"
#include "elevation/elevation_access.h"
#include "update_watch/drift_check.h"
#include "update_watch/drift_watch_task.h"

namespace zintrel {

void run_check_update_drift_command(host::AppHandle& app, host::CommandCall& call) {
  answer_record<DriftCheckResult>(call.reply, check_update_drift(app),
                                  serialize_drift_check_result);
}

void run_set_drift_watch_command(host::AppHandle& app, host::CommandCall& call) {
  Result<bool> enabled = read_bool_arg(call, "enabled");
  if (!enabled.ok()) return answer_error(call.reply, enabled.error());
  Result<bool> state = set_drift_watch(*enabled, elevation_access_of(app));
  if (!state.ok()) return answer_error(call.reply, state.error());
  // The answer is the task state that set_drift_watch reports after the change, not the value that
  // was requested.
  answer_json(call.reply, Json(*state));
}

void run_drift_watch_enabled_command(host::AppHandle&, host::CommandCall& call) {
  answer_json(call.reply, Json(drift_watch_task_exists()));
}

}  // namespace zintrel
