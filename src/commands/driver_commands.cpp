/*
 * Connects the drivers module to the front end: each command calls it once and answers with a
 * record, a boolean or a status. Only the update installation reads an argument and needs the
 * app's elevation access.
 */
#include "commands/driver_commands.h"

#include "commands/command_args.h"
#include "commands/command_reply.h"
#include "drivers/driver_audit.h"
#include "drivers/driver_updates.h"
#include "drivers/restart.h"
#include "elevation/elevation_access.h"

namespace zintrel {

void run_driver_audit_command(host::AppHandle& app, host::CommandCall& call) {
  answer_record<DriverAudit>(call.reply, driver_audit(app), serialize_driver_audit);
}

void run_search_driver_updates_command(host::AppHandle&, host::CommandCall& call) {
  // The search result is answered without a Result check, so the serialized record is the answer
  // in every case.
  answer_json(call.reply, serialize_driver_update_search(search_driver_updates()));
}

void run_install_driver_updates_command(host::AppHandle& app, host::CommandCall& call) {
  Result<std::vector<std::string>> titles = read_string_list_arg(call, "titles");
  // A missing or malformed "titles" answers its error before elevation access is requested.
  if (!titles.ok()) return answer_error(call.reply, titles.error());
  // Administrator rights are reached the way the tweak commands reach them.
  answer_record<InstallOutcome>(call.reply,
                                install_driver_updates(app, *titles, elevation_access_of(app)),
                                serialize_install_outcome);
}

// The boolean is answered as the JSON literal true or false.
void run_reboot_pending_command(host::AppHandle&, host::CommandCall& call) {
  answer_json(call.reply, Json(reboot_pending()));
}

void run_reboot_now_command(host::AppHandle&, host::CommandCall& call) {
  answer_status(call.reply, reboot_now());
}

void run_open_windows_update_command(host::AppHandle&, host::CommandCall& call) {
  answer_status(call.reply, open_windows_update());
}

}  // namespace zintrel
