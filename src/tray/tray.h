// The notification-area icon, background mode and the main window's close handling.
#pragma once

#include "common/result.h"
#include "host/app_host.h"

namespace zintrel {

// The setup hook the host runs once on its event-loop thread at start-up.
[[nodiscard]] Status run_setup_hook(host::AppHandle& app);

// The window-event handler: with background mode on, closing the main window hides it.
void hide_main_window_on_close(host::Window& window, host::WindowEvent& event);

}  // namespace zintrel
