// The commands of the gaming tools that float over a game: the frame counter's four and the
// overlay's snapshot (the overlay window's own join them here). The frame counter's take the
// injected FpsState, the snapshot the injected SysMonState, each under the field name `state`;
// each calls its operation on the runtime worker that runs it and answers.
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

// Overlay.
// state: SysMonState. HudSnapshot; never fails.
void run_hud_snapshot_command(host::AppHandle& app, host::CommandCall& call);

}  // namespace zintrel
