// Desktop window seam: what the desktop shows in front, for the overlay to name the program the
// user looks at.
#pragma once

#include <cstdint>
#include <optional>

namespace zintrel::platform {

// The id of the process that created the foreground window (GetForegroundWindow, then
// GetWindowThreadProcessId); nullopt when no window is in front. The id is 0 when Windows does
// not tell it. On the simulated PC, the PC names the process.
std::optional<std::uint32_t> foreground_window_process_id();

}  // namespace zintrel::platform
