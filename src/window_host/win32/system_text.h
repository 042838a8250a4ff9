// The Windows host's failures of the system's window functions, in the system's words.
#pragma once

#include <windows.h>

#include <string>

#include "platform/error_messages.h"

namespace zintrel::window_host::win32 {

// The calling thread's last error: "<message> (os error <code>)".
inline std::string last_error_text() { return platform::windows_error(::GetLastError()).text(); }

}  // namespace zintrel::window_host::win32
