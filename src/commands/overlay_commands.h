// The commands of the gaming tools that float over a game: the frame counter's four (the overlay
// window's join them here). The frame counter's take the injected FpsState under the field name
// `state`, call their operation on the runtime worker that runs them and answer.
#pragma once

#include "host/app_handle.h"
#include "host/command_call.h"

namespace zintrel {

// Frame counter.
// app, then state: FpsState. null, or the start's error text.
void run_start_fps_capture_command(host::AppHandle& app, host::CommandCall& call);
// state: FpsState. Always null.
void run_stop_fps_capture_command(host::AppHandle& app, host::CommandCall& call);
// state: FpsState. FpsStatus.
void run_fps_status_command(host::AppHandle& app, host::CommandCall& call);
// state: FpsState, then pid (u32). FrameStats, or null without figures.
void run_fps_snapshot_command(host::AppHandle& app, host::CommandCall& call);

}  // namespace zintrel
