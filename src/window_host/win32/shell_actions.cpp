#include "window_host/win32/shell_actions.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <optional>
#include <string>

#include "platform/error_messages.h"
#include "window_host/win32/wide_text.h"

namespace zintrel::window_host::win32 {

Status open_url(std::string_view url) {
  const std::string text(url);
  const std::optional<std::wstring> wide = exact_wide_text(url);
  if (!wide) return Fail("failed to open " + text + ": the address is not valid UTF-8");
  // The shell's handlers may use COM; they want a single-threaded apartment, which a worker
  // thread that is in none yet gets here.
  const HRESULT apartment =
      ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  // The call hands the URL over before it returns, so a thread that ends at once loses nothing;
  // errors come back as codes, never as the shell's own message boxes.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = wide->c_str();
  info.nShow = SW_SHOWNORMAL;
  const BOOL opened = ::ShellExecuteExW(&info);
  const DWORD error = opened ? ERROR_SUCCESS : ::GetLastError();
  if (SUCCEEDED(apartment)) ::CoUninitialize();
  if (!opened) return Fail("failed to open " + text + ": " + platform::windows_error(error).text());
  return Ok();
}

}  // namespace zintrel::window_host::win32
