#include "platform/environment.h"

#include <shlobj.h>

#include "platform/win32/win32_support.h"

namespace zintrel::platform {
namespace fs = std::filesystem;
using win32::hresult_error;
using win32::last_error;

namespace {

// FOLDERID_RoamingAppData and FOLDERID_LocalAppData, spelled out so as not to depend on the
// headers' GUID definitions.
constexpr GUID kRoamingAppDataFolder = {
    0x3EB685DB, 0x65F9, 0x4CF6, {0xA0, 0x3A, 0xE3, 0xEF, 0x65, 0x72, 0x9F, 0x3D}};
constexpr GUID kLocalAppDataFolder = {
    0xF1B32785, 0x6FBA, 0x4FCF, {0x9D, 0x55, 0x7B, 0x8E, 0x7F, 0x15, 0x70, 0x91}};

fs::path without_trailing_separator(std::wstring folder) {
  // Keep the separator of a drive root ("C:\"), which is what makes it the root.
  while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  return fs::path(folder);
}

SysResult<fs::path> known_folder(const GUID& id) {
  static const auto get_known_folder = win32::system_function<decltype(::SHGetKnownFolderPath)>(
      L"shell32.dll", "SHGetKnownFolderPath");
  static const auto free_memory =
      win32::system_function<decltype(::CoTaskMemFree)>(L"ole32.dll", "CoTaskMemFree");
  if (get_known_folder == nullptr || free_memory == nullptr) return Fail(last_error());
  wchar_t* folder = nullptr;
  const HRESULT result = get_known_folder(id, 0, nullptr, &folder);
  if (FAILED(result)) {
    free_memory(folder);
    return Fail(hresult_error(result));
  }
  fs::path path(folder);
  free_memory(folder);
  return path;
}

}  // namespace

std::optional<std::string> get_env(std::string_view name) {
  auto wide_name = win32::to_wide(name);
  if (!wide_name) return std::nullopt;
  std::wstring value(256, L'\0');
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD length = ::GetEnvironmentVariableW(wide_name->c_str(), value.data(),
                                                   static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();  // set, but empty
    }
    if (length < value.size()) {
      value.resize(length);
      return win32::from_wide(value);
    }
    value.resize(length);  // the size it asks for counts the terminator
  }
}

void set_env(std::string_view name, std::string_view value) {
  auto wide_name = win32::to_wide(name);
  auto wide_value = win32::to_wide(value);
  if (!wide_name || !wide_value) return;
  ::SetEnvironmentVariableW(wide_name->c_str(), wide_value->c_str());
}

void unset_env(std::string_view name) {
  if (auto wide_name = win32::to_wide(name)) ::SetEnvironmentVariableW(wide_name->c_str(), nullptr);
}

SysResult<fs::path> roaming_app_data_folder() { return known_folder(kRoamingAppDataFolder); }

SysResult<fs::path> local_app_data_folder() { return known_folder(kLocalAppDataFolder); }

SysResult<fs::path> temp_folder() {
  // Windows 11 and late builds of Windows 10 have GetTempPath2W, which gives SYSTEM processes
  // their own folder; it is looked up, as the headers of older systems lack it.
  using GetTempPath = DWORD(WINAPI*)(DWORD, LPWSTR);
  static const GetTempPath get_temp_path = [] {
    const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    const FARPROC found = kernel ? ::GetProcAddress(kernel, "GetTempPath2W") : nullptr;
    return found ? reinterpret_cast<GetTempPath>(reinterpret_cast<void*>(found)) : ::GetTempPathW;
  }();
  std::wstring folder(MAX_PATH + 1, L'\0');
  for (;;) {
    const DWORD length = get_temp_path(static_cast<DWORD>(folder.size()), folder.data());
    if (length == 0) return Fail(last_error());
    if (length < folder.size()) {
      folder.resize(length);
      return without_trailing_separator(std::move(folder));
    }
    folder.resize(length + 1);
  }
}

void prepare_process_environment() {
  // A drive without a medium (an empty card reader, which the system statistics poll) would
  // otherwise stop the program with the system's "insert a disk" box; the call fails instead.
  // What the parent had switched off stays off; child processes inherit the mode.
  ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

}  // namespace zintrel::platform
