/*
 * Wires the notification-area icon and background mode into the host. setup_tray reads the two
 * marker files once, registers a shared BackgroundState, and builds the icon, whose menu and click
 * handlers lead into handle_tray_menu_event and handle_tray_icon_event. The close handler checks
 * the same state to hide the main window instead of closing it. reopen_main_window serves both the
 * menu's open item and a left click.
 */
#include "tray/tray.h"

#include <memory>

#include "game_sessions/game_session_watcher.h"
#include "paths/data_dir.h"
#include "tray/background_state.h"

namespace zintrel {
namespace {

constexpr std::string_view kMainWindow = "main";

constexpr std::string_view kNoticeTitle = "Zintrel is running in the background";
constexpr std::string_view kNoticeMessage =
    "Zintrel is still running in the notification area near the clock. Click its icon to "
    "reopen it, or choose Exit Zintrel to quit. You can turn off background mode from the "
    "icon's menu.";

}  // namespace

Status run_setup_hook(host::AppHandle& app) {
  return run_setup_hook_with(app, game_sessions::spawn_game_session_watcher);
}

Status run_setup_hook_with(host::AppHandle& app, void (*start_watcher)(host::AppHandle&)) {
  if (auto tray = setup_tray(app); !tray.ok()) return tray;
  start_watcher(app);
  return Ok();
}

Status setup_tray(host::AppHandle& app) {
  auto data_dir = app_data_dir(app);
  if (!data_dir.ok()) return Fail(data_dir.error());
  // The marker path is computed once and captured by value in the menu handler, so every later
  // toggle uses the folder found at start-up.
  const std::filesystem::path disabled_marker = *data_dir / kBackgroundDisabledMarker;
  // A failed existence query counts as absent, so a folder that cannot be read starts with
  // background mode on.
  const bool enabled = !marker_exists(*data_dir, kBackgroundDisabledMarker);
  const bool notice_shown = marker_exists(*data_dir, kNoticeSeenMarker);
  app.states().manage(std::make_shared<BackgroundState>(enabled, notice_shown));

  host::TrayIconOptions settings;
  settings.id = "zintrel";
  settings.tooltip = "Zintrel";
  settings.menu = {
      {std::string(kTrayOpenItem), "Open Zintrel", true, std::nullopt},
      {std::string(kTrayBackgroundItem), "Keep running in the background", true, enabled},
      {std::string(kTrayExitItem), "Exit Zintrel", true, std::nullopt},
  };
  // With the menu kept off the left button, a left-button release reaches handle_tray_icon_event
  // and reopens the window.
  settings.menu_on_left_click = false;
  settings.image = app.context().default_window_icon;
  settings.on_menu = [disabled_marker](host::AppHandle& handler_app, host::TrayMenu& menu,
                                       std::string_view id) {
    handle_tray_menu_event(handler_app, menu, disabled_marker, id);
  };
  settings.on_icon = handle_tray_icon_event;
  return app.create_tray_icon(std::move(settings));
}

void handle_tray_menu_event(host::AppHandle& app, host::TrayMenu& menu,
                            const std::filesystem::path& disabled_marker, std::string_view id) {
  if (id == kTrayOpenItem) {
    reopen_main_window(app);
  } else if (id == kTrayExitItem) {
    app.exit(0);
  } else if (id == kTrayBackgroundItem) {
    auto state = app.states().get<BackgroundState>();
    // When no BackgroundState is registered, the toggle does nothing and the tick is left as it
    // is.
    if (!state) return;
    // The tick always follows the state, so a switch that failed puts it back.
    (void)menu.set_checked(kTrayBackgroundItem, switch_background_mode(*state, disabled_marker));
  }
}

void handle_tray_icon_event(host::AppHandle& app, const host::TrayIconEvent& event) {
  if (event.kind == host::TrayIconEvent::Kind::click &&
      event.button == host::TrayMouseButton::left && event.state == host::TrayButtonState::up) {
    reopen_main_window(app);
  }
}

void reopen_main_window(host::AppHandle& app) {
  host::Window* window = app.get_window(kMainWindow);
  if (!window) return;
  // Visibility is read before showing the window; a failed query counts as visible, so no event is
  // sent in that case.
  const auto visible_before = window->is_visible();
  const bool was_hidden = visible_before.ok() && !*visible_before;
  (void)window->show();
  (void)window->unminimize();
  (void)window->set_focus();
  if (!was_hidden) return;
  const auto visible_after = window->is_visible();
  // The event goes out only for a change from hidden to visible, not for a window that was merely
  // minimized or already shown.
  if (visible_after.ok() && *visible_after) app.emit(kAppReopenedEvent, "null");
}

void hide_main_window_on_close(host::Window& window, host::WindowEvent& event) {
  if (window.label() != kMainWindow || event.kind != host::WindowEventKind::close_requested) {
    return;
  }
  host::AppHandle& app = window.app();
  auto state = app.states().get<BackgroundState>();
  // With no state or with background mode off, the close goes ahead as usual.
  if (!state || !state->enabled.load()) return;
  // When hiding fails, the close is not prevented, so the window closes as usual.
  if (!window.hide().ok()) return;
  event.prevent_close = true;
  // exchange sets the flag and returns its old value in one step, so the notice shows at most once
  // per run. The marker carries that across runs unless writing it fails.
  if (state->notice_shown.exchange(true)) return;
  app.show_message_dialog({host::MessageDialogKind::info, std::string(kNoticeTitle),
                           std::string(kNoticeMessage), std::nullopt});
  if (auto data_dir = app_data_dir(app); data_dir.ok()) record_notice_seen(*data_dir);
}

}  // namespace zintrel
