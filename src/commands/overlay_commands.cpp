#include "commands/overlay_commands.h"

#include "commands/command_args.h"
#include "commands/command_reply.h"
#include "fps/frame_counter.h"
#include "hud/hud_snapshot.h"

namespace zintrel {

void run_start_fps_capture_command(host::AppHandle& app, host::CommandCall& call) {
  with_state<FpsState>(
      app, call, [&](FpsState& state) { answer_status(call.reply, start_fps_capture(state)); });
}

void run_stop_fps_capture_command(host::AppHandle& app, host::CommandCall& call) {
  with_state<FpsState>(app, call, [&](FpsState& state) {
    stop_fps_capture(state);
    answer_status(call.reply, Ok());
  });
}

void run_fps_status_command(host::AppHandle& app, host::CommandCall& call) {
  with_state<FpsState>(app, call, [&](FpsState& state) {
    answer_json(call.reply, serialize_fps_status(fps_status(state)));
  });
}

void run_fps_snapshot_command(host::AppHandle& app, host::CommandCall& call) {
  with_state<FpsState>(app, call, [&](FpsState& state) {
    Result<std::uint32_t> pid = read_u32_arg(call, "pid");
    if (!pid.ok()) return answer_error(call.reply, pid.error());
    const std::optional<FrameStats> stats = fps_snapshot(state, *pid);
    answer_json(call.reply, stats ? serialize_frame_stats(*stats) : Json(nullptr));
  });
}

void run_hud_snapshot_command(host::AppHandle& app, host::CommandCall& call) {
  with_state<SysMonState>(app, call, [&](SysMonState& state) {
    answer_json(call.reply, serialize_hud_snapshot(hud_snapshot(state)));
  });
}

}  // namespace zintrel
