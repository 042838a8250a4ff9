#include <windows.h>

#include <dwmapi.h>

#include "platform/desktop_window.h"
#include "platform/error_messages.h"
#include "platform/win32/win32_support.h"

namespace zintrel::platform {
namespace {

// Windows 11's names for the attribute and its value, which this SDK's dwmapi.h predates.
constexpr DWORD DWMWA_WINDOW_CORNER_PREFERENCE = 33;
constexpr DWORD DWMWCP_DONOTROUND = 1;

}  // namespace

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

SysStatus set_square_corners(void* hwnd) {
  // dwmapi is loaded when first needed, as user32 is above.
  static const auto set_attribute = win32::system_function<decltype(::DwmSetWindowAttribute)>(
      L"dwmapi.dll", "DwmSetWindowAttribute");
  if (set_attribute == nullptr) return Fail(windows_error(ERROR_PROC_NOT_FOUND));
  const DWORD preference = DWMWCP_DONOTROUND;
  const HRESULT result = set_attribute(static_cast<HWND>(hwnd), DWMWA_WINDOW_CORNER_PREFERENCE,
                                       &preference, sizeof(preference));
  if (FAILED(result)) return Fail(win32::hresult_error(result));
  return {};
}

}  // namespace zintrel::platform
