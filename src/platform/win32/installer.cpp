/*
 * Starts an installer through the shell without waiting for it, and reports that on Windows it
 * replaces the running program. The arguments become one quoted parameter string, and any shell
 * failure is returned as the last system error.
 */
#include <windows.h>
#include <shellapi.h>

#include "common/command_line.h"
#include "platform/installer.h"
#include "platform/win32/win32_support.h"

namespace zintrel::platform {

SysStatus start_installer(const InstallerStart& start) {
  const auto parameters = win32::to_wide(windows_parameters(start.arguments));
  if (!parameters) return Fail(windows_error(win32::kInvalidParameter));
  const std::wstring program = start.program.wstring();
  // The installer runs in the folder of start.file, which may differ from the program's folder.
  const std::wstring folder = start.file.parent_path().wstring();
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  // No error dialog of the shell: the caller shows the error text itself.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = program.c_str();
  info.lpParameters = parameters->c_str();
  info.lpDirectory = folder.c_str();
  info.nShow = SW_SHOWNORMAL;
  // The function is looked up once, on the first call, and kept in a static; a lookup that fails
  // makes every call fail.
  static const auto shell_execute =
      win32::system_function<decltype(::ShellExecuteExW)>(L"shell32.dll", "ShellExecuteExW");
  if (shell_execute == nullptr || !shell_execute(&info)) return Fail(win32::last_error());
  return {};
}

bool installer_replaces_running_program() { return true; }

}  // namespace zintrel::platform
