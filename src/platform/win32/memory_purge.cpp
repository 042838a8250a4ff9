// The standby-list purge on Windows: the privilege through the process token, the purge through
// NtSetSystemInformation with the memory-list information class.
#include <windows.h>

#include "platform/memory_purge.h"
#include "platform/win32/win32_support.h"

namespace zintrel::platform {
namespace {

// Passed as the information-class argument of NtSetSystemInformation.
constexpr ULONG kSystemMemoryListInformation = 80;
// The command given to that class, passed by address along with its size.
constexpr int kMemoryPurgeStandbyList = 4;
// STATUS_PROCEDURE_NOT_FOUND: how a system without the call answers.
constexpr std::uint32_t kProcedureNotFound = 0xC000007A;

using SetSystemInformation = LONG(WINAPI*)(ULONG, PVOID, ULONG);

}  // namespace

// Enables the privilege the purge needs on this process's token, with one outcome value for each
// step that can fail.
PrivilegeOutcome enable_profile_single_process_privilege() {
  // The token handle is closed on every return path.
  win32::ScopedHandle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY,
                          token.receive())) {
    return PrivilegeOutcome::token_not_opened;
  }
  LUID privilege{};
  if (!::LookupPrivilegeValueW(nullptr, L"SeProfileSingleProcessPrivilege", &privilege)) {
    return PrivilegeOutcome::not_defined;
  }
  TOKEN_PRIVILEGES wanted{};
  wanted.PrivilegeCount = 1;
  wanted.Privileges[0].Luid = privilege;
  wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  // Only this one privilege is enabled; the others keep their state, and the previous state is not
  // returned.
  if (!::AdjustTokenPrivileges(token.get(), FALSE, &wanted, 0, nullptr, nullptr)) {
    return PrivilegeOutcome::not_adjusted;
  }
  return PrivilegeOutcome::enabled;
}

// Asks the system to purge the standby list and returns the raw NTSTATUS unchanged, zero meaning
// success. When the function is absent, it returns the status a system lacking the call would
// give, so callers handle both cases the same way.
std::uint32_t purge_standby_list_now() {
  // ntdll is already mapped into every process, so it is found without loading it.
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  const auto set = ntdll == nullptr
                       ? nullptr
                       : reinterpret_cast<SetSystemInformation>(reinterpret_cast<void*>(
                             ::GetProcAddress(ntdll, "NtSetSystemInformation")));
  if (set == nullptr) return kProcedureNotFound;
  int command = kMemoryPurgeStandbyList;
  return static_cast<std::uint32_t>(set(kSystemMemoryListInformation, &command, sizeof command));
}

}  // namespace zintrel::platform
