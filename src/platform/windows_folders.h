// Folders seam: the Windows folder and its system folder, as Windows reports them. The report is
// passed on raw so that the checks on it (a length that does not fit, a relative folder) live
// with the caller, where they can be tried with reports Windows rarely gives.
#pragma once

#include <cstdint>
#include <filesystem>

#include "common/system_error.h"

namespace zintrel::platform {

enum class WindowsFolder {
  system,   // GetSystemDirectoryW: C:\Windows\System32; <root>/Windows/System32 when simulated
  windows,  // GetWindowsDirectoryW: C:\Windows; <root>/Windows when simulated
};

// The buffer the folder is asked into, in UTF-16 units.
inline constexpr std::uint32_t kWindowsFolderBufferUnits = 32768;

struct WindowsFolderReport {
  // What the call returned: the folder's length without its terminator when it fit the buffer,
  // else the size it asks for.
  std::uint32_t length = 0;
  // The folder when `length` is below kWindowsFolderBufferUnits, else empty.
  std::filesystem::path folder;
};

// A call that returned 0 is its error.
[[nodiscard]] SysResult<WindowsFolderReport> report_windows_folder(WindowsFolder which);

}  // namespace zintrel::platform
