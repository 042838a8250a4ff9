#include "platform/desktop_window.h"

#include <windows.h>

namespace zintrel::platform {

std::optional<std::uint32_t> foreground_window_process_id() {
  const HWND window = ::GetForegroundWindow();
  if (window == nullptr) return std::nullopt;
  DWORD process_id = 0;
  ::GetWindowThreadProcessId(window, &process_id);
  return process_id;
}

}  // namespace zintrel::platform
