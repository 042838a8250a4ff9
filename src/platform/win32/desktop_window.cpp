#include <windows.h>

#include "platform/desktop_window.h"
#include "platform/win32/win32_support.h"

namespace zintrel::platform {

std::optional<std::uint32_t> foreground_window_process_id() {
  // user32 is loaded when first needed: importing it would load the desktop's libraries into
  // every short run of the program.
  static const auto foreground_window =
      win32::system_function<decltype(::GetForegroundWindow)>(L"user32.dll", "GetForegroundWindow");
  static const auto window_process = win32::system_function<decltype(::GetWindowThreadProcessId)>(
      L"user32.dll", "GetWindowThreadProcessId");
  if (foreground_window == nullptr || window_process == nullptr) return std::nullopt;
  const HWND window = foreground_window();
  if (window == nullptr) return std::nullopt;
  DWORD process_id = 0;
  window_process(window, &process_id);
  return process_id;
}

}  // namespace zintrel::platform
