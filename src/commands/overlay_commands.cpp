/*
 * Drives the overlay window labelled hud and answers the frame-counter and snapshot commands. The
 * window helpers return Status or Result, and the run_* handlers answer them. The stored placement
 * in the data folder is shared between the helpers: opening reads it, while each move and each
 * compact change loads it, edits one field and saves it back. The frame-counter and snapshot
 * handlers run inside with_state, which supplies the injected state to a callback that gives the
 * answer.
 */
#include "commands/overlay_commands.h"

#include <cstdint>

#include "commands/command_args.h"
#include "commands/command_reply.h"
#include "fps/frame_counter.h"
#include "hud/hud_placement.h"
#include "hud/hud_snapshot.h"
#include "paths/data_dir.h"
#include "platform/desktop_window.h"

namespace zintrel {
namespace {

// The one label ties open, close, is-open and the setters to the same window; a null from
// app.get_window(kHudLabel) means no overlay is open.
constexpr std::string_view kHudLabel = "hud";
constexpr std::string_view kNotOpen = "the overlay is not open";

struct HudSize {
  double width;
  double height;
};

// The compact size is one pixel wider than the full one's width would suggest: 399, not 398.
HudSize hud_size(bool compact) { return compact ? HudSize{399, 36} : HudSize{398, 84}; }

// Builds a frameless, transparent, always-on-top window that is kept off the taskbar, takes no
// focus and cannot be resized. Its size comes from the compact flag and its position from the
// stored x and y.
host::WindowConfig hud_window_config(const HudPlacement& placement) {
  host::WindowConfig config;
  config.label = std::string(kHudLabel);
  config.url = "overlay.html";
  config.title = "Zintrel HUD";
  const HudSize size = hud_size(placement.compact);
  config.width = size.width;
  config.height = size.height;
  config.x = placement.x;
  config.y = placement.y;
  config.decorations = false;
  config.transparent = true;
  config.always_on_top = true;
  config.always_on_bottom = false;
  config.skip_taskbar = true;
  config.shadow = false;
  config.resizable = false;
  config.focus = false;
  config.visible = true;
  return config;
}

// Each move stores the new position at once, in logical pixels by the scale read when the
// window opened; the overlay keeps nothing to report a failure to, so failures are silent.
void on_hud_moved(host::AppHandle& app, double scale, const host::WindowEvent& event) {
  // Only moves are stored, and other event kinds return at once. For example, at scale 1.5 a move
  // to x = 300 stores x = 200 logical pixels.
  if (event.kind != host::WindowEventKind::moved) return;
  Result<std::filesystem::path> data_dir = app_data_dir(app);
  if (!data_dir.ok()) return;
  // The placement is reloaded on each move, so the compact flag saved by set_hud_compact in the
  // meantime is kept.
  HudPlacement placement = load_hud_placement(*data_dir);
  placement.x = event.x / scale;
  placement.y = event.y / scale;
  (void)save_hud_placement(*data_dir, placement);
}

Status open_hud_overlay(host::AppHandle& app) {
  // An existing window is shown rather than recreated, so it keeps its size and position and gets
  // no second event handler.
  if (host::Window* existing = app.get_window(kHudLabel)) return existing->show();
  Result<std::filesystem::path> data_dir = app_data_dir(app);
  if (!data_dir.ok()) return Fail(std::move(data_dir).error());
  Result<host::Window*> window =
      app.create_window(hud_window_config(load_hud_placement(*data_dir)));
  if (!window.ok()) return Fail("could not open the overlay: " + window.error());
  // Windows 11 rounds a window's corners unless told otherwise; the overlay's are square. A
  // system that refuses (Windows 10 has no such attribute) or a host without Win32 windows
  // leaves the corners as they are, which is no reason to fail the opening.
  if (const host::NativeWindowHandle handle = (*window)->native_handle();
      handle.kind == host::NativeWindowHandle::Kind::win32_hwnd) {
    (void)platform::set_square_corners(handle.pointer);
  }
  const Result<double> read_scale = (*window)->scale_factor();
  // A failed or non-positive scale falls back to 1.0, so the move handler never divides by zero or
  // by a negative number.
  const double scale = read_scale.ok() && *read_scale > 0 ? *read_scale : 1.0;
  (*window)->set_event_handler(
      [&app, scale](const host::WindowEvent& event) { on_hud_moved(app, scale, event); });
  return Ok();
}

Status close_hud_overlay(host::AppHandle& app) {
  host::Window* window = app.get_window(kHudLabel);
  // Having no window is not an error; closing leaves the stored placement as it was.
  return window ? window->close() : Ok();
}

Result<bool> hud_is_compact(host::AppHandle& app) {
  Result<std::filesystem::path> data_dir = app_data_dir(app);
  if (!data_dir.ok()) return Fail(std::move(data_dir).error());
  // Reads only the saved flag, so this answers even while no overlay is open.
  return load_hud_placement(*data_dir).compact;
}

Status set_hud_compact(host::AppHandle& app, bool compact) {
  host::Window* window = app.get_window(kHudLabel);
  // Compact can be set only while the overlay is open; otherwise the stored flag is left
  // unchanged.
  if (!window) return Fail(std::string(kNotOpen));
  const HudSize size = hud_size(compact);
  // The resize comes first; if it is refused, the function returns before the event and the save,
  // so the pages and the stored flag stay as they were.
  if (auto resized = window->set_size(size.width, size.height); !resized.ok()) {
    return Fail("could not resize the overlay: " + resized.error());
  }
  // Every page hears it, the main window's as well as the overlay's.
  app.emit("hud-compact", compact ? "true" : "false");
  // The event has already gone out by this point, so a data-folder or save failure is answered
  // after the window and the pages have changed.
  Result<std::filesystem::path> data_dir = app_data_dir(app);
  if (!data_dir.ok()) return Fail(std::move(data_dir).error());
  HudPlacement placement = load_hud_placement(*data_dir);
  placement.compact = compact;
  return save_hud_placement(*data_dir, placement);
}

Status set_hud_click_through(host::AppHandle& app, bool enabled) {
  host::Window* window = app.get_window(kHudLabel);
  if (!window) return Fail(std::string(kNotOpen));
  // Click-through is not written to the placement, so it is not restored when the overlay opens
  // again.
  if (auto changed = window->set_ignore_cursor_events(enabled); !changed.ok()) {
    return Fail("could not change the overlay's click-through mode: " + changed.error());
  }
  return Ok();
}

}  // namespace

void run_open_hud_overlay_command(host::AppHandle& app, host::CommandCall& call) {
  answer_status(call.reply, open_hud_overlay(app));
}

void run_close_hud_overlay_command(host::AppHandle& app, host::CommandCall& call) {
  answer_status(call.reply, close_hud_overlay(app));
}

void run_hud_is_open_command(host::AppHandle& app, host::CommandCall& call) {
  // The answer comes from the window lookup alone, so this handler cannot fail.
  answer_json(call.reply, Json(app.get_window(kHudLabel) != nullptr));
}

void run_hud_is_compact_command(host::AppHandle& app, host::CommandCall& call) {
  Result<bool> compact = hud_is_compact(app);
  if (!compact.ok()) return answer_error(call.reply, compact.error());
  answer_json(call.reply, Json(*compact));
}

void run_set_hud_compact_command(host::AppHandle& app, host::CommandCall& call) {
  Result<bool> compact = read_bool_arg(call, "compact");
  if (!compact.ok()) return answer_error(call.reply, compact.error());
  answer_status(call.reply, set_hud_compact(app, *compact));
}

void run_set_hud_click_through_command(host::AppHandle& app, host::CommandCall& call) {
  Result<bool> enabled = read_bool_arg(call, "enabled");
  if (!enabled.ok()) return answer_error(call.reply, enabled.error());
  answer_status(call.reply, set_hud_click_through(app, *enabled));
}

void run_start_fps_capture_command(host::AppHandle& app, host::CommandCall& call) {
  with_state<FpsState>(
      app, call, [&](FpsState& state) { answer_status(call.reply, start_fps_capture(state)); });
}

void run_stop_fps_capture_command(host::AppHandle& app, host::CommandCall& call) {
  with_state<FpsState>(app, call, [&](FpsState& state) {
    // Stopping has no failure to report, so the answer is null after every stop.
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
    // The pid is read inside the callback, so the state is resolved before the argument is
    // checked.
    Result<std::uint32_t> pid = read_u32_arg(call, "pid");
    if (!pid.ok()) return answer_error(call.reply, pid.error());
    const std::optional<FrameStats> stats = fps_snapshot(state, *pid);
    // An empty optional means there are no figures for that pid; it answers JSON null rather than
    // an error.
    answer_json(call.reply, stats ? serialize_frame_stats(*stats) : Json(nullptr));
  });
}

void run_hud_snapshot_command(host::AppHandle& app, host::CommandCall& call) {
  with_state<SysMonState>(app, call, [&](SysMonState& state) {
    answer_json(call.reply, serialize_hud_snapshot(hud_snapshot(state)));
  });
}

}  // namespace zintrel
