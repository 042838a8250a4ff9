// The notification-area icon, background mode and the main window's close handling. Every
// function here runs on the host's event-loop thread.
#pragma once

#include <filesystem>
#include <string_view>

#include "common/result.h"
#include "host/app_handle.h"
#include "host/desktop.h"
#include "host/window.h"

namespace zintrel {

// Ids of the icon's menu items, in menu order.
inline constexpr std::string_view kTrayOpenItem = "tray-open";
inline constexpr std::string_view kTrayBackgroundItem = "tray-background";
inline constexpr std::string_view kTrayExitItem = "tray-exit";

// Sent to the pages when a hidden main window has been shown again; no payload.
inline constexpr std::string_view kAppReopenedEvent = "app-reopened";

// The setup hook the host runs once at start-up: the icon and background mode, then the
// game-session watcher. A failure stops start-up, and no watcher starts then.
[[nodiscard]] Status run_setup_hook(host::AppHandle& app);
// The same with the watcher's start given (tests record it instead of starting a thread).
[[nodiscard]] Status run_setup_hook_with(host::AppHandle& app,
                                         void (*start_watcher)(host::AppHandle&));

// Registers BackgroundState from the marker files and puts up the icon with its menu.
[[nodiscard]] Status setup_tray(host::AppHandle& app);

// The icon's menu handler; `disabled_marker` is the full path of the background marker.
void handle_tray_menu_event(host::AppHandle& app, host::TrayMenu& menu,
                            const std::filesystem::path& disabled_marker, std::string_view id);

// The icon's own events: a left-button release reopens the main window.
void handle_tray_icon_event(host::AppHandle& app, const host::TrayIconEvent& event);

// The window-event handler: with background mode on, closing the main window hides it (the
// first time ever with a notice).
void hide_main_window_on_close(host::Window& window, host::WindowEvent& event);

// Shows, unminimizes and focuses the main window; emits kAppReopenedEvent when it had been
// hidden and is visible now.
void reopen_main_window(host::AppHandle& app);

}  // namespace zintrel
