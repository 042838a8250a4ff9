// The power policy of Windows. The functions are looked up at run time rather than linked: Wine's
// powrprof has no PowerReadACValueIndex or PowerWriteACValueIndex, and a missing import would keep
// every program that contains this file from starting there. A function that cannot be found
// answers ERROR_PROC_NOT_FOUND (or the error of loading powrprof.dll) as its status.
#include <windows.h>

#include "platform/power_policy.h"

namespace zintrel::platform {
namespace {

using GetActiveScheme = DWORD(WINAPI*)(HKEY, GUID**);
using ReadAcValueIndex = DWORD(WINAPI*)(HKEY, const GUID*, const GUID*, const GUID*, LPDWORD);
using WriteAcValueIndex = DWORD(WINAPI*)(HKEY, const GUID*, const GUID*, const GUID*, DWORD);
using SetActiveScheme = DWORD(WINAPI*)(HKEY, const GUID*);
// MinGW's headers do not declare it; the records are read as bytes anyway.
using GetCpuSetInformation = BOOL(WINAPI*)(void*, ULONG, PULONG, HANDLE, ULONG);
// POWER_INFORMATION_LEVEL is an enumeration; its values are passed as they are.
using CallNtPowerInformation = LONG(WINAPI*)(int, PVOID, ULONG, PVOID, ULONG);

template <class Function>
Function find_function(HMODULE library, const char* name) {
  if (library == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
}

GUID to_windows(const PowerGuid& guid) {
  GUID result{};
  result.Data1 = guid.data1;
  result.Data2 = guid.data2;
  result.Data3 = guid.data3;
  for (std::size_t i = 0; i < guid.data4.size(); ++i) result.Data4[i] = guid.data4[i];
  return result;
}

PowerGuid from_windows(const GUID& guid) {
  PowerGuid result;
  result.data1 = guid.Data1;
  result.data2 = guid.Data2;
  result.data3 = guid.Data3;
  for (std::size_t i = 0; i < result.data4.size(); ++i) result.data4[i] = guid.Data4[i];
  return result;
}

class Win32PowerPolicy final : public PowerPolicy {
 public:
  Win32PowerPolicy() {
    // Only from the system folder: a DLL of that name planted beside the program must not load.
    HMODULE powrprof = ::LoadLibraryExW(L"powrprof.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    missing_status_ = powrprof == nullptr ? ::GetLastError() : ERROR_PROC_NOT_FOUND;
    get_active_scheme_ = find_function<GetActiveScheme>(powrprof, "PowerGetActiveScheme");
    read_ac_value_index_ = find_function<ReadAcValueIndex>(powrprof, "PowerReadACValueIndex");
    write_ac_value_index_ = find_function<WriteAcValueIndex>(powrprof, "PowerWriteACValueIndex");
    set_active_scheme_ = find_function<SetActiveScheme>(powrprof, "PowerSetActiveScheme");
    call_nt_power_information_ =
        find_function<CallNtPowerInformation>(powrprof, "CallNtPowerInformation");
    get_cpu_set_information_ = find_function<GetCpuSetInformation>(
        ::GetModuleHandleW(L"kernel32.dll"), "GetSystemCpuSetInformation");
    // The library stays loaded for the life of the process, like the functions taken from it.
  }

  ActiveSchemeAnswer get_active_scheme() override {
    if (get_active_scheme_ == nullptr) return {missing_status_, std::nullopt};
    GUID* scheme = nullptr;
    const DWORD status = get_active_scheme_(nullptr, &scheme);
    ActiveSchemeAnswer answer{status, std::nullopt};
    if (scheme != nullptr) {
      if (status == ERROR_SUCCESS) answer.scheme = from_windows(*scheme);
      ::LocalFree(scheme);
    }
    return answer;
  }

  PowerIndexAnswer read_ac_value_index(const PowerGuid& scheme, const PowerGuid& subgroup,
                                       const PowerGuid& setting) override {
    if (read_ac_value_index_ == nullptr) return {missing_status_, 0};
    const GUID s = to_windows(scheme), g = to_windows(subgroup), p = to_windows(setting);
    DWORD value = 0;
    const DWORD status = read_ac_value_index_(nullptr, &s, &g, &p, &value);
    return {status, status == ERROR_SUCCESS ? value : 0};
  }

  std::uint32_t write_ac_value_index(const PowerGuid& scheme, const PowerGuid& subgroup,
                                     const PowerGuid& setting, std::uint32_t value) override {
    if (write_ac_value_index_ == nullptr) return missing_status_;
    const GUID s = to_windows(scheme), g = to_windows(subgroup), p = to_windows(setting);
    return write_ac_value_index_(nullptr, &s, &g, &p, value);
  }

  std::uint32_t set_active_scheme(const PowerGuid& scheme) override {
    if (set_active_scheme_ == nullptr) return missing_status_;
    const GUID s = to_windows(scheme);
    return set_active_scheme_(nullptr, &s);
  }

  CpuSetAnswer get_system_cpu_set_information(std::span<std::uint8_t> buffer) override {
    if (get_cpu_set_information_ == nullptr) return {false, 0};
    ULONG returned = 0;
    const BOOL succeeded =
        get_cpu_set_information_(buffer.empty() ? nullptr : buffer.data(),
                                 static_cast<ULONG>(buffer.size()), &returned, nullptr, 0);
    return {succeeded != FALSE, returned};
  }

  std::uint32_t logical_processor_count() override {
    SYSTEM_INFO info{};
    ::GetSystemInfo(&info);
    return info.dwNumberOfProcessors;
  }

  std::uint32_t processor_power_information(std::span<std::uint8_t> buffer) override {
    if (call_nt_power_information_ == nullptr) return missing_status_;
    return static_cast<std::uint32_t>(
        call_nt_power_information_(static_cast<int>(kProcessorInformationLevel), nullptr, 0,
                                   buffer.data(), static_cast<ULONG>(buffer.size())));
  }

 private:
  DWORD missing_status_ = ERROR_PROC_NOT_FOUND;
  GetActiveScheme get_active_scheme_ = nullptr;
  ReadAcValueIndex read_ac_value_index_ = nullptr;
  WriteAcValueIndex write_ac_value_index_ = nullptr;
  SetActiveScheme set_active_scheme_ = nullptr;
  GetCpuSetInformation get_cpu_set_information_ = nullptr;
  CallNtPowerInformation call_nt_power_information_ = nullptr;
};

}  // namespace

PowerPolicy& system_power_policy() {
  static Win32PowerPolicy policy;
  return policy;
}

}  // namespace zintrel::platform
