// Desktop window seam: what the desktop shows in front, for the overlay to name the program the
// user looks at, and how the desktop window manager draws the overlay.
#pragma once

#include <cstdint>
#include <optional>

#include "common/system_error.h"

namespace zintrel::platform {

// The id of the process that created the foreground window (GetForegroundWindow, then
// GetWindowThreadProcessId); nullopt when no window is in front. The id is 0 when Windows does
// not tell it. On the simulated PC, the PC names the process.
std::optional<std::uint32_t> foreground_window_process_id();

// Asks the desktop window manager to draw the window `hwnd` (an HWND) with square corners:
// DWMWA_WINDOW_CORNER_PREFERENCE set to DWMWCP_DONOTROUND. Fails with the system's error where
// it refuses (a system without the attribute, such as Windows 10) or has no desktop window
// manager; the simulated PC has none.
[[nodiscard]] SysStatus set_square_corners(void* hwnd);

}  // namespace zintrel::platform
