/*
 * Handles the graphics card's power-profile commands. The info query ignores the app and answers
 * at once. The apply reads its two arguments in order and passes the host's elevation access to
 * set_gpu_profile.
 */
#include "commands/gpu_commands.h"

#include "commands/command_args.h"
#include "commands/command_reply.h"
#include "elevation/elevation_access.h"
#include "gpupower/gpu_power.h"

namespace zintrel {

void run_gpu_power_info_command(host::AppHandle&, host::CommandCall& call) {
  answer_json(call.reply, serialize_gpu_power_info(gpu_power_info()));
}

void run_set_gpu_profile_command(host::AppHandle& app, host::CommandCall& call) {
  Result<std::uint32_t> watts = read_u32_arg(call, "watts");
  if (!watts.ok()) return answer_error(call.reply, watts.error());
  // A null or absent lockClockMhz reads as an empty optional, which the apply takes as no clock
  // lock.
  Result<std::optional<std::uint32_t>> clock = read_optional_u32_arg(call, "lockClockMhz");
  if (!clock.ok()) return answer_error(call.reply, clock.error());
  answer_status(call.reply, set_gpu_profile(*watts, *clock, elevation_access_of(app)));
}

}  // namespace zintrel
