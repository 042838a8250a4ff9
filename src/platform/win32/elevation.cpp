#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "platform/elevation.h"
#include "platform/win32/win32_support.h"

namespace zintrel::platform {

SysResult<std::int32_t> run_elevated_and_wait(const std::filesystem::path& program,
                                              const std::string& parameters) {
  // The shell may use COM for the launch. A thread already initialised differently goes on
  // regardless, so the result is of no interest.
  static const auto co_initialize =
      win32::system_function<decltype(::CoInitializeEx)>(L"ole32.dll", "CoInitializeEx");
  static const auto shell_execute =
      win32::system_function<decltype(::ShellExecuteExW)>(L"shell32.dll", "ShellExecuteExW");
  if (shell_execute == nullptr) return Fail(win32::last_error());
  if (co_initialize != nullptr) {
    (void)co_initialize(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  }

  const std::wstring file = program.wstring();
  const auto wide_parameters = win32::to_wide(parameters);
  if (!wide_parameters) return Fail(windows_error(win32::kInvalidParameter));
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
  info.hwnd = nullptr;
  info.lpVerb = L"runas";
  info.lpFile = file.c_str();
  info.lpParameters = wide_parameters->c_str();
  info.lpDirectory = nullptr;
  info.nShow = SW_SHOWNORMAL;
  if (!shell_execute(&info)) return Fail(win32::last_error());

  if (info.hProcess == nullptr) return -1;
  const win32::ScopedHandle process(info.hProcess);
  if (::WaitForSingleObject(process.get(), INFINITE) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  if (!::GetExitCodeProcess(process.get(), &code)) return -1;
  // Exit codes are DWORDs; a fault status such as 0xC0000005 reads as a negative number.
  return static_cast<std::int32_t>(code);
}

}  // namespace zintrel::platform
