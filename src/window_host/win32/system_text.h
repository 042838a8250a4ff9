// The Windows host's failures of the system's window functions, in the system's words.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/error_messages.h"

namespace zintrel::window_host::win32 {

// The calling thread's last error: "<message> (os error <code>)".
inline std::string last_error_text() { return platform::windows_error(::GetLastError()).text(); }

// A failed HRESULT in the same words; a Win32 code wrapped in it reads as that code, as the
// system's own tools show it.
inline std::string hresult_text(HRESULT result) {
  const auto code = HRESULT_FACILITY(result) == FACILITY_WIN32
                        ? static_cast<std::uint32_t>(HRESULT_CODE(result))
                        : static_cast<std::uint32_t>(result);
  return platform::windows_error(code).text();
}

}  // namespace zintrel::window_host::win32
