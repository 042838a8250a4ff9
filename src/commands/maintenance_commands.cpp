/*
 * Connects the drive and maintenance commands to their implementations. Handlers that take one
 * string go through run_with_text. They give it the argument's wire name, the record's serializer
 * and a lambda that calls the operation. The ones that need administrator rights capture the app
 * and pass its elevation access along. The drive list and the DNS flush read no argument.
 */
#include "commands/maintenance_commands.h"

#include "commands/command_reply.h"
#include "drives/disk_health.h"
#include "drives/disk_optimize.h"
#include "drives/drive_list.h"
#include "elevation/elevation_access.h"
#include "securedefrag/secure_defrag.h"
#include "sysrepair/dns_flush.h"
#include "sysrepair/system_repair.h"

namespace zintrel {

void run_list_drives_cmd_command(host::AppHandle&, host::CommandCall& call) {
  Json list = Json::array();
  // list_drives_cmd returns a plain list with no error case, so its drives are serialized in order
  // and an empty result answers [].
  for (const DriveInfo& drive : list_drives_cmd()) list.push_back(serialize_drive_info(drive));
  answer_json(call.reply, list);
}

void run_disk_health_command(host::AppHandle&, host::CommandCall& call) {
  run_with_text<DiskHealth>(call, "drive", serialize_disk_health,
                            [](const std::string& drive) { return disk_health(drive); });
}

void run_optimize_disk_command(host::AppHandle& app, host::CommandCall& call) {
  run_with_text<DiskOptResult>(call, "drive", serialize_disk_opt_result,
                               [&app](const std::string& drive) {
                                 return optimize_disk(app, drive, elevation_access_of(app));
                               });
}

void run_secure_defrag_command(host::AppHandle& app, host::CommandCall& call) {
  run_with_text<DefragOutcome>(call, "drive", serialize_defrag_outcome,
                               [&app](const std::string& drive) {
                                 return secure_defrag(app, drive, elevation_access_of(app));
                               });
}

void run_system_repair_command(host::AppHandle& app, host::CommandCall& call) {
  run_with_text<RepairOutcome>(call, "job", serialize_repair_outcome,
                               [&app](const std::string& job) {
                                 return run_system_repair(app, job, elevation_access_of(app));
                               });
}

void run_flush_dns_cache_command(host::AppHandle&, host::CommandCall& call) {
  // flush_dns_cache takes nothing; answer_record sends its record through the serializer, or its
  // error text.
  answer_record<DnsFlushResult>(call.reply, flush_dns_cache(), serialize_dns_flush_result);
}

}  // namespace zintrel
