#include "commands/x3d_commands.h"

#include "commands/command_args.h"
#include "commands/command_reply.h"
#include "x3d/x3d.h"

namespace zintrel {

void run_x3d_report_command(host::AppHandle&, host::CommandCall& call) {
  answer_json(call.reply, serialize_x3d_report(x3d_report()));
}

void run_x3d_processes_command(host::AppHandle&, host::CommandCall& call) {
  answer_json(call.reply, serialize_x3d_processes(x3d_processes()));
}

void run_x3d_align_command(host::AppHandle&, host::CommandCall& call) {
  Result<std::uint32_t> pid = read_u32_arg(call, "pid");
  if (!pid.ok()) return answer_error(call.reply, pid.error());
  Result<std::uint64_t> mask = read_u64_arg(call, "mask");
  if (!mask.ok()) return answer_error(call.reply, mask.error());
  answer_status(call.reply, x3d_align(*pid, *mask));
}

void run_x3d_reset_command(host::AppHandle&, host::CommandCall& call) {
  Result<std::uint32_t> pid = read_u32_arg(call, "pid");
  if (!pid.ok()) return answer_error(call.reply, pid.error());
  answer_status(call.reply, x3d_reset(*pid));
}

}  // namespace zintrel
