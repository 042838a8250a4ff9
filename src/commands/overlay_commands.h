// The commands of the gaming tools that float over a game: the overlay window's six, its
// snapshot and the frame counter's four. Each calls its operation on the runtime worker that runs
// it and answers. The window's take the application handle and drive the window labelled `hud`,
// whose placement lives in the data folder (hud/hud_placement.h); the frame counter's take the
// injected FpsState, the snapshot the injected SysMonState, each under the field name `state`.
#pragma once

#include "host/app_handle.h"
#include "host/command_call.h"

namespace zintrel {

// Overlay window.
// Shows the existing overlay, or opens one at the stored placement. null, or the error text.
void run_open_hud_overlay_command(host::AppHandle& app, host::CommandCall& call);
// Closes the overlay when there is one; stores nothing. null, or the host's text.
void run_close_hud_overlay_command(host::AppHandle& app, host::CommandCall& call);
// Whether a window labelled `hud` exists. Never fails.
void run_hud_is_open_command(host::AppHandle& app, host::CommandCall& call);
// The stored compact flag; the window is not looked at. Boolean, or the error text.
void run_hud_is_compact_command(host::AppHandle& app, host::CommandCall& call);
// compact (bool): resizes the overlay, tells every page, then stores the flag. null, or the
// error text.
void run_set_hud_compact_command(host::AppHandle& app, host::CommandCall& call);
// enabled (bool): lets mouse input pass through the overlay, or takes it again; not stored.
// null, or the error text.
void run_set_hud_click_through_command(host::AppHandle& app, host::CommandCall& call);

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
