#include "platform/windows_folders.h"

#include <string>

#include "platform/win32/win32_support.h"

namespace zintrel::platform {

SysResult<WindowsFolderReport> report_windows_folder(WindowsFolder which) {
  std::wstring buffer(kWindowsFolderBufferUnits, L'\0');
  const UINT length = which == WindowsFolder::system
                          ? ::GetSystemDirectoryW(buffer.data(), kWindowsFolderBufferUnits)
                          : ::GetWindowsDirectoryW(buffer.data(), kWindowsFolderBufferUnits);
  if (length == 0) return Fail(win32::last_error());
  WindowsFolderReport report;
  report.length = length;
  if (length < kWindowsFolderBufferUnits) {
    buffer.resize(length);
    report.folder = std::filesystem::path(buffer);
  }
  return report;
}

}  // namespace zintrel::platform
